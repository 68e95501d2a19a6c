#include "engine/core/runtime/BitReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace orv {
namespace {

// 0xA5 0x0F 0x3C 0xFF 0x00 0x81: bit patterns that make misplaced shifts visible.
constexpr std::array<uint8_t, 6> kData = {0xA5, 0x0F, 0x3C, 0xFF, 0x00, 0x81};

struct ReadCase {
    size_t skip;        // bits skipped first
    unsigned n;         // bits read
    uint32_t expected;  // value
    size_t positionAfter;
    bool error;
};

class BitReaderRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BitReaderRead, ReadsMsbFirstAndRefusesReadsPastTheEnd)
{
    const ReadCase& c = GetParam();
    BitReader reader(kData);
    reader.skipBits(c.skip);
    EXPECT_EQ(reader.peekBits(c.n), c.expected);
    EXPECT_EQ(reader.getBitPosition(), c.skip);
    EXPECT_EQ(reader.readBits(c.n), c.expected);
    EXPECT_EQ(reader.getBitPosition(), c.positionAfter);
    EXPECT_EQ(reader.hasError(), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BitReaderRead,
    ::testing::Values(ReadCase{0, 0, 0, 0, false},            // nothing read
                      ReadCase{0, 1, 1, 1, false},            // first bit of 0xA5
                      ReadCase{0, 3, 5, 3, false},            // 101
                      ReadCase{3, 9, 0x50, 12, false},        // 00101 0000
                      ReadCase{12, 4, 0xF, 16, false},        // low nibble of 0x0F
                      ReadCase{0, 8, 0xA5, 8, false},         // one aligned byte
                      ReadCase{4, 8, 0x50, 12, false},        // a byte across a boundary
                      ReadCase{0, 16, 0xA50F, 16, false},     // aligned u16
                      ReadCase{7, 13, 0x10F3, 20, false},     // 1 00001111 0011 across three bytes
                      ReadCase{0, 32, 0xA50F3CFF, 32, false}, // aligned u32
                      ReadCase{7, 32, 0x879E7F80, 39, false}, // u32 spread over five bytes
                      ReadCase{16, 32, 0x3CFF0081, 48, false}, // the last 32 bits exactly
                      ReadCase{47, 1, 1, 48, false},          // the very last bit
                      ReadCase{48, 1, 0, 48, true},           // at the end: refused
                      ReadCase{40, 9, 0, 48, true},           // one bit short: refused, to the end
                      ReadCase{17, 32, 0, 48, true},          // 32 bits with 31 left
                      ReadCase{0, 33, 0, 48, true}));         // wider than 32 bits

TEST(BitReader, SequenceFromTheDocumentedExample)
{
    const uint8_t bytes[] = {0xA5, 0x0F};
    BitReader reader(bytes, sizeof bytes);
    EXPECT_EQ(reader.readBits(3), 5u);
    EXPECT_EQ(reader.readBits(9), 0x50u);
    EXPECT_EQ(reader.readBits(4), 0xFu);
    EXPECT_FALSE(reader.hasError());
    EXPECT_EQ(reader.readBits(1), 0u);
    EXPECT_EQ(reader.getBitPosition(), 16u);
    EXPECT_TRUE(reader.hasError());
    // Once at the end every read gives 0.
    EXPECT_EQ(reader.readBits(0), 0u);
    EXPECT_EQ(reader.readBits(8), 0u);
    reader.reset();
    EXPECT_FALSE(reader.hasError());
    EXPECT_EQ(reader.readBits(8), 0xA5u);
}

TEST(BitReader, ShortReadJumpsToTheEndSoLaterFieldsReadZero)
{
    BitReader reader(kData);
    reader.readBits(20);
    EXPECT_EQ(reader.readBits(32), 0u);  // 28 left
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readBits(4), 0u);  // the 4 bits that were there are gone too
}

TEST(BitReader, ReadsInputsLongerThan64KiB)
{
    std::vector<uint8_t> big(70000, 0);
    big[69999] = 0x5A;
    BitReader reader(big);
    ASSERT_TRUE(reader.skipBytes(69999));
    EXPECT_EQ(reader.getBitPosition(), 69999u * 8);
    EXPECT_EQ(reader.readU8(), 0x5Au);
    EXPECT_FALSE(reader.hasError());
    EXPECT_TRUE(reader.atEnd());
}

TEST(BitReader, SixtyFourBitReadsAtEveryOffset)
{
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F};
    const uint64_t all = 0x123456789ABCDEF0ull;
    for (unsigned skip = 0; skip < 8; ++skip) {
        BitReader reader(bytes, sizeof bytes);
        reader.skipBits(skip);
        uint64_t expected = (all << skip) | (uint64_t{0x0F} >> (8 - skip));
        if (skip == 0)
            expected = all;
        EXPECT_EQ(reader.readBits64(64), expected) << "skip " << skip;
        EXPECT_FALSE(reader.hasError());
    }
    BitReader pcr(bytes, sizeof bytes);
    EXPECT_EQ(pcr.readBits64(33), all >> 31);
}

TEST(BitReader, ByteConveniencesAreBounded)
{
    BitReader reader(kData);
    EXPECT_EQ(reader.bytesLeft(), 6u);
    auto two = reader.readBytes(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1], 0x0F);
    EXPECT_EQ(reader.remainingBytes().size(), 4u);
    // A claimed length beyond the data is clamped without an error.
    auto rest = BitReader(reader).readBytesClamped(100);
    EXPECT_EQ(rest.size(), 4u);
    // The strict form refuses it and latches.
    EXPECT_TRUE(reader.readBytes(5).empty());
    EXPECT_TRUE(reader.hasError());
    EXPECT_TRUE(reader.atEnd());

    BitReader unaligned(kData);
    unaligned.readBits(3);
    EXPECT_TRUE(unaligned.readBytes(1).empty());
    EXPECT_TRUE(unaligned.hasError());

    BitReader skip(kData);
    EXPECT_FALSE(skip.skipBits(49));
    EXPECT_TRUE(skip.hasError());

    BitReader empty(nullptr, 10);
    EXPECT_EQ(empty.byteLength(), 0u);
    EXPECT_EQ(empty.readBits(1), 0u);
    EXPECT_TRUE(empty.hasError());
}

struct RangeCase {
    size_t startBit, endBit;
    std::vector<uint8_t> buffer;  // compared with; its size is the capacity given
    int compare;
    int copy;
};

class BitReaderRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(BitReaderRanges, CompareAndCopyCheckBothBuffers)
{
    const RangeCase& c = GetParam();
    BitReader reader(kData);
    EXPECT_EQ(reader.compareBytes(c.buffer.data(), c.buffer.size(), c.startBit, c.endBit), c.compare);
    std::vector<uint8_t> out(c.buffer.size(), 0xEE);
    EXPECT_EQ(reader.copyBytes(out.data(), out.size(), c.startBit, c.endBit), c.copy);
    if (c.copy == 0) {
        size_t count = (c.endBit - c.startBit) / 8 + 1;
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(out[i], kData[c.startBit / 8 + i]);
    } else {
        for (uint8_t b : out)
            EXPECT_EQ(b, 0xEE);  // nothing written on refusal
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BitReaderRanges,
    ::testing::Values(
        // bits 0..15: two bytes from byte 0
        RangeCase{0, 15, {0xA5, 0x0F, 0x00}, 0, 0},
        // buffer smaller at the first byte -> -1, greater at the second -> 1
        RangeCase{0, 15, {0xA4, 0x0F, 0x00}, -1, 0},
        RangeCase{0, 15, {0xA5, 0x10, 0x00}, 1, 0},
        // byte count (2) equal to the capacity: refused
        RangeCase{0, 15, {0xA5, 0x0F}, -1, -1},
        // startBit == endBit: compare takes one byte, copy refuses
        RangeCase{16, 16, {0x3C, 0x00}, 0, -1},
        // endBit before startBit
        RangeCase{16, 8, {0x3C, 0x00, 0x00}, -1, -1},
        // the last two bytes exactly
        RangeCase{32, 47, {0x00, 0x81, 0x00}, 0, 0},
        // source runs past the data: refused although the buffer is large enough
        RangeCase{40, 55, {0x81, 0x00, 0x00, 0x00}, -1, -1},
        RangeCase{48, 56, {0x00, 0x00, 0x00}, -1, -1},
        RangeCase{4000, 4100, std::vector<uint8_t>(40, 0), -1, -1}));

TEST(BitReader, CopyPastTheDataLatchesTheError)
{
    BitReader reader(kData);
    uint8_t out[16];
    EXPECT_EQ(reader.copyBytes(out, sizeof out, 40, 60), -1);
    EXPECT_TRUE(reader.hasError());
}

}  // namespace
}  // namespace orv
