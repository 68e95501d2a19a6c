#pragma once

// Decodes the teletext packet of each EBU teletext data unit (ETS 300 706) by its packet number
// and designation code, and writes it into the handler's packet dump: page headers (packet 0)
// with page number, subcode and control bits, rows 1 to 25, the enhancement triplets of packet 26,
// the page links of packet 27 and the designation code of packet 28. Packets 29, 30 and 31 are
// recognised and not written. A page header in parallel transmission (C11 0) sets the report's
// parallel-mode flag.

#include <array>
#include <cstdint>
#include <span>

#include "engine/handlers/teletext/TeletextPacketXmlWriter.h"

namespace orv {

class TeletextDataUnit;
class TeletextReport;

// The fields of the last page header.
struct TeletextPageHeader {
    uint8_t magazine = 0;
    uint8_t pageNumber = 0;  // tens in the high nibble, units in the low; 0xFF time filling
    uint32_t controlValue = 0;  // the 24-bit value of the subcode and control bytes
    uint16_t subcode = 0;
    uint8_t nationalOption = 0;
    std::array<uint8_t, 32> text{};
};

class TeletextPacketDecoders {
public:
    explicit TeletextPacketDecoders(TeletextReport& report) : report_(report) {}

    // Decodes and writes the unit's packet; nothing unless its data field is a valid one.
    void dispatch(const TeletextDataUnit& unit);

    const TeletextPageHeader& lastHeader() const { return header_; }

    // The page number a packet 27 link names: the link's six bytes as a 24-bit value v, and
    // 100 x m + 10 x ((v >> 16) & 0xF) + ((v >> 20) & 0xF), 800 added below 100, where m is
    // ((v & 3) | ((v >> 6) & 4)) exclusive-or the packet's magazine, modulo 8.
    static uint16_t linkedPage(uint32_t v, uint8_t magazine);

    // The page number (tens in the high nibble, units in the low) and the 24-bit subcode and
    // control value of a page header (packet 0) from its data block; false when one of their
    // bytes is not a Hamming 8/4 byte.
    static bool readPageHeader(std::span<const uint8_t> block, uint32_t& page, uint32_t& control);
    // C11, magazine_serial: 1 when pages are sent one at a time (a header of any magazine ends the
    // page in transmission), 0 in parallel transmission (a header ends the page of its magazine).
    static bool isMagazineSerial(uint32_t control) { return (control & kMagazineSerial) != 0; }

private:
    void decodeHeader(const TeletextDataUnit& unit);
    void decodeRow(const TeletextDataUnit& unit);
    void decodeEnhancements(const TeletextDataUnit& unit);
    void decodeLinks(const TeletextDataUnit& unit, int designationCode);

    static constexpr uint32_t kMagazineSerial = 1u << 20;  // C11 in the control value

    TeletextReport& report_;
    TeletextPageHeader header_;
};

}  // namespace orv
