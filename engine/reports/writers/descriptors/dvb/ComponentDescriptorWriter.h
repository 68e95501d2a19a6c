#pragma once
// 0x50 component_descriptor: the component by name, its stream content, type and tag, the
// language and the text.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ComponentDescriptor.
TreeWriterPtr newComponentDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
