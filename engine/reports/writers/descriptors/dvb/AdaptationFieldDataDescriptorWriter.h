#pragma once
// 0x70 adaptation_field_data_descriptor: the adaptation field data identifier as its set flags.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a AdaptationFieldDataDescriptor.
TreeWriterPtr newAdaptationFieldDataDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
