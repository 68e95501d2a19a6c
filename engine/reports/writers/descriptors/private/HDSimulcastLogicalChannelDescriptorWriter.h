#pragma once
// 0x88 HD_simulcast_logical_channel_descriptor (private_data_specifier 0x233A): one "Service" per
// entry with its logical channel number and visible flag.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a HDSimulcastLogicalChannelDescriptor.
TreeWriterPtr newHDSimulcastLogicalChannelDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
