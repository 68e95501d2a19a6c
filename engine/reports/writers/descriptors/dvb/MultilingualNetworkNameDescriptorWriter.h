#pragma once
// 0x5B multilingual_network_name_descriptor: one "Name" per language with the network name.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;
class MultilingualNetworkNameDescriptor;

// One "Name" per entry with its language and, when it has one, the name in an element
// nameElement; the multilingual bouquet name descriptor has the same layout.
void writeMultilingualNames(TreeDoc& doc, MultilingualNetworkNameDescriptor& descriptor, const char* nameElement);

// The content writer of a descriptor the parser read as a MultilingualNetworkNameDescriptor.
TreeWriterPtr newMultilingualNetworkNameDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
