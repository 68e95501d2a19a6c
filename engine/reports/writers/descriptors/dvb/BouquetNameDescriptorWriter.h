#pragma once
// 0x47 bouquet_name_descriptor: the name and its emphasised short form.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a BouquetNameDescriptor.
TreeWriterPtr newBouquetNameDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
