#pragma once
// 0x83 logical_channel_descriptor: one "Service" per entry with its logical channel number and,
// outside the UK DTT profile (private_data_specifier 0x233A), its visible flag.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;
class LogicalChannelLoopDescriptor;

// One "Service" per 4-byte entry with "ServiceId", "LCN" and, when withVisibleFlag, "VisibleFlag";
// the HD simulcast logical channel descriptor has the same entries.
void writeLogicalChannels(TreeDoc& doc, LogicalChannelLoopDescriptor& descriptor, bool withVisibleFlag);

// The content writer of a descriptor the parser read as a LogicalChannelDescriptor.
TreeWriterPtr newLogicalChannelDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
