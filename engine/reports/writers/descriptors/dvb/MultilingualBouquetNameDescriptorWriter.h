#pragma once
// 0x5C multilingual_bouquet_name_descriptor: one "Name" per language with the bouquet name.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a MultilingualBouquetNameDescriptor.
TreeWriterPtr newMultilingualBouquetNameDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
