#include "engine/handlers/teletext/TeletextPacketXmlWriter.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/handlers/teletext/TeletextCharacterTables.h"
#include "engine/reports/tree/BufferedXmlWriter.h"
#include "engine/reports/tree/ShortText.h"
#include "engine/reports/tree/XmlText.h"

namespace orv {

namespace {

// The control bits C4 to C10 of a page header in the 24-bit value of its subcode and control
// bytes, with their element names.
struct ControlBit {
    unsigned bit;
    const char* name;
};

constexpr std::array<ControlBit, 7> kControlBits = {{
    {7, "ErasePage"},
    {14, "Newsflash"},
    {15, "Subtitle"},
    {16, "SuppressHeader"},
    {17, "UpdateIndicator"},
    {18, "InterruptedSequence"},
    {19, "InhibitDisplay"},
}};
constexpr unsigned kMagazineSerialBit = 20;  // C11
constexpr unsigned kNationalOptionShift = 21;  // C12 to C14
constexpr uint8_t kTimeFillingPage = 0xFF;

// The piece of a row's dump each byte 0x00 to 0x7F gives, back to back: bytes below 0x20 their
// spacing attribute's name, 0x7F a space, the national option positions their replacement,
// others themselves; each byte of a piece shown as the dump shows it.
struct RowPieces {
    std::array<char, 1024> chars{};
    std::array<uint16_t, 129> starts{};  // the piece of byte b is chars[starts[b], starts[b + 1])

    constexpr std::string_view of(uint8_t byte) const
    {
        return std::string_view(chars.data() + starts[byte], size_t(starts[byte + 1] - starts[byte]));
    }
};

constexpr RowPieces makeRowPieces()
{
    RowPieces pieces;
    size_t n = 0;
    const auto add = [&](std::string_view readable) {
        for (char c : readable)
            pieces.chars[n++] = hexDumpCharacter(uint8_t(c));
    };
    for (unsigned byte = 0; byte < 0x80; ++byte) {
        pieces.starts[byte] = uint16_t(n);
        const char self[1] = {char(byte)};
        std::string_view readable(self, 1);
        if (byte < 0x20)
            readable = teletext::kSpacingAttributeNames[byte];
        else if (byte == 0x7F)
            readable = " ";
        for (const teletext::NationalOption& option : teletext::kNationalOptions) {
            if (option.position == byte)
                readable = option.bytes;
        }
        add(readable);
    }
    pieces.starts[0x80] = uint16_t(n);
    return pieces;
}

constexpr RowPieces kRowPieces = makeRowPieces();

constexpr size_t longestPiece()
{
    size_t longest = 0;
    for (unsigned byte = 0; byte < 0x80; ++byte)
        longest = std::max(longest, kRowPieces.of(uint8_t(byte)).size());
    return longest;
}

}  // namespace

// The same pieces escaped for the dump's text (xmlContentByte per character), each with the
// number of characters it shows; and, for a page header, every byte's character escaped. One
// entry per byte, read with one load: where its piece starts in chars, its escaped length and the
// characters it shows. Pieces are copied in blocks of 8 bytes, so chars keeps 8
// bytes spare at its end.
struct TeletextEscapedPieces {
    std::array<char, 2048> chars{};
    std::array<uint32_t, 256> entries{};
    // 1 for a byte shown as itself, one character needing no escape: a run of 8 of them is
    // copied as it is.
    std::array<uint8_t, 256> plain{};

    static constexpr uint32_t entry(size_t start, size_t length, size_t shown)
    {
        return uint32_t(start) | uint32_t(length) << 16 | uint32_t(shown) << 24;
    }
    static constexpr size_t startOf(uint32_t entry) { return entry & 0xFFFF; }
    static constexpr size_t lengthOf(uint32_t entry) { return (entry >> 16) & 0xFF; }
    static constexpr size_t shownOf(uint32_t entry) { return entry >> 24; }
};

namespace {

constexpr TeletextEscapedPieces makeEscapedPieces(bool row)
{
    TeletextEscapedPieces pieces;
    size_t n = 0;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const size_t start = n;
        const char self[1] = {hexDumpCharacter(uint8_t(byte))};
        const std::string_view shown = !row ? std::string_view(self, 1)
                                       : byte < 0x80 ? kRowPieces.of(uint8_t(byte))
                                                     : std::string_view();  // a row leaves these out
        for (char c : shown) {
            for (char e : xmlContentByte(c).text)
                pieces.chars[n++] = e;
        }
        if (n - start > 0xFF || shown.size() > 0xFF)
            throw "a piece does not fit its entry";  // not a constant expression: the build stops
        pieces.entries[byte] = TeletextEscapedPieces::entry(start, n - start, shown.size());
        pieces.plain[byte] = n - start == 1 && shown.size() == 1 && pieces.chars[start] == char(byte) ? 1 : 0;
    }
    if (n + 8 > pieces.chars.size())
        throw "escaped pieces do not fit";
    return pieces;
}

constexpr TeletextEscapedPieces kEscapedRowPieces = makeEscapedPieces(true);
constexpr TeletextEscapedPieces kEscapedHeaderBytes = makeEscapedPieces(false);

// A row's readable text is held below 1536 bytes (a piece that would reach that is left out), but
// the dump shows only its first kHexDumpLength characters: the dump is full before that limit can
// leave anything out, so only the cut applies.
constexpr size_t kReadableCapacity = 1536;
static_assert(kHexDumpLength + longestPiece() < kReadableCapacity);

}  // namespace

TeletextPacketXmlWriter::TeletextPacketXmlWriter(const std::string& folder)
{
    xml_ = BufferedXmlWriter::create(folder + "/" + kDumpName);
    if (xml_)
        xml_->startElement("Packets");
}

TeletextPacketXmlWriter::~TeletextPacketXmlWriter()
{
    close();
}

void TeletextPacketXmlWriter::close()
{
    if (!xml_)
        return;
    xml_->finish();
    xml_.reset();
}

void TeletextPacketXmlWriter::discard()
{
    xml_.reset();
}

// The escaped text of the first kHexDumpLength characters the bytes show (pieces' shown).
std::string_view TeletextPacketXmlWriter::markup(std::span<const uint8_t> text, const TeletextEscapedPieces& pieces)
{
    char* const begin = markup_.data();
    char* out = begin;
    size_t shown = 0;
    const uint8_t* const bytes = text.data();
    const size_t size = text.size();
    size_t next = 0;
    while (next < size) {
        // Eight bytes at a time while they are all shown as themselves (most of a row's text) and
        // the dump has room for them; otherwise piece by piece, those eight at least.
        size_t pieceEnd = size;
        if (size - next >= 8 && kHexDumpLength - shown >= 8) {
            const uint8_t* run = bytes + next;
            const unsigned plain = pieces.plain[run[0]] & pieces.plain[run[1]] & pieces.plain[run[2]] &
                                   pieces.plain[run[3]] & pieces.plain[run[4]] & pieces.plain[run[5]] &
                                   pieces.plain[run[6]] & pieces.plain[run[7]];
            if (plain != 0) {
                std::memcpy(out, run, 8);
                out += 8;
                shown += 8;
                next += 8;
                continue;
            }
            pieceEnd = next + 8;
        }
        for (; next < pieceEnd; ++next) {
            const uint32_t entry = pieces.entries[bytes[next]];
            const size_t n = TeletextEscapedPieces::shownOf(entry);
            const size_t length = TeletextEscapedPieces::lengthOf(entry);
            const char* piece = pieces.chars.data() + TeletextEscapedPieces::startOf(entry);
            if (n > kHexDumpLength - shown) {  // the dump ends inside this piece: its first characters
                size_t i = 0;
                for (size_t c = 0; c < kHexDumpLength - shown; ++c) {
                    const std::string_view rest(piece + i, length - i);
                    const size_t characterLength = rest[0] == '&' ? rest.find(';') + 1 : 1;
                    std::copy_n(rest.data(), characterLength, out);
                    out += characterLength;
                    i += characterLength;
                }
                return std::string_view(begin, size_t(out - begin));
            }
            // In blocks of 8 bytes (the table and markup_ hold 8 bytes to spare): most pieces are
            // one character, and an attribute's name a few blocks.
            for (size_t i = 0; i < length; i += 8)
                std::memcpy(out + i, piece + i, 8);
            out += length;
            shown += n;
        }
    }
    return std::string_view(begin, size_t(out - begin));
}

void TeletextPacketXmlWriter::writeHeader(uint8_t magazine, uint8_t pageNumber, uint16_t subcode,
                                          uint32_t controlValue, std::span<const uint8_t> text)
{
    if (!xml_)
        return;
    ShortText name;
    xml_->startElement(name.add("X0_").hex(magazine, 1).hex(pageNumber, 2).view());
    ShortText value;
    xml_->writeTextElement("Magazine", value.hex(magazine, 1).view());
    ShortText page;
    page.hex(pageNumber, 2);
    if (pageNumber == kTimeFillingPage)
        page.add(" (TimeFilling)");
    xml_->writeTextElement("PageNumber", page.view());
    ShortText subcodeText;
    xml_->writeTextElement("PageSubCode", subcodeText.hex(subcode, 4).view());
    xml_->startElement("ControlBits");
    for (const ControlBit& bit : kControlBits) {
        if ((controlValue >> bit.bit) & 1)
            xml_->writeTextElement(bit.name, "TRUE");
    }
    const bool serial = ((controlValue >> kMagazineSerialBit) & 1) != 0;
    xml_->writeTextElement("MagazineSerial", serial ? "Serial Mode" : "Parallel Mode");
    ShortText subset;
    xml_->writeTextElement("NationalOptionCharacterSubset",
                           subset.decimal(int((controlValue >> kNationalOptionShift) & 7)).view());
    xml_->endElement();
    xml_->writeMarkupElement("DataBytes", markup(text, kEscapedHeaderBytes));
    xml_->endElement();
}

void TeletextPacketXmlWriter::writeRow(uint8_t packetNumber, std::span<const uint8_t> text)
{
    if (!xml_)
        return;
    ShortText name;
    xml_->startElement(name.add("X").decimal(packetNumber).view());
    xml_->writeMarkupElement("DataBytes", markup(text, kEscapedRowPieces));
    xml_->endElement();
}

void TeletextPacketXmlWriter::writeDesignationCode(int designationCode)
{
    ShortText code;
    if (designationCode == kInvalidDesignation)
        code.decimal(designationCode);
    else
        code.add("0x").hex(uint32_t(designationCode), 1);
    xml_->writeTextElement("DesignationCode", code.view());
}

void TeletextPacketXmlWriter::writeEnhancements(int designationCode, std::span<const TeletextTriplet> triplets)
{
    if (!xml_)
        return;
    xml_->startElement("X26");
    writeDesignationCode(designationCode);
    xml_->startElement("Triplets");
    const auto writeField = [this](std::string_view name, uint8_t value) {
        ShortText text;
        xml_->writeTextElement(name, text.add("0x").hex(value, 2).view());
    };
    for (const TeletextTriplet& t : triplets) {
        xml_->startElement("Triplet");
        writeField("mode", t.mode);
        writeField("address", t.address);
        writeField("data", t.data);
        xml_->endElement();
    }
    xml_->endElement();
    xml_->endElement();
}

void TeletextPacketXmlWriter::writePageEnhancement(int designationCode)
{
    if (!xml_)
        return;
    xml_->startElement("X28");
    writeDesignationCode(designationCode);
    xml_->startElement("Triplets");
    xml_->endElement();
    xml_->endElement();
}

void TeletextPacketXmlWriter::writeLinks(int designationCode, std::span<const uint16_t> pageAddresses)
{
    if (!xml_)
        return;
    xml_->startElement("X27");
    writeDesignationCode(designationCode);
    xml_->startElement("LinkedPages");
    for (uint16_t address : pageAddresses) {
        xml_->startElement("Triplet");
        ShortText text;
        xml_->writeTextElement("pageAddress", text.add("0x").hex(address, 4).view());
        xml_->endElement();
    }
    xml_->endElement();
    xml_->endElement();
}

}  // namespace orv
