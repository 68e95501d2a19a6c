#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x7B DTS_descriptor (EN 300 468 Annex G): sample_rate_code, bit_rate_code, nblks, fsize,
// surround_mode, lfe_flag and extended_surround_flag in bytes 2 to 6, then additional_info.
class DTSDescriptor : public DescriptorAccessor {
public:
    explicit DTSDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::DTS, context) {}

    // 4 bits; -1 when L < 3.
    int getSampleRateCode() const { return static_cast<int>(field(3, 16, 4, static_cast<uint32_t>(-1))); }
    // In Hz, as Table G.2 gives it (0 for an invalid code); L >= 7.
    uint32_t getSampleRate() const;
    // 6 bits; -1 when L < 7.
    int getBitRateCode() const { return static_cast<int>(field(7, 20, 6, static_cast<uint32_t>(-1))); }
    // In bit/s, as Table G.3 gives it for codes 5 to 28 (0 for every other code); L >= 7.
    uint32_t getBitRate() const;
    // 7 bits; -1 when L < 7.
    int getNblks() const { return static_cast<int>(field(7, 26, 7, static_cast<uint32_t>(-1))); }
    // L >= 7 for these.
    uint16_t getFsize() const { return static_cast<uint16_t>(field(7, 33, 14)); }
    uint8_t getSurroundMode() const { return static_cast<uint8_t>(field(7, 47, 6)); }
    bool getLfeFlag() const { return flag(7, 53); }
    uint8_t getExtendedSurroundFlag() const { return static_cast<uint8_t>(field(7, 54, 2)); }
    // Bytes 7 to the end; null and 0 when none.
    const uint8_t* getAdditionalInfo(uint16_t& length) const { return bytesFrom(7, length); }
};

}  // namespace orv
