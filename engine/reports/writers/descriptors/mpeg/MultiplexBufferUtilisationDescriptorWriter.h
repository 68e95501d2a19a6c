#pragma once
// 0x0C multiplex_buffer_utilization_descriptor: the LTW offset bounds.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a MultiplexBufferUtilisationDescriptor.
TreeWriterPtr newMultiplexBufferUtilisationDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
