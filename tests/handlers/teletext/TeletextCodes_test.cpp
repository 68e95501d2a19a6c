// The teletext codes as an EBU data field carries them: Hamming 8/4 and 24/18, bit reversal with
// the parity bit stripped, and the packet address of a data unit.

#include "TeletextFixtures.h"
#include "engine/handlers/teletext/EbuBitCodec.h"
#include "engine/handlers/teletext/TeletextDataUnit.h"

namespace orv::test {
namespace {

// Checks the ebu decoding functions and the address parsing of TeletextDataUnit on single bytes
// and short fields. The input is mostly coded by the fixture helpers ham, triplet and chr, and
// decoding must give back the original value. ham itself is compared with a written table here,
// and the later tests lean on it. A byte outside the sixteen codes is refused, not corrected to a
// near one.
TEST(EbuCodes, Hamming84DecodesTheSixteenCodeBytesAndNothingElse)
{
    const uint8_t bytes[16] = {0xA8, 0x40, 0x92, 0x7A, 0x26, 0xCE, 0x1C, 0xF4,
                               0x0B, 0xE3, 0x31, 0xD9, 0x85, 0x6D, 0xBF, 0x57};
    for (uint8_t value = 0; value < 16; ++value) {
        EXPECT_EQ(ham(value), bytes[value]);
        // 0xEE is no four-bit value, so it shows whether the decoder wrote its output.
        uint8_t decoded = 0xEE;
        EXPECT_EQ(ebu::decodeHamming84(bytes[value], decoded), 0);
        EXPECT_EQ(decoded, value);
    }
    int valid = 0;
    for (int b = 0; b < 256; ++b) {
        uint8_t decoded = 0xEE;
        if (ebu::decodeHamming84(uint8_t(b), decoded) == 0)
            ++valid;
        else
            EXPECT_EQ(decoded, 0xEE);  // untouched
    }
    EXPECT_EQ(valid, 16);
}

TEST(EbuCodes, Hamming84BytesGiveFourBitsEachAndFailOnAnyInvalidByte)
{
    uint32_t value = 0;
    const Bytes six = {ham(1), ham(2), ham(3), ham(4), ham(5), ham(6)};
    EXPECT_EQ(ebu::decodeHamming84Bytes(six, value), 0);
    // The first byte gives the lowest four bits, so 1 to 6 read as 0x654321.
    EXPECT_EQ(value, 0x654321u);
    const Bytes bad = {ham(1), 0x00, ham(3)};
    EXPECT_EQ(ebu::decodeHamming84Bytes(bad, value), -1);
    // A bad byte leaves its four bits 0 and the bytes after it are still decoded: 1 + (0 << 4) +
    // (3 << 8) = 0x301.
    EXPECT_EQ(value, 0x301u);
}

TEST(EbuCodes, Hamming2418GivesTheEighteenDataBits)
{
    for (uint32_t data : {0u, 1u, 0x2Au, 0x3FFFFu, 0x15555u, 0x2AAAAu, 0x12345u}) {
        SCOPED_TRACE(data);
        const auto t = triplet(data);
        EXPECT_EQ(ebu::decodeHamming2418(std::span<const uint8_t, 3>(t.data(), 3)), data);
    }
    // Check bits are not examined: setting all of them changes nothing.
    auto t = triplet(0x12345);
    // These 6 of the 24 bits are check bits, leaving 18 for data. Each byte of the mask is
    // reversed below because the triplet's bytes are carried in reversed bit order.
    const uint32_t checkBits = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 7) | (1u << 15) | (1u << 23);
    for (int i = 0; i < 3; ++i)
        t[size_t(i)] = uint8_t(t[size_t(i)] | reversed(uint8_t(checkBits >> (8 * i))));
    EXPECT_EQ(ebu::decodeHamming2418(std::span<const uint8_t, 3>(t.data(), 3)), 0x12345u);
}

TEST(EbuCodes, DisplayableBytesAreReversedAndLoseTheirParity)
{
    const Bytes in = {chr('A'), chr('k'), chr(0x01), chr(0x7F), 0xFF};
    uint8_t out[5] = {};
    ebu::reverseAndStripParity(in, out);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{'A', 'k', 0x01, 0x7F, 0x7F}));
    EXPECT_EQ(ebu::reverseBits(0x01), 0x80);
    EXPECT_EQ(ebu::reverseBits(0xA8), 0x15);
}

// The two decoded halves form one byte, the first one low: 8 and 2 give 0x28, whose low three bits
// are 0 (magazine 8) and whose upper five are 5. All ones read as magazine 7, packet 31, which is
// also what an unreadable or absent address gives.
TEST(EbuCodes, PacketAddressMagazineZeroIsEightAndAnInvalidAddressIsAllOnes)
{
    const struct {
        const char* name;
        Bytes field;
        uint8_t magazine;
        uint8_t packet;
    } cases[] = {
        {"magazine 1 packet 0", {0xE7, 0xE4, ham(1), ham(0)}, 1, 0},
        {"magazine 0 reads as 8", {0xE7, 0xE4, ham(0 | (5 << 3)), ham((5 << 3) >> 4)}, 8, 5},
        {"magazine 7 packet 31", {0xE7, 0xE4, ham(0xF), ham(0xF)}, 7, 31},
        {"invalid first byte", {0xE7, 0xE4, 0x00, ham(0)}, 7, 31},
        {"invalid second byte", {0xE7, 0xE4, ham(1), 0x01}, 7, 31},
        {"no address", {0xE7, 0xE4}, 7, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TeletextDataUnit unit;
        unit.parse(0, c.field);
        EXPECT_EQ(unit.getMagazine(), c.magazine);
        EXPECT_EQ(unit.getPacketNumber(), c.packet);
        // Line and parity come from the first byte, 0xE7: the low five bits are 7 and the next bit
        // is 1. They are there even without an address.
        EXPECT_EQ(unit.getLineOffset(), 7);
        EXPECT_EQ(unit.getFieldParity(), 1);
        EXPECT_FALSE(unit.isValidDataField());
    }
}

}  // namespace
}  // namespace orv::test
