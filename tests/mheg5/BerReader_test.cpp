/*
 * Checks the BER reader bottom up: reading one element header from raw bytes, decoding a value
 * from a header, and walking sibling elements with a cursor. The header tests feed byte sequences
 * to the reader and compare tag, length, consumed total and content pointer. The value tests skip
 * that step and build headers by hand, so a decoder fault shows apart from a header fault. Headers
 * point into the caller's bytes, so each test keeps those bytes alive while a header or cursor
 * uses them.
 */
#include "engine/mheg5/BerReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace orv::mheg5 {
namespace {

// Only the number of content bytes matters to a header read, so the filler is arbitrary. Asking
// for one byte fewer than the length states gives the truncated case.
std::vector<uint8_t> withContent(std::vector<uint8_t> header, size_t contentBytes) {
    header.resize(header.size() + contentBytes, 0x5A);
    return header;
}

// total counts header and content together: 04 82 01 00 with 256 content bytes gives 4 + 256 =
// 260. When ok is false the fields after it are not compared.
struct HeaderCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
    uint16_t tag;
    bool constructed;
    uint32_t length;
    uint32_t total;
};

class BerHeaderRead : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(BerHeaderRead, ReadsTagAndLengthWithinTheAvailableBytes)
{
    const HeaderCase& c = GetParam();
    BerHeader header{77, true, 77, nullptr};  // a failed read must not leave anything usable
    uint32_t total = 99;
    ASSERT_EQ(readBerHeader(c.bytes, header, total), c.ok) << c.what;
    if (!c.ok) return;
    EXPECT_EQ(header.tag, c.tag) << c.what;
    EXPECT_EQ(header.constructed, c.constructed) << c.what;
    EXPECT_EQ(header.length, c.length) << c.what;
    EXPECT_EQ(total, c.total) << c.what;
    // total - length is the header's size, so this requires content to point into the input
    // itself, not at a copy. With 9F 73 00 it is 3 - 0, one past the last byte.
    EXPECT_EQ(header.content, c.bytes.data() + (c.total - c.length)) << c.what;
}

// High tag numbers carry seven bits per byte: 81 6C is (1 << 7) + 0x6C = 236. Length bytes are
// judged by value, not by count: 85 00 00 00 00 03 is length 3 and total 2 + 5 + 3 = 10, while 85
// 01 00 00 00 00 is 2^32 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, BerHeaderRead,
    ::testing::Values(
        HeaderCase{"empty input", {}, false, 0, false, 0, 0},
        HeaderCase{"02 without a length byte", {0x02}, false, 0, false, 0, 0},
        HeaderCase{"9F 73 00: high tag 115, empty", {0x9F, 0x73, 0x00}, true, 115, false, 0, 3},
        HeaderCase{"BF 81 6C: two tag bytes, 236", {0xBF, 0x81, 0x6C, 0x00}, true, 236, true, 0, 4},
        HeaderCase{"9F 81: tag number cut off", {0x9F, 0x81}, false, 0, false, 0, 0},
        HeaderCase{"9F 73 without a length byte", {0x9F, 0x73}, false, 0, false, 0, 0},
        HeaderCase{"class bits ignored (application class)", {0x42, 0x01, 0x07}, true, 2, false, 1, 3},
        HeaderCase{"class bits ignored (private class)", {0xC2, 0x01, 0x07}, true, 2, false, 1, 3},
        HeaderCase{"04 82 01 00: 256 bytes", withContent({0x04, 0x82, 0x01, 0x00}, 256), true, 4, false, 256, 260},
        HeaderCase{"04 80: indefinite form is length 0", {0x04, 0x80, 0x01}, true, 4, false, 0, 2},
        HeaderCase{"04 83 01 00 00: 65536 bytes kept in full", withContent({0x04, 0x83, 0x01, 0x00, 0x00}, 65536),
                   true, 4, false, 65536, 65541},
        HeaderCase{"04 83 01 00 00 with one byte short", withContent({0x04, 0x83, 0x01, 0x00, 0x00}, 65535), false,
                   0, false, 0, 0},
        HeaderCase{"long form of five bytes with leading zeros", withContent({0x04, 0x85, 0, 0, 0, 0, 3}, 3), true, 4,
                   false, 3, 10},
        HeaderCase{"a length beyond 32 bits", withContent({0x04, 0x85, 1, 0, 0, 0, 0}, 8), false, 0, false, 0, 0},
        HeaderCase{"length 4 GiB - 1", withContent({0x04, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}, 8), false, 0, false, 0, 0},
        HeaderCase{"long-form length bytes cut off", {0x04, 0x82, 0x01}, false, 0, false, 0, 0},
        HeaderCase{"content running past the data", {0x04, 0x05, 0x01, 0x02, 0x03}, false, 0, false, 0, 0}));

// GoogleTest registers the table above as Table/BerHeaderRead, so this plain suite can share the
// name without mixing fixtures.
TEST(BerHeaderRead, EmptyInputClearsTheHeader)
{
    BerHeader header{77, true, 77, nullptr};
    uint32_t total = 99;
    EXPECT_FALSE(readBerHeader({}, header, total));
    EXPECT_EQ(header.tag, 0);
    EXPECT_FALSE(header.constructed);
    EXPECT_EQ(header.length, 0u);
    EXPECT_EQ(total, 0u);
}

// Unlike empty input, a tag cut off midway (0x81 announces another byte) must keep the caller's
// earlier tag and length.
TEST(BerHeaderRead, FailureLeavesTheHeaderAsItWas)
{
    const std::vector<uint8_t> cut = {0x9F, 0x81};
    BerHeader header{77, true, 5, cut.data()};
    uint32_t total = 0;
    EXPECT_FALSE(readBerHeader(cut, header, total));
    EXPECT_EQ(header.tag, 77);
    EXPECT_EQ(header.length, 5u);
}

// The header borrows content, so a temporary vector lasts only to the end of the full expression;
// decode within it. The tag stays 2 even for booleans and strings, whose decoders are tested on
// content alone.
BerHeader primitive(const std::vector<uint8_t>& content) {
    return BerHeader{2, false, static_cast<uint32_t>(content.size()), content.data()};
}

TEST(BerValues, IntegerSignExtendsOnlyShortContents)
{
    struct Case {
        std::vector<uint8_t> content;
        int32_t expected;
    };
    // The first byte's top bit decides the sign: FF 7F extends to 0xFFFFFF7F, which is -129, while
    // 00 FF stays 255.
    const Case cases[] = {
        {{0xFF}, -1},
        {{0xFF, 0x7F}, -129},
        {{0x80, 0x00, 0x00}, -8388608},
        {{0x00, 0xFF}, 255},
        {{0x7F}, 127},
        {{0x80, 0x00, 0x00, 0x00}, INT32_MIN},
        {{0x01, 0x82, 0x03, 0x04, 0x05}, static_cast<int32_t>(0x82030405u)},  // the last four bytes
        {{}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeBerInteger(primitive(c.content)), c.expected);
}

TEST(BerValues, BooleanIsTheLow32BitsNotZero)
{
    EXPECT_FALSE(decodeBerBoolean(primitive({0x00})));
    EXPECT_TRUE(decodeBerBoolean(primitive({0x01})));
    EXPECT_TRUE(decodeBerBoolean(primitive({0xFF})));
    EXPECT_FALSE(decodeBerBoolean(primitive({})));
    // The leading 01 is shifted out beyond 32 bits, leaving zero, so a nonzero byte alone does not
    // make the value true.
    EXPECT_FALSE(decodeBerBoolean(primitive({0x01, 0x00, 0x00, 0x00, 0x00})));
}

TEST(BerValues, OctetStringIsCopiedWithAnUncountedZeroByte)
{
    std::vector<uint8_t> content = {'a', 0x00, 'c'};
    const MhegOctetString copy = copyMhegString(primitive(content));
    content[0] = 'X';  // the copy owns its bytes
    ASSERT_EQ(copy.length(), 3u);
    EXPECT_EQ(copy.data()[0], 'a');
    EXPECT_EQ(copy.data()[1], 0x00);
    EXPECT_EQ(copy.data()[2], 'c');
    EXPECT_EQ(copy.data()[3], 0x00);

    // Even an empty string must have a readable terminator, so data() can be dereferenced at
    // length 0.
    const MhegOctetString empty = copyMhegString(primitive({}));
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_EQ(empty.data()[0], 0x00);
}

TEST(BerCursor, SequentialLevelStopsAtTheFirstElementItDoesNotTake)
{
    // 02 01 05 | 02 01 06 | 04 00 | 02 01 07: the level takes INTEGERs only.
    const std::vector<uint8_t> content = {0x02, 0x01, 0x05, 0x02, 0x01, 0x06, 0x04, 0x00, 0x02, 0x01, 0x07};
    BerCursor cursor(content);
    std::vector<int32_t> taken;
    cursor.takeWhile([&](const BerHeader& element) {
        if (element.tag != 2) return false;
        taken.push_back(decodeBerInteger(element));
        return true;
    });
    EXPECT_EQ(taken, (std::vector<int32_t>{5, 6}));
    // The refused 04 00 is not consumed: two INTEGERs of three bytes make 6, and next() then
    // returns that same element.
    EXPECT_EQ(cursor.consumed(), 6u);
    BerHeader next;
    ASSERT_TRUE(cursor.next(next));
    EXPECT_EQ(next.tag, 4);
}

TEST(BerCursor, AnElementLongerThanItsEnclosingContentEndsTheWalk)
{
    // The second element claims 9 bytes where 2 remain.
    const std::vector<uint8_t> content = {0x02, 0x01, 0x05, 0x04, 0x09, 0x01, 0x02};
    // The view ends right after the second element's length byte, so the bytes behind it in the
    // vector must not count as content. The failed next() leaves consumed() at 3, the end of the
    // first element.
    BerCursor cursor(std::span<const uint8_t>(content).first(5));
    BerHeader element;
    EXPECT_TRUE(cursor.next(element));
    EXPECT_FALSE(cursor.next(element));
    EXPECT_EQ(cursor.consumed(), 3u);
}

}  // namespace
}  // namespace orv::mheg5
