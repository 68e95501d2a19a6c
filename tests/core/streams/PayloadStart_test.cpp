// What the first payload unit of a packet tells of its PID: PES by its start code and stream_id,
// sections by a header whose syntax indicator and length keep to the table's rules, and nothing
// from a packet that starts no unit, is scrambled, or starts a unit of neither kind.

#include "engine/core/streams/PayloadStart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TsBuilder.h"

namespace orv::test {
namespace {

// A section header: table_id, section_syntax_indicator, section_length, then padding.
Bytes sectionHead(uint8_t tableId, bool syntaxIndicator, uint16_t length)
{
    return {tableId, uint8_t((syntaxIndicator ? 0x80 : 0x00) | 0x30 | (length >> 8)), uint8_t(length & 0xFF)};
}

Bytes concat(std::vector<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(PayloadStart, PesOrSectionsByTheBytesOfTheFirstUnit)
{
    using Kind = PayloadStart::Kind;
    struct Case {
        const char* name;
        Bytes payload;
        bool pusi;
        uint8_t scrambling;
        Kind kind;
        uint8_t streamId;
    };
    const Bytes pointer0 = {0x00};
    const Case cases[] = {
        {"H.264 video PES", {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x84, 0x80}, true, 0, Kind::Pes, 0xE0},
        {"private_stream_1 PES", {0x00, 0x00, 0x01, 0xBD, 0x00, 0xB2}, true, 0, Kind::Pes, 0xBD},
        {"padding PES", {0x00, 0x00, 0x01, 0xBE, 0x00, 0x01}, true, 0, Kind::Pes, 0xBE},
        {"start code with a stream_id below 0xBC", {0x00, 0x00, 0x01, 0xB3, 0x12}, true, 0, Kind::Unknown, 0},
        {"PAT", concat({pointer0, sectionHead(0x00, true, 13)}), true, 0, Kind::Sections, 0},
        {"PAT without the long syntax", concat({pointer0, sectionHead(0x00, false, 13)}), true, 0, Kind::Unknown, 0},
        {"PMT longer than 1021", concat({pointer0, sectionHead(0x02, true, 1022)}), true, 0, Kind::Unknown, 0},
        {"PMT shorter than its header and CRC", concat({pointer0, sectionHead(0x02, true, 8)}), true, 0,
         Kind::Unknown, 0},
        {"EIT of 4093", concat({pointer0, sectionHead(0x50, true, 4093)}), true, 0, Kind::Sections, 0},
        {"TDT", concat({pointer0, sectionHead(0x70, false, 5)}), true, 0, Kind::Sections, 0},
        {"TDT with the long syntax", concat({pointer0, sectionHead(0x70, true, 5)}), true, 0, Kind::Unknown, 0},
        {"TDT of 7 bytes", concat({pointer0, sectionHead(0x70, false, 7)}), true, 0, Kind::Unknown, 0},
        {"private section, short syntax", concat({pointer0, sectionHead(0x90, false, 200)}), true, 0,
         Kind::Sections, 0},
        {"private section, long syntax", concat({pointer0, sectionHead(0x90, true, 200)}), true, 0, Kind::Sections,
         0},
        {"section after the end of the last", concat({{0x04, 0x11, 0x22, 0x33, 0x44}, sectionHead(0x80, false, 40)}),
         true, 0, Kind::Sections, 0},
        {"stuffing after the pointer_field", concat({pointer0, {0xFF, 0xFF, 0xFF}}), true, 0, Kind::Unknown, 0},
        {"pointer_field past the packet", {0xB7, 0x00, 0xB0, 0x0D}, true, 0, Kind::Unknown, 0},
        {"no unit starts", {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00}, false, 0, Kind::Unknown, 0},
        {"scrambled", {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00}, true, 2, Kind::Unknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacketFields fields;
        fields.pid = 0x01A4;
        fields.pusi = c.pusi;
        fields.scrambling = c.scrambling;
        fields.continuityCounter = 0;
        fields.payload = c.payload;
        fields.payload.resize(184, 0xFF);
        const Packet packet = makePacket(fields);
        const PayloadStart start = readPayloadStart(packet.data(), 188);
        EXPECT_EQ(start.kind, c.kind);
        EXPECT_EQ(start.streamId, c.streamId);
    }
    // A section header the packet cuts off, a packet without payload, and no packet, tell nothing.
    PacketFields cut;
    cut.pusi = true;
    cut.continuityCounter = 0;
    cut.payload.assign(184, 0xFF);
    cut.payload[0] = 181;  // the header would begin at the last two bytes
    cut.payload[182] = 0x00;
    cut.payload[183] = 0xB0;
    EXPECT_EQ(readPayloadStart(makePacket(cut).data(), 188).kind, Kind::Unknown);
    PacketFields adaptationOnly;
    adaptationOnly.pusi = true;
    adaptationOnly.hasPayload = false;
    adaptationOnly.continuityCounter = 0;
    EXPECT_EQ(readPayloadStart(makePacket(adaptationOnly).data(), 188).kind, Kind::Unknown);
    EXPECT_EQ(readPayloadStart(nullptr, 188).kind, Kind::Unknown);
    EXPECT_EQ(readPayloadStart(makePacket(cut).data(), 100).kind, Kind::Unknown);
}

}  // namespace
}  // namespace orv::test
