#pragma once
// 0x5D multilingual_service_name_descriptor: one "Name" per language with the provider and
// service names.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a MultilingualServiceNameDescriptor.
TreeWriterPtr newMultilingualServiceNameDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
