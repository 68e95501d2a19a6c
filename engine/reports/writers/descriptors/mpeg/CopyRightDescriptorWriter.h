#pragma once
// 0x0D copyright_descriptor: the copyright identifier and the additional information as characters.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a CopyRightDescriptor.
TreeWriterPtr newCopyRightDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
