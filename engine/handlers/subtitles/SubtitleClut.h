#pragma once

// One colour look-up table of a subtitle page (EN 300 743): its id, its version and the three
// tables of (Y, Cb, Cr, T) entries for 2-bit, 4-bit and 8-bit pixel codes. A new CLUT holds the
// default contents of the standard; CLUT definition segments change single entries. T is the
// transparency: 0 opaque, 255 fully transparent.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orv {

using ClutColour = std::array<uint8_t, 4>;  // Y, Cb, Cr, T

// The default tables of EN 300 743, their colours given by the standard's percentages of R, G, B
// (100 % 255, 66.7 % 170, 50 % 128, 33.3 % 85, 16.7 % 43) and converted to Y, Cb, Cr.
const std::array<ClutColour, 4>& defaultClut2Bit();
const std::array<ClutColour, 16>& defaultClut4Bit();
const std::array<ClutColour, 256>& defaultClut8Bit();

class SubtitleClut {
public:
    static constexpr uint8_t kNoVersion = 0xFF;
    enum class Table { TwoBit, FourBit, EightBit };

    explicit SubtitleClut(uint8_t id);

    uint8_t getId() const { return id_; }
    uint8_t getVersion() const { return version_; }
    void setVersion(uint8_t version) { version_ = version; }
    // An entry id beyond the table is ignored.
    void setEntry(Table table, uint8_t entryId, uint8_t y, uint8_t cr, uint8_t cb, uint8_t t);

    const std::array<ClutColour, 4>& table2Bit() const { return table2_; }
    const std::array<ClutColour, 16>& table4Bit() const { return table4_; }
    const std::array<ClutColour, 256>& table8Bit() const { return table8_; }

private:
    uint8_t id_;
    uint8_t version_ = kNoVersion;
    std::array<ClutColour, 4> table2_;
    std::array<ClutColour, 16> table4_;
    std::array<ClutColour, 256> table8_;
};

}  // namespace orv
