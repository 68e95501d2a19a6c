#pragma once
// 0x5E multilingual_component_descriptor: the component tag, then one "TextDescription" per
// language.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a MultilingualComponentDescriptor.
TreeWriterPtr newMultilingualComponentDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
