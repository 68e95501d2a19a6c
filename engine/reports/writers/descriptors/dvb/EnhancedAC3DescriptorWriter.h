#pragma once
// 0x7A enhanced_AC-3_descriptor: the eight flags; the values they announce are not shown.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a EnhancedAC3Descriptor.
TreeWriterPtr newEnhancedAC3DescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
