#include "engine/handlers/teletext/TeletextPacketXmlWriter.h"

#include <array>
#include <cstdio>

#include "engine/handlers/teletext/TeletextCharacterTables.h"
#include "engine/reports/tree/XmlTreeDoc.h"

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

std::string_view characterOf(uint8_t byte)
{
    static constexpr char kSpace[] = " ";
    if (byte == 0x7F)
        return std::string_view(kSpace, 1);
    for (const teletext::NationalOption& option : teletext::kNationalOptions) {
        if (option.position == byte)
            return option.bytes;
    }
    static const std::array<char, 128> kSelf = [] {
        std::array<char, 128> t{};
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = char(i);
        return t;
    }();
    return std::string_view(&kSelf[byte], 1);
}

const uint8_t* bytesOf(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

}  // namespace

const std::string& TeletextRowTextConverter::convert(std::span<const uint8_t> text)
{
    out_.clear();
    for (uint8_t byte : text) {
        std::string_view piece;
        if (byte < 0x20)
            piece = teletext::kSpacingAttributeNames[byte];
        else if (byte < 0x80)
            piece = characterOf(byte);
        if (out_.size() + piece.size() < kCapacity)
            out_.append(piece);
    }
    return out_;
}

TeletextPacketXmlWriter::TeletextPacketXmlWriter(const std::string& folder)
{
    const std::string path = folder + "/" + kDumpName;
    doc_ = newXmlTreeDoc(path.c_str());
    if (doc_ != nullptr)
        doc_->startElement(0, 0, "Packets");
}

TeletextPacketXmlWriter::~TeletextPacketXmlWriter()
{
    close();
}

void TeletextPacketXmlWriter::close()
{
    if (doc_ == nullptr)
        return;
    doc_->endElement();
    doc_->release();
    doc_ = nullptr;
}

void TeletextPacketXmlWriter::writeHeader(uint8_t magazine, uint8_t pageNumber, uint16_t subcode,
                                          uint32_t controlValue, std::span<const uint8_t> text)
{
    if (doc_ == nullptr)
        return;
    char name[64];
    std::snprintf(name, sizeof name, "X0_%X%02X", magazine, pageNumber);
    doc_->startElement(0, 0, name);
    doc_->writeFormattedElement("Magazine", "%X", magazine);
    if (pageNumber == kTimeFillingPage)
        doc_->writeFormattedElement("PageNumber", "%02X (TimeFilling)", pageNumber);
    else
        doc_->writeFormattedElement("PageNumber", "%02X", pageNumber);
    doc_->writeFormattedElement("PageSubCode", "%04X", subcode);
    doc_->startElement(0, 0, "ControlBits");
    for (const ControlBit& bit : kControlBits) {
        if ((controlValue >> bit.bit) & 1)
            doc_->writeFormattedElement(bit.name, "%s", "TRUE");
    }
    const bool serial = ((controlValue >> kMagazineSerialBit) & 1) != 0;
    doc_->writeFormattedElement("MagazineSerial", "%s", serial ? "Serial Mode" : "Parallel Mode");
    doc_->writeFormattedElement("NationalOptionCharacterSubset", "%d", int((controlValue >> kNationalOptionShift) & 7));
    doc_->endElement();
    doc_->writeHexDump("DataBytes", text.data(), 0, int32_t(text.size()));
    doc_->endElement();
}

void TeletextPacketXmlWriter::writeRow(uint8_t packetNumber, std::span<const uint8_t> text)
{
    if (doc_ == nullptr)
        return;
    char name[16];
    std::snprintf(name, sizeof name, "X%d", packetNumber);
    doc_->startElement(0, 0, name);
    const std::string& readable = converter_.convert(text);
    doc_->writeHexDump("DataBytes", bytesOf(readable), 0, int32_t(readable.size()));
    doc_->endElement();
}

void TeletextPacketXmlWriter::writeDesignationCode(int designationCode)
{
    if (designationCode == kInvalidDesignation)
        doc_->writeFormattedElement("DesignationCode", "%d", designationCode);
    else
        doc_->writeFormattedElement("DesignationCode", "0x%X", designationCode);
}

void TeletextPacketXmlWriter::writeEnhancements(int designationCode, std::span<const TeletextTriplet> triplets)
{
    if (doc_ == nullptr)
        return;
    doc_->startElement(0, 0, "X26");
    writeDesignationCode(designationCode);
    doc_->startElement(0, 0, "Triplets");
    for (const TeletextTriplet& t : triplets) {
        doc_->startElement(0, 0, "Triplet");
        doc_->writeFormattedElement("mode", "0x%02X", t.mode);
        doc_->writeFormattedElement("address", "0x%02X", t.address);
        doc_->writeFormattedElement("data", "0x%02X", t.data);
        doc_->endElement();
    }
    doc_->endElement();
    doc_->endElement();
}

void TeletextPacketXmlWriter::writePageEnhancement(int designationCode)
{
    if (doc_ == nullptr)
        return;
    doc_->startElement(0, 0, "X28");
    writeDesignationCode(designationCode);
    doc_->startElement(0, 0, "Triplets");
    doc_->endElement();
    doc_->endElement();
}

void TeletextPacketXmlWriter::writeLinks(int designationCode, std::span<const uint16_t> pageAddresses)
{
    if (doc_ == nullptr)
        return;
    doc_->startElement(0, 0, "X27");
    writeDesignationCode(designationCode);
    doc_->startElement(0, 0, "LinkedPages");
    for (uint16_t address : pageAddresses) {
        doc_->startElement(0, 0, "Triplet");
        doc_->writeFormattedElement("pageAddress", "0x%04X", address);
        doc_->endElement();
    }
    doc_->endElement();
    doc_->endElement();
}

}  // namespace orv
