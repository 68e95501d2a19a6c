#pragma once
// 0x7C AAC_descriptor: the profile and level by name, the AAC type when flagged, and the
// additional bytes.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a AACDescriptor.
TreeWriterPtr newAACDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
