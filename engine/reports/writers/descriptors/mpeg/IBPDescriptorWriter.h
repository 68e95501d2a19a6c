#pragma once
// 0x12 IBP_descriptor: the GOP flags and the longest GOP.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a IBPDescriptor.
TreeWriterPtr newIBPDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
