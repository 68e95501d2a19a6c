/*
 * Turns a valid data unit into one dump entry, choosing the decoder by packet number and, for
 * packets 27 and 28, by designation code. Each decoder takes its bytes from fixed offsets in the
 * data block, undoes the Hamming or parity coding and hands plain values to the report's writer,
 * when there is one. Page headers are also kept as the last header and can set the report's
 * parallel-mode flag.
 */
#include "engine/handlers/teletext/TeletextPacketDecoders.h"

#include "engine/handlers/teletext/EbuBitCodec.h"
#include "engine/handlers/teletext/TeletextDataUnit.h"
#include "engine/handlers/teletext/TeletextReport.h"

namespace orv {

namespace {

// Offsets in the data block (the data field from its address bytes on).
constexpr size_t kPageNumber = 2;
constexpr size_t kControlBytes = 4;
constexpr size_t kHeaderText = 10;
constexpr size_t kRowText = 2;
constexpr size_t kDesignationCode = 2;
constexpr size_t kTriplets = 3;
constexpr size_t kLinks = 3;
// 13 triplets of 3 bytes from offset 3 end at byte 41, the last of the 42-byte block.
constexpr size_t kTripletCount = 13;
// Six links of 6 bytes from offset 3 end at byte 38; the three bytes after them are not read.
constexpr size_t kLinkCount = 6;

// The designation code of the unit's packet, or -1 when its byte is not a Hamming 8/4 byte.
int designationCodeOf(std::span<const uint8_t> block)
{
    uint8_t value = 0;
    if (ebu::decodeHamming84(block[kDesignationCode], value) != 0)
        return TeletextPacketXmlWriter::kInvalidDesignation;
    return value;
}

}  // namespace

uint16_t TeletextPacketDecoders::linkedPage(uint32_t v, uint8_t magazine)
{
    // Magazine 8 acts as 0 here, because the modulo drops the bit it sets. With v 0x210001,
    // magazine 3 gives m = 1 ^ 3 = 2 and page 212; magazine 1 gives m = 0 and 12, which becomes
    // 812.
    const uint32_t m = (((v & 3) | ((v >> 6) & 4)) ^ magazine) % 8;
    uint32_t page = 100 * m + 10 * ((v >> 16) & 0xF) + ((v >> 20) & 0xF);
    if (page < 100)
        page += 800;
    return uint16_t(page);
}

void TeletextPacketDecoders::dispatch(const TeletextDataUnit& unit)
{
    // This check guarantees the 42-byte block that the fixed offsets in the decoders rely on.
    if (!unit.isValidDataField())
        return;
    const std::span<const uint8_t> block = unit.getDataBlock();
    const uint8_t packet = unit.getPacketNumber();
    if (packet == 0) {
        decodeHeader(unit);
    } else if (packet <= 25) {
        decodeRow(unit);
    } else if (packet == 26) {
        decodeEnhancements(unit);
    } else if (packet == 27) {
        // An undecodable code is -1 and fails the range test, so such a packet 27 is left out, as
        // are codes 4 to 15.
        const int code = designationCodeOf(block);
        if (code >= 0 && code <= 3)
            decodeLinks(unit, code);
    } else if (packet == 28) {
        if (designationCodeOf(block) == 0) {
            if (TeletextPacketXmlWriter* writer = report_.getXmlWriter())
                writer->writePageEnhancement(0);
        }
    }
    // Packet 29, packet 30 (magazine 8, designation codes 0 to 3: broadcast service data) and
    // packet 31 (independent data lines) carry nothing the dump shows.
}

bool TeletextPacketDecoders::readPageHeader(std::span<const uint8_t> block, uint32_t& page, uint32_t& control)
{
    // Callers may pass a block that dispatch has not checked, so the ten bytes read here are
    // tested for.
    if (block.size() < kControlBytes + 6)
        return false;
    return ebu::decodeHamming84Bytes(block.subspan(kPageNumber, 2), page) == 0 &&
           ebu::decodeHamming84Bytes(block.subspan(kControlBytes, 6), control) == 0;
}

void TeletextPacketDecoders::decodeHeader(const TeletextDataUnit& unit)
{
    const std::span<const uint8_t> block = unit.getDataBlock();
    uint32_t page = 0;
    uint32_t value = 0;
    // A damaged header leaves header_, the dump and the parallel flag as they were.
    if (!readPageHeader(block, page, value))
        return;
    header_.magazine = unit.getMagazine();
    header_.pageNumber = uint8_t(page);
    header_.controlValue = value;
    // The mask clears bits 7, 14 and 15, which are control bits lying among the subcode's: 0xC0B5
    // gives subcode 0x0035.
    header_.subcode = uint16_t(value & 0x3F7F);
    header_.nationalOption = uint8_t((value >> 21) & 7);
    ebu::reverseAndStripParity(block.subspan(kHeaderText, header_.text.size()), header_.text.data());
    if (TeletextPacketXmlWriter* writer = report_.getXmlWriter())
        writer->writeHeader(header_.magazine, header_.pageNumber, header_.subcode, value, header_.text);
    if (!isMagazineSerial(value))
        report_.setParallelMode();
}

void TeletextPacketDecoders::decodeRow(const TeletextDataUnit& unit)
{
    std::array<uint8_t, 40> text{};
    ebu::reverseAndStripParity(unit.getDataBlock().subspan(kRowText, text.size()), text.data());
    if (TeletextPacketXmlWriter* writer = report_.getXmlWriter())
        writer->writeRow(unit.getPacketNumber(), text);
}

void TeletextPacketDecoders::decodeEnhancements(const TeletextDataUnit& unit)
{
    const std::span<const uint8_t> block = unit.getDataBlock();
    std::array<TeletextTriplet, kTripletCount> triplets{};
    for (size_t i = 0; i < kTripletCount; ++i) {
        // From the low end, v holds 6 bits of address, 5 of mode and 7 of data: 0x0A47 gives
        // address 0x07, mode 0x09, data 0x01.
        const uint32_t v = ebu::decodeHamming2418(block.subspan(kTriplets + 3 * i).first<3>());
        triplets[i] = {uint8_t((v >> 6) & 0x1F), uint8_t(v & 0x3F), uint8_t((v >> 11) & 0x7F)};
    }
    // Unlike packets 27 and 28, packet 26 is written whatever its designation code, even -1.
    if (TeletextPacketXmlWriter* writer = report_.getXmlWriter())
        writer->writeEnhancements(designationCodeOf(block), triplets);
}

void TeletextPacketDecoders::decodeLinks(const TeletextDataUnit& unit, int designationCode)
{
    const std::span<const uint8_t> block = unit.getDataBlock();
    std::array<uint16_t, kLinkCount> pages{};
    size_t count = 0;
    for (size_t i = 0; i < kLinkCount; ++i) {
        uint32_t v = 0;
        // A link with a bad byte is skipped and later ones move up, so a page's place in the list
        // need not be its link number.
        if (ebu::decodeHamming84Bytes(block.subspan(kLinks + 6 * i, 6), v) != 0)
            continue;
        pages[count++] = linkedPage(v, unit.getMagazine());
    }
    if (TeletextPacketXmlWriter* writer = report_.getXmlWriter())
        writer->writeLinks(designationCode, std::span<const uint16_t>(pages.data(), count));
}

}  // namespace orv
