#include "engine/core/filters/PesHeader.h"

#include "FilterTestKit.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::Bytes;

// The five bytes of a PTS or DTS field: prefix nibble, then 3 + 15 + 15 bits with marker bits.
Bytes timeStamp(uint8_t prefix, uint64_t t)
{
    return {uint8_t((prefix << 4) | (((t >> 30) & 7) << 1) | 1), uint8_t(t >> 22), uint8_t(((t >> 15) & 0x7F) << 1 | 1),
            uint8_t(t >> 7), uint8_t((t & 0x7F) << 1 | 1)};
}

// A PES packet with an optional header: flags byte 7, the header data, then payload bytes;
// declaredLength overrides PES_packet_length.
Bytes pes(uint8_t streamId, uint8_t flags6, uint8_t flags7, const Bytes& headerData, size_t payload,
          int declaredLength = -1)
{
    Bytes p(9 + headerData.size() + payload, 0xAB);
    const uint8_t head[9] = {0x00, 0x00, 0x01, streamId, 0, 0, flags6, flags7, uint8_t(headerData.size())};
    std::copy(std::begin(head), std::end(head), p.begin());
    std::copy(headerData.begin(), headerData.end(), p.begin() + 9);
    const size_t length = declaredLength >= 0 ? size_t(declaredLength) : p.size() - 6;
    p[4] = uint8_t(length >> 8);
    p[5] = uint8_t(length);
    return p;
}

struct PesCase {
    const char* name;
    Bytes packet;
    bool pts;
    uint64_t ptsValue;
    bool dts;
    uint64_t dtsValue;
    bool payload;
    uint32_t payloadLength;
    uint32_t payloadOffset;
    uint8_t copyright;
    uint8_t scrambling;
};

std::vector<PesCase> cases()
{
    const Bytes ptsDts = test::concat({timeStamp(3, 0x123456789), timeStamp(1, 0x012345678)});
    const Bytes maxPts = timeStamp(2, 0x1FFFFFFFF);
    Bytes noHeader = {0x00, 0x00, 0x01, 0xBF, 0x00, 0x04, 1, 2, 3, 4};
    Bytes padding = {0x00, 0x00, 0x01, 0xBE, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0xFF};
    Bytes ecm = {0x00, 0x00, 0x01, 0xF0, 0x00, 0x03, 0x80, 0x01, 0x02};
    return {
        {"PtsAndDts", pes(0xE0, 0x84 | 0x30, 0xC0, ptsDts, 10), true, 0x123456789, true, 0x012345678, true, 10, 19, 0,
         3},
        {"MaximumPts", pes(0xC0, 0x80, 0x80, maxPts, 4), true, 0x1FFFFFFFF, false, 0, true, 4, 14, 0, 0},
        {"PrivateStream2HasNoOptionalHeader", noHeader, false, 0, false, 0, true, 4, 6, 1, 0},
        {"PaddingHasNoPayload", padding, false, 0, false, 0, false, 0, 0, 1, 0},
        {"EcmReadsCopyrightOne", ecm, false, 0, false, 0, true, 3, 6, 1, 0},
        // PES_packet_length says 1000 bytes, 30 are held: the payload ends at the bytes held.
        {"DeclaredLengthBeyondTheBytesHeld", pes(0xE0, 0x80, 0x80, maxPts, 16, 1000), true, 0x1FFFFFFFF, false, 0, true,
         16, 14, 0, 0},
        // PTS flagged, but the header data (and the packet) end before its five bytes.
        {"PtsCutShort", pes(0xE0, 0x80, 0x80, Bytes{0x21, 0x00}, 0), false, 0, false, 0, true, 0, 11, 0, 0},
        // A header longer than the packet: no payload at all.
        {"HeaderLongerThanThePacket", Bytes{0x00, 0x00, 0x01, 0xE0, 0x00, 0x05, 0x80, 0x80, 0x20, 0x21, 0x00}, false, 0,
         false, 0, false, 0, 0, 0, 0},
    };
}

TEST(PesHeader, FieldsAndPayloadAreBoundedByTheBytesHeld)
{
    for (const PesCase& c : cases()) {
        SCOPED_TRACE(c.name);
        PesHeader h;
        h.set(c.packet.data(), uint32_t(c.packet.size()), 0x100, 0, 0, 0, 0);
        ASSERT_TRUE(h.isValid());
        EXPECT_EQ(h.getStreamId(), c.packet[3]);
        EXPECT_EQ(h.hasPts(), c.pts);
        EXPECT_EQ(h.getPts(), c.ptsValue);
        uint32_t low = 0;
        uint8_t bit = 0;
        EXPECT_EQ(h.getPtsParts(low, bit), c.pts ? 0 : -1);
        EXPECT_EQ(low, uint32_t(c.ptsValue));
        EXPECT_EQ(bit, uint8_t(c.ptsValue >> 32));
        EXPECT_EQ(h.hasDts(), c.dts);
        EXPECT_EQ(h.getDtsParts(low, bit), c.dts ? 0 : -1);
        EXPECT_EQ((uint64_t(bit) << 32) | low, c.dtsValue);
        uint32_t n = 12345;
        const uint8_t* payload = h.getPayload(n);
        EXPECT_EQ(payload != nullptr, c.payload);
        EXPECT_EQ(n, c.payloadLength);
        if (payload != nullptr) {
            EXPECT_EQ(payload - c.packet.data(), long(c.payloadOffset));
            EXPECT_LE(c.payloadOffset + n, c.packet.size());
        }
        EXPECT_EQ(h.getCopyright(), c.copyright);
        EXPECT_EQ(h.getScramblingControl(), c.scrambling);
    }
}

TEST(PesHeader, PacketLengthIsTheDeclaredOneAndShortPacketsAreNotValid)
{
    const Bytes p = pes(0xE0, 0x80, 0x00, {}, 0, 0xFFFF);
    PesHeader h;
    h.set(p.data(), uint32_t(p.size()), 0x100, 0, 0, 0, 0);
    EXPECT_EQ(h.getPacketLength(), 65541u);

    h.set(p.data(), 5, 0x100, 0, 0, 0, 0);
    EXPECT_FALSE(h.isValid());
    uint32_t n = 1;
    EXPECT_EQ(h.getBytes(n), nullptr);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(h.getStreamId(), 0);
    EXPECT_EQ(h.getCopyright(), 0);
}

TEST(PesHeader, PtsMinusPcrIsTakenAcrossTheWrapOfThe33BitClock)
{
    // PTS just after the wrap, PCR base just before it: the PTS is 100 ticks ahead.
    const Bytes p = pes(0xC0, 0x80, 0x80, timeStamp(2, 40), 0);
    const uint64_t pcrBase = (uint64_t(1) << 33) - 60;
    PesHeader h;
    h.set(p.data(), uint32_t(p.size()), 0x100, uint32_t(pcrBase >> 1), uint8_t(pcrBase & 1), 17, 40);
    EXPECT_EQ(h.getPcrBase(), pcrBase);
    EXPECT_EQ(h.ptsMinusPcr(), 100);
    uint32_t high = 0;
    uint8_t lowBit = 0;
    uint16_t extension = 0;
    EXPECT_EQ(h.getPcr(high, lowBit, extension), 0);
    EXPECT_EQ(extension, 17);
    EXPECT_EQ(h.getDelayMs(), 40);

    // And the other way round: PCR ahead of the PTS gives a negative value.
    h.set(p.data(), uint32_t(p.size()), 0x100, 0, 0, 0, 0);
    const Bytes q = pes(0xC0, 0x80, 0x80, timeStamp(2, 1000), 0);
    h.set(q.data(), uint32_t(q.size()), 0x100, 3000 >> 1, 0, 0, 0);
    EXPECT_EQ(h.ptsMinusPcr(), -2000);
}

} // namespace
} // namespace orv
