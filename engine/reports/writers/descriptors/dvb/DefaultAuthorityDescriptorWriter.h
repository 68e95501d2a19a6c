#pragma once
// 0x73 default_authority_descriptor: the CRID authority as characters.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a DefaultAuthorityDescriptor.
TreeWriterPtr newDefaultAuthorityDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
