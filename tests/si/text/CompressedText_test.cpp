#include "engine/si/text/CompressedText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/si/text/DvbTextDecoder.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

// A hand-made code table. Every previous character uses tree 1 except 'A', which uses tree 2.
//   tree 1: 0 -> 'A', 10 -> 'B', 110 -> end of text, 111 -> escape
//   tree 2: 0 -> 'Z', 1 -> end of text
Bytes handMadeTable()
{
    Bytes table(256, 0);
    const uint16_t tree1 = 256;
    const uint16_t tree2 = 262;
    for (int previous = 0; previous < 128; ++previous) {
        const uint16_t tree = previous == 'A' ? tree2 : tree1;
        table[previous * 2] = static_cast<uint8_t>(tree >> 8);
        table[previous * 2 + 1] = static_cast<uint8_t>(tree);
    }
    const Bytes trees = {
        0x80 | 'A', 0x01,       // tree 1, pair 0
        0x80 | 'B', 0x02,       // tree 1, pair 1
        0x80 | 0,   0x80 | 27,  // tree 1, pair 2
        0x80 | 'Z', 0x80 | 0,   // tree 2, pair 0
    };
    table.insert(table.end(), trees.begin(), trees.end());
    return table;
}

// Packs a string of '0' and '1' most significant bit first, padded with 0 bits.
Bytes bits(const std::string& pattern)
{
    Bytes out((pattern.size() + 7) / 8, 0);
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '1')
            out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return out;
}

std::string expand(const Bytes& table, const Bytes& input, size_t maxOutput = 600)
{
    std::string out;
    expandCompressedText(table, input, maxOutput, out);
    return out;
}

TEST(CompressedText, FollowsTheTreeOfThePreviousCharacter)
{
    // B (10), A (0), then tree 2: Z (0), then tree 1: B (10), end (110).
    EXPECT_EQ(expand(handMadeTable(), bits("10" "0" "0" "10" "110")), "BAZB");
    // A, then tree 2: end (1).
    EXPECT_EQ(expand(handMadeTable(), bits("0" "1" "0000")), "A");
}

TEST(CompressedText, EscapeCopiesRawBytesUntilOneBelow0x80)
{
    // B, escape, 0xC3 0xA9 copied, 'A' taken as the character, then tree 2: end.
    EXPECT_EQ(expand(handMadeTable(), bits("10" "111" "11000011" "10101001" "01000001" "1")), "Bé" "A");
}

TEST(CompressedText, StopsAtTheEndOfTheBitsAndAtTheOutputLimit)
{
    // Zero padding decodes as further characters until the bits run out: B A Z then A Z A Z...
    EXPECT_EQ(expand(handMadeTable(), bits("10")), "BAZAZAZ");
    EXPECT_EQ(expand(handMadeTable(), Bytes(100, 0), 7), "AZAZAZA");
}

TEST(CompressedText, OffsetsOutsideTheTableStop)
{
    Bytes table = handMadeTable();
    table[0] = 0xFF;  // tree of character 0 far outside the table
    EXPECT_EQ(expand(table, bits("0000")), "");
    EXPECT_EQ(expand(Bytes(100, 0), bits("0000")), "");  // shorter than the offsets
}

TEST(CompressedText, DecoderUsesItsTablesAndChecksTheOutput)
{
    DvbTextDecoder decoder;
    auto tables = std::make_shared<CompressedTextTables>();
    tables->encodingType2 = handMadeTable();
    decoder.setCompressedTextTables(tables);

    Bytes field = {0x1F, 0x02};
    const Bytes body = bits("10" "0" "0" "110");
    field.insert(field.end(), body.begin(), body.end());
    DvbString* s = decoder.decode(field);
    uint16_t withTerminator = 0;
    EXPECT_STREQ(s->getTextAndLength(withTerminator), "BAZ");
    EXPECT_EQ(withTerminator, 4);
    EXPECT_EQ(s->getTextLength(), 4);
    EXPECT_STREQ(s->getEmphasisedText(), "");
    uint8_t part = 0;
    EXPECT_EQ(s->getCharacterSet(part), kCharsetCompressed);
    EXPECT_FALSE(s->hasDecodeError());

    // A clone keeps the tables.
    std::unique_ptr<DvbString> copy = s->clone();
    decoder.decode(Bytes{'x'});
    EXPECT_STREQ(copy->getText(), "BAZ");

    // encoding_type_id 1 has no table here.
    field[1] = 0x01;
    s = decoder.decode(field);
    EXPECT_STREQ(s->getText(), "");
    EXPECT_TRUE(s->hasDecodeError());
    EXPECT_EQ(s->getCharacterSet(part), kCharsetCompressed);

    // A raw byte without its continuation is malformed UTF-8 and shows as U+FFFD.
    field = {0x1F, 0x02};
    const Bytes raw = bits("10" "111" "11000011" "01000010" "110");
    field.insert(field.end(), raw.begin(), raw.end());
    s = decoder.decode(field);
    EXPECT_STREQ(s->getText(), "B\xEF\xBF\xBD");
    EXPECT_EQ(s->getMalformedUtf8Count(), 1u);
    EXPECT_EQ(s->getTextLength(), 4);  // B, 0xC3, 'B' and the terminator
}

TEST(CompressedText, OutputStopsAt600Bytes)
{
    DvbTextDecoder decoder;
    auto tables = std::make_shared<CompressedTextTables>();
    tables->encodingType1 = handMadeTable();
    decoder.setCompressedTextTables(tables);
    Bytes field(600, 0);
    field[0] = 0x1F;
    field[1] = 0x01;
    DvbString* s = decoder.decode(field);
    EXPECT_EQ(std::string(s->getText()).size(), 600u);
    EXPECT_EQ(s->getTextLength(), 601);
}

TEST(CompressedText, PseudoRandomTablesNeverReadOutside)
{
    uint32_t state = 777;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return static_cast<uint8_t>(state >> 16);
    };
    for (int round = 0; round < 200; ++round) {
        Bytes table(256 + next() * 2);
        for (auto& b : table)
            b = next();
        for (int tree = 0; tree < 128; ++tree)  // mostly inside the table, some outside
            if (next() % 8 != 0)
                table[tree * 2] = static_cast<uint8_t>((256 + next()) >> 8);
        Bytes input(next() % 64);
        for (auto& b : input)
            b = next();
        EXPECT_LE(expand(table, input, 100).size(), 100u);
    }
}

}  // namespace
}  // namespace orv
