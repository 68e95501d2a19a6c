#pragma once

// The dump "EBUTeletextPackets.xml" of one teletext handler: one element under "Packets" per
// decoded teletext packet (page headers, rows 1 to 25, packets 26, 27 and 28). Row texts are made
// readable on the way: spacing attributes by name, the national option positions replaced, every
// byte that is not printable shown as a full stop; so the file is well-formed XML whatever the
// stream holds. Every handler writes a line of it per packet, so the document is written through
// a buffer (BufferedXmlWriter), with no library call or allocation per element.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/reports/tree/TreeTextFormat.h"

namespace orv {

class BufferedXmlWriter;
struct TeletextEscapedPieces;

struct TeletextTriplet {
    uint8_t mode = 0;
    uint8_t address = 0;
    uint8_t data = 0;
};

class TeletextPacketXmlWriter {
public:
    static constexpr const char* kDumpName = "EBUTeletextPackets.xml";
    // A designation code whose byte is not a valid Hamming 8/4 byte.
    static constexpr int kInvalidDesignation = -1;

    // Opens the dump in folder at once; without it every write does nothing.
    explicit TeletextPacketXmlWriter(const std::string& folder);
    ~TeletextPacketXmlWriter();  // closes
    TeletextPacketXmlWriter(const TeletextPacketXmlWriter&) = delete;
    TeletextPacketXmlWriter& operator=(const TeletextPacketXmlWriter&) = delete;

    bool isOpen() const { return xml_ != nullptr; }
    // controlValue: the 24-bit value of the header's subcode and control bytes; text: the 32
    // displayable header bytes (written unconverted).
    void writeHeader(uint8_t magazine, uint8_t pageNumber, uint16_t subcode, uint32_t controlValue,
                     std::span<const uint8_t> text);
    void writeRow(uint8_t packetNumber, std::span<const uint8_t> text);
    void writeEnhancements(int designationCode, std::span<const TeletextTriplet> triplets);
    // Packet 28: its triplets are not written.
    void writePageEnhancement(int designationCode);
    void writeLinks(int designationCode, std::span<const uint16_t> pageAddresses);
    // Ends "Packets" and completes the file; later writes do nothing.
    void close();
    // Drops the file unfinished: nothing of it is left; later writes do nothing.
    void discard();

private:
    void writeDesignationCode(int designationCode);
    // The escaped texts of the "DataBytes" elements, made in markup_ from a table of what each
    // byte shows (see the .cpp). A header's bytes are shown one character each. A row's bytes
    // are made readable first: bytes below 0x20 become their attribute's name, 0x20 to 0x7F
    // themselves or their national option replacement (0x7F a space), others nothing. Either way
    // every byte that is not printable is shown as a full stop and at most the first
    // kHexDumpLength characters are shown.
    std::string_view markup(std::span<const uint8_t> text, const TeletextEscapedPieces& pieces);

    std::unique_ptr<BufferedXmlWriter> xml_;
    // Every shown character escaped at most as "&quot;", and 8 bytes to spare.
    std::array<char, kHexDumpLength * 6 + 8> markup_{};
};

}  // namespace orv
