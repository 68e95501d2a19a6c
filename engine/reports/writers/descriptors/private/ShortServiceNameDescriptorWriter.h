#pragma once
// 0x87 short_service_name_descriptor (private_data_specifier 0x233A): the short name.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ShortServiceNameDescriptor.
TreeWriterPtr newShortServiceNameDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
