#pragma once
// 0x14 association_tag_descriptor: the tag, its use by name and the selector; a use 0 selector
// of at least eight bytes shows its transaction id and timeout.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a AssociationTagDescriptor.
TreeWriterPtr newAssociationTagDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
