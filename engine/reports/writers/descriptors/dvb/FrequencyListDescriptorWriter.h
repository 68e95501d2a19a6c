#pragma once
// 0x62 frequency_list_descriptor: the coding type by name and each frequency as carried.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a FrequencyListDescriptor.
TreeWriterPtr newFrequencyListDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
