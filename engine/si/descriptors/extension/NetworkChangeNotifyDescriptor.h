#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

// The changes of one cell of a network_change_notify_descriptor: 12-byte entries, 16 bytes when
// invariant_ts_present.
class NetworkChangeReader : public NestedView {
public:
    bool hasEntry() const { return position_ + 12 <= byteCount(); }
    // Moves past the change (to the end at most); false (and stays) when no entry is left.
    bool next();
    uint8_t getNetworkChangeId() const { return static_cast<uint8_t>(entry(0, 0, 8)); }
    uint8_t getNetworkChangeVersion() const { return static_cast<uint8_t>(entry(1, 0, 8)); }
    // The UTC_time of bytes 2 to 6; null when no entry is left. Valid until the next time getter
    // of any accessor of the same parser.
    const UtcTime* getStartTimeOfChange() const;
    // Six BCD digits hh mm ss, in seconds.
    uint32_t getChangeDuration() const;
    uint8_t getReceiverCategory() const { return static_cast<uint8_t>(entry(10, 0, 3)); }
    bool getInvariantTsPresent() const { return entry(10, 3, 1) != 0; }
    uint8_t getChangeType() const { return static_cast<uint8_t>(entry(10, 4, 4)); }
    uint8_t getMessageId() const { return static_cast<uint8_t>(entry(11, 0, 8)); }
    // invariant_ts_onid and invariant_ts_tsid: true when invariant_ts_present and all 16 bytes
    // of the change are there.
    bool getInvariantTs(uint16_t& originalNetworkId, uint16_t& transportStreamId) const;

    void aim(std::span<const uint8_t> bytes, const DescriptorContext* context)
    {
        aimView(bytes);
        context_ = context;
        position_ = 0;
    }

private:
    uint32_t entry(size_t byteInEntry, size_t bitInByte, unsigned bits) const
    {
        return hasEntry() ? at(position_ + byteInEntry, bitInByte, bits) : 0;
    }

    size_t position_ = 0;
    const DescriptorContext* context_ = nullptr;
};

// Extension 0x07 network_change_notify_descriptor (EN 300 468): from byte 3 entries of cell_id,
// loop_length and that many bytes of changes.
class NetworkChangeNotifyDescriptor : public DescriptorAccessor {
public:
    static constexpr uint16_t kNoCell = 65535;

    explicit NetworkChangeNotifyDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::NetworkChangeNotify, context) {}

    bool hasEntry() const { return position_ + 3 <= wholeLength(); }
    // Moves past the cell and its changes (to the end at most); false (and stays) when no entry
    // is left.
    bool next();
    // 65535 when no entry is left.
    uint16_t getCellId() const;
    // The cell's changes; null unless they all lie inside the descriptor. Valid until the next
    // call.
    NetworkChangeReader* getChanges();

protected:
    void onAim() override { position_ = 3; }

private:
    size_t loopLength() const { return field(0, (position_ + 2) * 8, 8); }

    size_t position_ = 3;
    NetworkChangeReader changes_;
};

}  // namespace orv
