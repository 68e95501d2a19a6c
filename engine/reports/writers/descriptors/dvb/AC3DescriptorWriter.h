#pragma once
// 0x6A AC-3_descriptor: the four flags, the values they announce and the additional bytes.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a AC3Descriptor.
TreeWriterPtr newAC3DescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
