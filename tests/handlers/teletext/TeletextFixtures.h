#pragma once

// Fixtures of the teletext handler tests: EBU teletext data units (EN 300 472) built from their
// teletext packets (ETS 300 706) the way a multiplexer codes them (Hamming 8/4 and 24/18, odd
// parity, bytes bit-reversed), the PES packets that carry them, and a handler without a filter in
// a folder of its own, fed packet by packet on the test's thread.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/TempFolder.h"
#include "support/FakePesPacket.h"
#include "engine/handlers/teletext/TeletextHandler.h"
#include "support/RecordingViolationSink.h"

namespace orv::test {

using Bytes = std::vector<uint8_t>;

// The Hamming 8/4 code bytes of 0 to 15 as ETS 300 706 gives them (first transmitted bit in bit 0).
inline constexpr std::array<uint8_t, 16> kHammingTransmitted = {0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F,
                                                                0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA};

inline uint8_t reversed(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        r = uint8_t(r | (((b >> i) & 1) << (7 - i)));
    return r;
}

// A Hamming 8/4 byte as it stands in an EBU data field.
inline uint8_t ham(uint8_t nibble)
{
    return reversed(kHammingTransmitted[nibble & 0xF]);
}

// A displayable byte: 7 bits with odd parity, bit-reversed.
inline uint8_t chr(uint8_t c)
{
    uint8_t b = uint8_t(c & 0x7F);
    int ones = 0;
    for (int i = 0; i < 7; ++i)
        ones += (b >> i) & 1;
    if (ones % 2 == 0)
        b |= 0x80;
    return reversed(b);
}

// A Hamming 24/18 triplet of 18 data bits (check bits left 0; the decoder does not examine them).
inline std::array<uint8_t, 3> triplet(uint32_t data)
{
    uint32_t t = 0;
    t |= (data & 0x1) << 2;
    t |= ((data >> 1) & 0x7) << 4;
    t |= ((data >> 4) & 0x7F) << 8;
    t |= ((data >> 11) & 0x7F) << 16;
    return {reversed(uint8_t(t)), reversed(uint8_t(t >> 8)), reversed(uint8_t(t >> 16))};
}

// The 40 data bytes of a teletext packet.
using PacketData = std::array<uint8_t, 40>;

// An EBU teletext data unit: data_unit_id, data_unit_length 44, the data field with
// field_parity 1, the line_offset, the framing code, the packet address and the data.
inline Bytes dataUnit(uint8_t id, uint8_t line, uint8_t magazine, uint8_t packet, const PacketData& data,
                      uint8_t framing = 0xE4)
{
    const uint8_t address = uint8_t((magazine & 7) | (packet << 3));
    Bytes u = {id, 44, uint8_t(0xC0 | 0x20 | (line & 0x1F)), framing, ham(address & 0xF), ham(address >> 4)};
    u.insert(u.end(), data.begin(), data.end());
    return u;
}

// Any other unit: data_unit_id, length, field.
inline Bytes rawUnit(uint8_t id, const Bytes& field, std::optional<uint8_t> declaredLength = {})
{
    Bytes u = {id, declaredLength.value_or(uint8_t(field.size()))};
    u.insert(u.end(), field.begin(), field.end());
    return u;
}

inline Bytes lineField(uint8_t line, size_t length)
{
    Bytes f(length, 0x55);
    f[0] = uint8_t(0xE0 | line);
    return f;
}

struct HeaderFields {
    uint8_t page = 0x00;        // tens in the high nibble
    uint16_t subcode = 0x0000;  // S1 bits 0-3, S2 4-6, S3 8-11, S4 12-13
    uint32_t control = 0;       // C4 bit 7, C5-C6 bits 14-15, C7-C11 bits 16-20, C12-C14 bits 21-23
    std::string text = "";      // the 32 displayable bytes (padded with spaces)
};

inline PacketData headerData(const HeaderFields& h)
{
    PacketData d{};
    d[0] = ham(h.page & 0xF);
    d[1] = ham(h.page >> 4);
    const uint32_t value = (h.subcode & 0x3F7F) | h.control;
    for (int i = 0; i < 6; ++i)
        d[size_t(2 + i)] = ham(uint8_t((value >> (4 * i)) & 0xF));
    for (size_t i = 0; i < 32; ++i)
        d[8 + i] = chr(i < h.text.size() ? uint8_t(h.text[i]) : uint8_t(' '));
    return d;
}

inline PacketData rowData(const Bytes& text)
{
    PacketData d{};
    for (size_t i = 0; i < 40; ++i)
        d[i] = chr(i < text.size() ? text[i] : uint8_t(' '));
    return d;
}

inline PacketData rowData(const std::string& text)
{
    return rowData(Bytes(text.begin(), text.end()));
}

// Packets 26 to 28: a designation code byte, then the rest.
inline PacketData designatedData(uint8_t designationByte, const Bytes& rest)
{
    PacketData d{};
    d[0] = designationByte;
    for (size_t i = 0; i < rest.size() && i + 1 < d.size(); ++i)
        d[i + 1] = rest[i];
    return d;
}

inline constexpr uint32_t kC4Erase = 1u << 7;
inline constexpr uint32_t kC5Newsflash = 1u << 14;
inline constexpr uint32_t kC6Subtitle = 1u << 15;
inline constexpr uint32_t kC7SuppressHeader = 1u << 16;
inline constexpr uint32_t kC8Update = 1u << 17;
inline constexpr uint32_t kC9Interrupted = 1u << 18;
inline constexpr uint32_t kC10Inhibit = 1u << 19;
inline constexpr uint32_t kC11Serial = 1u << 20;

// A PES packet of EBU data: data_identifier, then the units.
inline Bytes ebuPes(const std::vector<Bytes>& units, uint8_t streamId = 0xBD, uint8_t dataIdentifier = 0x10)
{
    Bytes p = {0x00, 0x00, 0x01, streamId, 0, 0, 0x80, 0x80, 0x24};
    // PTS 0x1234, then stuffing to a header of 36 bytes, as EN 300 472 wants.
    const Bytes pts = {0x21, 0x00, 0x01, 0x24, 0x69};
    p.insert(p.end(), pts.begin(), pts.end());
    p.insert(p.end(), 0x24 - 5, 0xFF);
    p.push_back(dataIdentifier);
    for (const Bytes& u : units)
        p.insert(p.end(), u.begin(), u.end());
    const size_t length = p.size() - 6;
    p[4] = uint8_t(length >> 8);
    p[5] = uint8_t(length);
    return p;
}

inline std::string readText(const std::string& path)
{
    return readFileText(path);
}

// The text between the root element's tags.
inline std::string packetsOf(const std::string& xml)
{
    const size_t start = xml.find("<Packets>");
    const size_t end = xml.find("</Packets>");
    if (start == std::string::npos || end == std::string::npos)
        return xml.find("<Packets/>") != std::string::npos ? "" : "<missing>";
    return xml.substr(start + 9, end - start - 9);
}

// A handler without a filter, fed on the test's thread, writing into a folder of its own.
class TeletextBench {
public:
    explicit TeletextBench(uint32_t kind = 0) : handler(folder.path(), nullptr, kind, &sink) { handler.setPid(0x240); }

    void feed(const std::vector<Bytes>& units, uint8_t streamId = 0xBD, uint8_t dataIdentifier = 0x10)
    {
        FakePes packet(ebuPes(units, streamId, dataIdentifier), 0, 0x240);
        handler.processPacket(packet.header());
    }
    // The packets written, once the handler has stopped.
    std::string packets()
    {
        handler.stop();
        return packetsOf(readText(folder.path() + "/EBUTeletextPackets.xml"));
    }
    std::vector<uint16_t> teletextLines() const
    {
        std::vector<uint16_t> lines(32);
        lines.resize(size_t(handler.listTeletextLines(lines.data(), 32)));
        return lines;
    }

    TempFolder folder;
    RecordingViolationSink sink;
    TeletextHandler handler;
};

}  // namespace orv::test
