#pragma once

// One EBU teletext data unit (EN 300 472): its data field, the PTS of the PES packet that carried
// it, and the packet address of the teletext packet it holds. Data field bytes: 0 field_parity and
// line_offset, 1 framing_code, 2-3 magazine and packet number (Hamming 8/4), 4-43 the packet's 40
// data bytes. The field stays the PES packet's; the unit is valid while that packet is.

#include <cstdint>
#include <span>

namespace orv {

class TeletextDataUnit {
public:
    static constexpr uint8_t kFramingCode = 0xE4;
    static constexpr size_t kFieldLength = 44;
    // A line_offset beyond every line: the unit's field has no byte 0.
    static constexpr uint16_t kNoLine = 0xFFFF;

    // Keeps the unit and decodes its packet address: magazine (1 to 8, 0 coded as 8) and packet
    // number; an invalid or missing address byte makes every bit of the address 1 (magazine 7,
    // packet 31).
    void parse(uint64_t pts, std::span<const uint8_t> field);

    // A data field of 44 bytes with the teletext framing code.
    bool isValidDataField() const { return field_.size() == kFieldLength && field_[1] == kFramingCode; }
    uint64_t getPts() const { return pts_; }
    uint8_t getFieldParity() const { return field_.empty() ? 0 : uint8_t((field_[0] >> 5) & 1); }
    uint16_t getLineOffset() const { return field_.empty() ? kNoLine : uint16_t(field_[0] & 0x1F); }
    uint8_t getMagazine() const { return magazine_; }
    uint8_t getPacketNumber() const { return packetNumber_; }
    size_t getLength() const { return field_.size(); }
    // The field from byte 2 on: the two address bytes, then the data bytes (empty below 2 bytes).
    std::span<const uint8_t> getDataBlock() const { return field_.size() < 2 ? std::span<const uint8_t>{} : field_.subspan(2); }

private:
    uint64_t pts_ = 0;
    std::span<const uint8_t> field_;
    uint8_t magazine_ = 0;
    uint8_t packetNumber_ = 0;
};

}  // namespace orv
