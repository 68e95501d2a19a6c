#pragma once
// 0x15 deferred_association_tags_descriptor: the tags, where they are carried, and the private bytes.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a DeferredAssociationTagsDescriptor.
TreeWriterPtr newDeferredAssociationTagsDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
