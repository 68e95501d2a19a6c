#pragma once
// 0x0F private_data_indicator_descriptor and 0x5F private_data_specifier_descriptor, which share
// one accessor: the 32-bit value by its registered name.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a PrivateDataIndicatorDescriptor.
TreeWriterPtr newPrivateDataIndicatorDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
