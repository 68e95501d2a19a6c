#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// The 4-byte entries shared by the logical channel descriptors: service_id, visible_service_flag,
// reserved bits and the 10-bit logical_channel_number.
class LogicalChannelLoopDescriptor : public FixedEntryLoopDescriptor {
public:
    // The first entry with that service_id gives its logical_channel_number (both byte outputs are
    // set to 0): 0, or -1 when none has it or L < 6.
    int getLogicalChannel(uint16_t serviceId, uint16_t& logicalChannelNumber, uint8_t& reserved1,
                          uint8_t& reserved2) const;
    uint16_t getServiceId() const { return static_cast<uint16_t>(entryField(0, 16)); }
    uint16_t getLogicalChannelNumber() const { return static_cast<uint16_t>(entryField(22, 10)); }
    bool getVisibleServiceFlag() const { return entryField(16, 1) != 0; }

protected:
    LogicalChannelLoopDescriptor(DescriptorKind kind, const DescriptorContext* context)
        : FixedEntryLoopDescriptor(kind, context, 2, 4) {}
};

// 0x83 logical_channel_descriptor (EACEM/EICTA, UK D-Book and most other private_data_specifiers).
// The parser hands it the private_data_specifier in force where it stood.
class LogicalChannelDescriptor : public LogicalChannelLoopDescriptor {
public:
    static constexpr uint32_t kSpecifierUkDtt = 0x233A;

    explicit LogicalChannelDescriptor(const DescriptorContext* context = nullptr)
        : LogicalChannelLoopDescriptor(DescriptorKind::LogicalChannel, context) {}

    // The private_data_specifier in force is not the UK DTT one (0x233A): the descriptor was met
    // under another platform's rules (or under none).
    bool isOutsideUkDtt() const { return getSpecifierInForce() != kSpecifierUkDtt; }
};

}  // namespace orv
