#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

// The cells of a T2_delivery_system_descriptor (from byte 8): cell_id, then with tfs_flag 1 a
// frequency loop (its length rounded down to whole 4-byte frequencies), with tfs_flag 0 one
// centre_frequency, then the subcells. The walk never goes beyond the bytes.
class T2CellReader : public NestedView {
public:
    bool hasEntry() const { return position_ + 7 <= byteCount(); }
    // Moves past the cell and its subcells; false (and stays) when no entry is left.
    bool next();
    uint16_t getCellId() const { return hasEntry() ? static_cast<uint16_t>(at(position_, 0, 16)) : 0; }
    // Binary, in units of 10 Hz; only with tfs_flag 0 (else 0).
    uint32_t getCentreFrequency() const;

    void aim(std::span<const uint8_t> bytes, bool tfs)
    {
        aimView(bytes);
        tfs_ = tfs;
        position_ = 0;
    }

private:
    size_t position_ = 0;
    bool tfs_ = false;
};

// Extension 0x04 T2_delivery_system_descriptor (EN 300 468).
class T2DeliverySystemDescriptor : public DescriptorAccessor {
public:
    static constexpr uint16_t kAbsent = 65535;

    explicit T2DeliverySystemDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::T2DeliverySystem, context) {}

    // -1 when L < 6.
    int getPlpId() const { return static_cast<int>(field(6, 24, 8, static_cast<uint32_t>(-1))); }
    // 65535 when L < 6.
    uint16_t getT2SystemId() const { return static_cast<uint16_t>(field(6, 32, 16, kAbsent)); }
    // descriptor_length > 4: the transmission parameters follow.
    bool hasExtension() const { return wholeLength() > 6; }
    // L >= 8 for these six.
    uint8_t getSisoMiso() const { return bits(48, 2); }
    uint8_t getBandwidth() const { return bits(50, 4); }
    uint8_t getGuardInterval() const { return bits(56, 3); }
    uint8_t getTransmissionMode() const { return bits(59, 3); }
    bool getOtherFrequencyFlag() const { return bits(62, 1) != 0; }
    bool getTfsFlag() const { return bits(63, 1) != 0; }
    // The cells from byte 8; null unless at least two bytes are there. Valid until the next call.
    T2CellReader* getCells();

private:
    uint8_t bits(size_t bitOffset, unsigned count) const { return static_cast<uint8_t>(field(8, bitOffset, count)); }

    T2CellReader cells_;
};

}  // namespace orv
