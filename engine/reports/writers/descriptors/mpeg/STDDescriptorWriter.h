#pragma once
// 0x11 STD_descriptor: the leak_valid_flag.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a STDDescriptor.
TreeWriterPtr newSTDDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
