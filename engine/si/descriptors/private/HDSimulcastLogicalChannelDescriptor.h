#pragma once

#include "engine/si/descriptors/private/LogicalChannelDescriptor.h"

namespace orv {

// 0x88 HD_simulcast_logical_channel_descriptor (UK D-Book, private_data_specifier 0x233A):
// entries laid out as the logical_channel_descriptor's.
class HDSimulcastLogicalChannelDescriptor : public LogicalChannelLoopDescriptor {
public:
    explicit HDSimulcastLogicalChannelDescriptor(const DescriptorContext* context = nullptr)
        : LogicalChannelLoopDescriptor(DescriptorKind::HDSimulcastLogicalChannel, context) {}
};

}  // namespace orv
