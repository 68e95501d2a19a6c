#pragma once
// 0x04 hierarchy_descriptor: the hierarchy type, the layer indexes and the channel.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a HierarchyDescriptor.
TreeWriterPtr newHierarchyDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
