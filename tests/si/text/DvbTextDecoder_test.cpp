/*
 * Runs byte fields through a DvbTextDecoder and checks the DvbString it gives back: plain and
 * emphasised text, character set, lengths and error counters. Most of the expectations sit in a
 * table that one parameterised test walks, while the separate tests cover size limits, repeated
 * getter calls, cloning, comparison and null input. The pointer from decode is not freed here, and
 * each result is read or cloned before the same decoder gets its next field, because a decoder
 * reuses its string. A last test feeds pseudo-random fields to the decoder and judges the output
 * with a small UTF-8 checker of its own.
 */
#include "engine/si/text/DvbTextDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

// Expected where the decoder replaces input instead of dropping it: a malformed UTF-8 sequence, a
// stray UTF-8 byte, or a two-byte code that is half a surrogate pair or U+FFFE. Two surrogate
// halves give it twice, as they are not joined.
const std::string kFffd = "\xEF\xBF\xBD";  // U+FFFD

// One row of kCases, filled by position. Several neighbouring members are plain integers, so a new
// or moved member must be matched in every row, or values can land in the wrong column and still
// compile.
struct TextCase {
    // Also becomes the test name in the instantiation, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    Bytes field;
    std::string text;
    // The part of the text between 0x86 and 0x87, or up to the end of the field if 0x87 never
    // comes. The two-byte sets use 0xE086 and 0xE087 instead. The same characters stay in the
    // plain text too.
    std::string emphasised;
    // Counts input codes after the selector, not output bytes: 0xA4 gives the three bytes of the
    // euro sign but counts 1. Emphasis codes, line breaks and dropped codes count too, and a
    // diacritic with its letter counts once. On the UTF-8 path it counts bytes, so 0xC3 0xA9 'A'
    // gives 3.
    uint16_t length;  // getTextLength
    // The number of the character set, checked against getCharacterSet. A field without a selector
    // gives 1; an empty field or a reserved selector gives 0.
    uint8_t kind;
    // The ISO 8859 part, 0 for the other sets. Selectors 0x01 to 0x0B map to selector + 4, so 0x0B
    // gives 15, except 0x08, which gives 0. After 0x10 the part comes from the field itself, and
    // 12 is reported even though it can't be decoded.
    uint8_t part;
    // Codes without a meaning in their set. They vanish from the text, except stray UTF-8 bytes,
    // which show as U+FFFD. Not every silent code counts: 0x8B and the soft hyphen 0xFF give
    // nothing and leave this at 0.
    uint16_t illegal;
    // Counts broken sequences, not bytes: 0xE0 0x80 0xAF is one error and one U+FFFD. The bytes
    // the lead byte announces go with it, so 0xC3 'A' 'B' loses the 'A' and gives U+FFFD and "B".
    uint32_t malformed;
    // True when the field as a whole can't be read, as with a reserved or cut-off selector or a
    // missing code table. Text, length and both counters are then empty or 0. Bad codes inside a
    // readable field don't set it.
    bool undecodable;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Failure messages then show the row's name instead of a dump of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Holds no state; it only ties the parameterised test to TextCase. Each row builds its own
// decoder, so rows can't influence one another.
class DvbTextCases : public ::testing::TestWithParam<TextCase> {};

// Every result of one field, each asked through a fresh decode so that no getter leans on the
// order of the others.
TEST_P(DvbTextCases, DecodesField)
{
    const TextCase& c = GetParam();
    DvbTextDecoder decoder;
    EXPECT_EQ(decoder.decode(c.field)->getText(), c.text);
    EXPECT_EQ(decoder.decode(c.field)->getEmphasisedText(), c.emphasised);
    EXPECT_EQ(decoder.decode(c.field)->getTextLength(), c.length);
    DvbString* s = decoder.decode(c.field);
    // A value no row expects, so a getter that leaves the argument unwritten fails even where the
    // expected part is 0.
    uint8_t part = 0xEE;
    EXPECT_EQ(s->getCharacterSet(part), c.kind);
    EXPECT_EQ(part, c.part);
    EXPECT_EQ(s->getIllegalCodeCount(), c.illegal);
    EXPECT_EQ(s->getMalformedUtf8Count(), c.malformed);
    EXPECT_EQ(s->hasDecodeError(), c.undecodable);
    EXPECT_EQ(s->getRawLength(), c.field.size());
    uint16_t withTerminator = 0;
    // The copy ends at the first zero byte, so a zero inside the text would make it shorter than
    // the reported length and fail the next check.
    const std::string text = s->getTextAndLength(withTerminator);
    // Counts output bytes plus the terminator, so a lone euro sign gives 4. An empty field gives
    // 0, not 1.
    EXPECT_EQ(withTerminator, c.field.empty() ? 0u : text.size() + 1);
}

// clang-format off
const TextCase kCases[] = {
    // name                     field                                     text              emphasised len kind part ill mal undec
    // --- selectors
    {"Empty",                   {},                                       "",               "",   0, 0, 0, 0, 0, false},
    {"Iso8859_5",               {0x01, 0xD0},                             "а",              "",   1, 2, 5, 0, 0, false},
    {"Iso8859_6",               {0x02, 0xC7},                             "ا",              "",   1, 2, 6, 0, 0, false},
    {"Iso8859_7",               {0x03, 0xC1},                             "Α",              "",   1, 2, 7, 0, 0, false},
    {"Iso8859_8",               {0x04, 0xE0},                             "א",              "",   1, 2, 8, 0, 0, false},
    {"Iso8859_9",               {0x05, 0xDD},                             "İ",              "",   1, 2, 9, 0, 0, false},
    {"Iso8859_10",              {0x06, 0xA1},                             "Ą",              "",   1, 2, 10, 0, 0, false},
    {"Iso8859_11",              {0x07, 0xA1},                             "ก",              "",   1, 2, 11, 0, 0, false},
    {"Selector08HasNoPart",     {0x08, 'A'},                              "",               "",   0, 2, 0, 0, 0, true},
    {"Iso8859_13",              {0x09, 0xA1},                             "”",              "",   1, 2, 13, 0, 0, false},
    {"Iso8859_14",              {0x0A, 0xA1},                             "Ḃ",              "",   1, 2, 14, 0, 0, false},
    {"Iso8859_15",              {0x0B, 0xA4, 'x'},                        "€x",             "",   2, 2, 15, 0, 0, false},
    {"Iso8859_5TwoIllegal",     {0x01, 'A', 0x0D, 0x80, 'B'},             "AB",             "",   4, 2, 5, 2, 0, false},
    {"Iso8859_3UndefinedCode",  {0x10, 0x00, 0x03, 0xA5, 'A'},            "A",              "",   2, 2, 3, 1, 0, false},
    {"Dynamic8859Part1",        {0x10, 0x00, 0x01, 'A', 0xE9},            "Aé",             "",   2, 2, 1, 0, 0, false},
    {"Dynamic8859Part2",        {0x10, 0x00, 0x02, 0xA3},                 "Ł",              "",   1, 2, 2, 0, 0, false},
    {"Dynamic8859Part12",       {0x10, 0x00, 0x0C, 'A'},                  "",               "",   0, 2, 12, 0, 0, true},
    {"Dynamic8859Part16",       {0x10, 0x00, 0x10, 'A'},                  "",               "",   0, 2, 0, 0, 0, true},
    {"Dynamic8859BadSecondByte",{0x10, 0x01, 0x02, 'A'},                  "",               "",   0, 2, 0, 0, 0, true},
    {"Dynamic8859Short",        {0x10, 0x00},                             "",               "",   0, 2, 0, 0, 0, true},
    {"Ucs2Euro",                {0x11, 0x20, 0xAC},                       "€",              "",   1, 3, 0, 0, 0, false},
    {"KsX1001",                 {0x12, 0xB0, 0xA1, 'A'},                  "가A",            "",   2, 4, 0, 0, 0, false},
    {"Gb2312",                  {0x13, 0xD6, 0xD0},                       "中",             "",   1, 5, 0, 0, 0, false},
    {"Big5",                    {0x14, 0xA4, 0xA4},                       "中",             "",   1, 6, 0, 0, 0, false},
    {"Gb2312UndefinedPair",     {0x13, 0xAA, 0xA1, 'A'},                  "A",              "",   2, 5, 0, 1, 0, false},
    {"Big5LeadWithoutTrail",    {0x14, 0xA4, 0x20, 0xA4},                 " ",              "",   3, 6, 0, 2, 0, false},
    {"TwoByteSetEmphasis",      {0x12, 0xE0, 0x86, 0xB0, 0xA1, 0xE0, 0x87, 'B', 0xE0, 0x8A},
                                                                          "가B\n",          "가", 5, 4, 0, 0, 0, false},
    {"Utf8",                    {0x15, 0xC3, 0xA9, 'A'},                  "éA",             "",   3, 7, 0, 0, 0, false},
    {"CompressedWithoutTable",  {0x1F, 0x01, 0x55},                       "",               "",   0, 8, 0, 0, 0, true},
    {"CompressedType2",         {0x1F, 0x02, 0x55},                       "",               "",   0, 8, 0, 0, 0, true},
    {"CompressedType3",         {0x1F, 0x03, 0x41},                       "",               "",   0, 0, 0, 0, 0, true},
    {"Reserved00",              {0x00, 'A'},                              "",               "",   0, 0, 0, 0, 0, true},
    {"Reserved0C",              {0x0C, 'A'},                              "",               "",   0, 0, 0, 0, 0, true},
    {"Reserved0F",              {0x0F, 'A'},                              "",               "",   0, 0, 0, 0, 0, true},
    {"Reserved16",              {0x16, 'A'},                              "",               "",   0, 0, 0, 0, 0, true},
    {"Reserved1E",              {0x1E, 'A'},                              "",               "",   0, 0, 0, 0, 0, true},
    // --- table 00
    {"Ascii",                   {'H', 'e', 'l', 'l', 'o'},                "Hello",          "",   5, 1, 0, 0, 0, false},
    {"Euro",                    {0xA4},                                   "€",              "",   1, 1, 0, 0, 0, false},
    {"CurrencySign",            {0xA8, 0xD0, 0xE2},                       "¤―Đ",            "",   3, 1, 0, 0, 0, false},
    {"UndefinedA6",             {'A', 0xA6, 'B'},                         "AB",             "",   3, 1, 0, 1, 0, false},
    {"UndefinedD8ToDB",         {0xD8, 0xD9, 0xDA, 0xDB, 0xE5},           "",               "",   5, 1, 0, 5, 0, false},
    {"SoftHyphenGivesNothing",  {'A', 0xFF, 'B'},                         "AB",             "",   3, 1, 0, 0, 0, false},
    {"DiacriticPairs",          {'A', 0xC2, 'e', 0x8A, 'B'},              "Aé\nB",          "",   4, 1, 0, 0, 0, false},
    {"DiacriticPairsMore",      {0xC8, 'u', 0xCF, 'S', 0xCB, 'c', 0xCA, 'A'},
                                                                          "üŠçÅ",           "",   4, 1, 0, 0, 0, false},
    {"DiacriticSpaceIsMark",    {'a', 0xC1, ' '},                         "a\xCC\x80",      "",   2, 1, 0, 0, 0, false},
    {"TrailingPrefix",          {'A', 0xC2},                              "A",              "",   2, 1, 0, 1, 0, false},
    {"UnknownPair",             {0xC2, 'q'},                              "",               "",   1, 1, 0, 1, 0, false},
    {"UndefinedPrefixesC0C9CC", {0xC0, 'A', 0xC9, 'a', 0xCC, 'e'},        "",               "",   3, 1, 0, 3, 0, false},
    // --- control codes
    {"C0IsIllegal",             {'A', 0x0D, 0x0A, 'B'},                   "AB",             "",   4, 1, 0, 2, 0, false},
    {"C1Illegal",               {0x7F, 0x80, 0x85, 0x88, 0x89, 'A'},      "A",              "",   6, 1, 0, 5, 0, false},
    {"C1Silent",                {0x8B, 0x9F, 'A'},                        "A",              "",   3, 1, 0, 0, 0, false},
    {"Emphasis",                {0x86, 'A', 0x87, 'B'},                   "AB",             "A",  4, 1, 0, 0, 0, false},
    {"EmphasisKeepsLineFeed",   {'x', 0x86, 'A', 0x8A, 'C', 0x87},        "xA\nC",          "A\nC", 6, 1, 0, 0, 0, false},
    {"EmphasisNeverClosed",     {0x05, 'a', 0x86, 0xDD},                  "aİ",             "İ",  3, 2, 9, 0, 0, false},
    // --- two-byte path
    {"Ucs2Emphasis",            {0x11, 0xE0, 0x86, 0x00, 'A', 0xE0, 0x87, 0x00, 'B'},
                                                                          "AB",             "A",  4, 3, 0, 0, 0, false},
    {"Ucs2LineFeeds",           {0x11, 0xE0, 0x8A, 0x00, 'A', 0x00, 0x0A},"\nA\n",          "",   3, 3, 0, 0, 0, false},
    {"Ucs2OtherC0Dropped",      {0x11, 0x00, 0x0D, 0x00, 0x00, 0x00, 'A'},"A",             "",   3, 3, 0, 0, 0, false},
    {"Ucs2FFFF",                {0x11, 0xFF, 0xFF, 0x00, 'A'},            "A",              "",   2, 3, 0, 0, 0, false},
    {"Ucs2FFFE",                {0x11, 0xFF, 0xFE},                       kFffd,            "",   1, 3, 0, 0, 0, false},
    {"Ucs2OddLength",           {0x11, 0x00, 'A', 0x42},                  "A\xE4\x88\x80",  "",   2, 3, 0, 0, 0, false},
    {"Ucs2Surrogates",          {0x11, 0xD8, 0x3D, 0xDE, 0x00},           kFffd + kFffd,    "",   2, 3, 0, 0, 0, false},
    {"Ucs2TwoByteUtf8",         {0x11, 0x00, 0xE9},                       "é",              "",   1, 3, 0, 0, 0, false},
    // --- UTF-8 validation
    {"Utf8Overlong2",           {0x15, 0xC0, 0x80},                       kFffd,            "",   2, 7, 0, 0, 1, false},
    {"Utf8Overlong3",           {0x15, 0xE0, 0x80, 0xAF, 'A'},            kFffd + "A",      "",   4, 7, 0, 0, 1, false},
    {"Utf8Overlong4",           {0x15, 0xF0, 0x8F, 0xBF, 0xBF},           kFffd,            "",   4, 7, 0, 0, 1, false},
    {"Utf8Surrogate",           {0x15, 0xED, 0xA0, 0x80},                 kFffd,            "",   3, 7, 0, 0, 1, false},
    {"Utf8FFFE",                {0x15, 0xEF, 0xBF, 0xBE},                 kFffd,            "",   3, 7, 0, 0, 1, false},
    {"Utf8AboveMax",            {0x15, 0xF4, 0x90, 0x80, 0x80},           kFffd,            "",   4, 7, 0, 0, 1, false},
    {"Utf8LeadF5",              {0x15, 0xF5, 0x80, 0x80, 0x80},           kFffd,            "",   4, 7, 0, 0, 1, false},
    {"Utf8StrayContinuation",   {0x15, 'A', 0x80, 'B', 0xF8},             "A" + kFffd + "B" + kFffd,
                                                                                            "",   4, 7, 0, 2, 0, false},
    {"Utf8Truncated",           {0x15, 'A', 0xE2, 0x82},                  "A" + kFffd,      "",   3, 7, 0, 0, 1, false},
    {"Utf8MissingContinuation", {0x15, 0xC3, 'A', 'B'},                   kFffd + "B",      "",   3, 7, 0, 0, 1, false},
    {"Utf8Valid4Byte",          {0x15, 0xF0, 0x9F, 0x98, 0x80},           "\xF0\x9F\x98\x80","",  4, 7, 0, 0, 0, false},
    {"Utf8C0Dropped",           {0x15, 'A', 0x01, '\n', 'B'},             "A\nB",           "",   4, 7, 0, 0, 0, false},
    {"Utf8StopsAtZero",         {0x15, 'A', 0x00, 'B'},                   "A",              "",   3, 7, 0, 0, 0, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Fields, DvbTextCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 600 bytes is the longest field kept whole. 'A' is no selector, so all 600 bytes count as text.
TEST(DvbTextLimits, FieldOf600BytesIsKeptWhole)
{
    DvbTextDecoder decoder;
    DvbString* s = decoder.decode(Bytes(600, 'A'));
    EXPECT_EQ(s->getRawLength(), 600);
    EXPECT_EQ(s->getTextLength(), 600);
    EXPECT_EQ(std::string(s->getText()), std::string(600, 'A'));
}

// One byte over the limit costs two: the field is cut to 599 bytes, not to 600.
TEST(DvbTextLimits, FieldOf601BytesIsCutTo599)
{
    DvbTextDecoder decoder;
    DvbString* s = decoder.decode(Bytes(601, 'A'));
    EXPECT_EQ(s->getRawLength(), 599);
    EXPECT_EQ(std::string(s->getText()), std::string(599, 'A'));
}

// Output is largest when each input byte becomes three. 600 euro signs take 1800 bytes, and the
// terminator makes 1801, so a smaller output buffer would not do.
TEST(DvbTextLimits, WorstCaseOutputFits)
{
    DvbTextDecoder decoder;
    DvbString* s = decoder.decode(Bytes(600, 0xA4));
    uint16_t withTerminator = 0;
    std::string text = s->getTextAndLength(withTerminator);
    EXPECT_EQ(withTerminator, 1801);
    EXPECT_EQ(s->getTextLength(), 600);
    std::string euros;
    for (int i = 0; i < 600; ++i)
        euros += "€";
    EXPECT_EQ(text, euros);

    // 599 stray bytes on the UTF-8 path, each replaced by three bytes.
    Bytes stray(600, 0x80);
    // The first byte becomes the UTF-8 selector, which leaves 599 continuation bytes without a
    // lead. They give 599 * 3 = 1797 bytes of text, or 1798 with the terminator.
    stray[0] = 0x15;
    s = decoder.decode(stray);
    text = s->getTextAndLength(withTerminator);
    EXPECT_EQ(text.size(), 599u * 3);
    EXPECT_EQ(withTerminator, 599 * 3 + 1);
    EXPECT_EQ(s->getIllegalCodeCount(), 599);
}

// The field holds five codes: emphasis on, 'A', emphasis off, the unknown pair 0xC2 'q', and 'B'.
// Only the pair is illegal, so the count must stay 1 in each round; a getter that decoded again
// without resetting it would let it grow.
TEST(DvbTextString, RepeatedGettersGiveTheSameResults)
{
    DvbTextDecoder decoder;
    DvbString* s = decoder.decode(Bytes{0x86, 'A', 0x87, 0xC2, 'q', 'B'});
    for (int round = 0; round < 3; ++round) {
        EXPECT_STREQ(s->getText(), "AB");
        EXPECT_STREQ(s->getEmphasisedText(), "A");
        EXPECT_TRUE(s->hasEmphasis());
        EXPECT_EQ(s->getTextLength(), 5);
        EXPECT_EQ(s->getIllegalCodeCount(), 1);
        uint8_t part = 0;
        EXPECT_EQ(s->getCharacterSet(part), kCharsetTable00);
    }
    // Plain and emphasised texts live side by side.
    const char* plain = s->getText();
    const char* emphasised = s->getEmphasisedText();
    // Checked only after the second getter has run: if both texts shared one buffer, this would
    // read "A".
    EXPECT_STREQ(plain, "AB");
    EXPECT_STREQ(emphasised, "A");
}

// No text getter runs first, so the counters must bring about the decoding themselves. 0xC0 0x80
// is one malformed sequence, and the last 0x80 is a stray byte that counts as illegal instead.
TEST(DvbTextString, CountersAskedFirstDecodeThePlainText)
{
    DvbTextDecoder decoder;
    DvbString* s = decoder.decode(Bytes{0x15, 0xC0, 0x80, 0x80});
    EXPECT_EQ(s->getMalformedUtf8Count(), 1u);
    EXPECT_EQ(s->getIllegalCodeCount(), 1);
    EXPECT_FALSE(s->hasDecodeError());
}

// 0x87 only ends emphasis, so without an earlier 0x86 it starts nothing and the emphasised text
// stays empty.
TEST(DvbTextString, HasEmphasisFalseWithoutEmphasisCode)
{
    DvbTextDecoder decoder;
    EXPECT_FALSE(decoder.decode(Bytes{'A', 0x87, 'B'})->hasEmphasis());
    EXPECT_STREQ(decoder.decode(Bytes{'A', 0x87, 'B'})->getEmphasisedText(), "");
}

TEST(DvbTextString, CloneSurvivesDecoderReuse)
{
    DvbTextDecoder decoder;
    // The clone must be taken before the next decode, which reuses the decoder's string. No getter
    // has run on the source, so the copy has to deliver both texts on its own afterwards.
    std::unique_ptr<DvbString> copy = decoder.decode(Bytes{0x05, 0xDD, 0x86, 'x', 0x87})->clone();
    DvbString* other = decoder.decode(Bytes{'B', 'B', 'C'});
    EXPECT_STREQ(other->getText(), "BBC");
    EXPECT_STREQ(copy->getText(), "İx");
    EXPECT_STREQ(copy->getEmphasisedText(), "x");
    uint8_t part = 0;
    EXPECT_EQ(copy->getCharacterSet(part), kCharsetIso8859);
    EXPECT_EQ(part, 9);
    // The raw length covers the whole field, with the selector 0x05 and both emphasis codes.
    EXPECT_EQ(copy->getRawLength(), 5);
}

TEST(DvbTextString, EqualsComparesTheKeptBytes)
{
    // Two decoders are needed so that x keeps its bytes while the other side of the comparison is
    // decoded.
    DvbTextDecoder a;
    DvbTextDecoder b;
    DvbString* x = a.decode(Bytes{'A', 'B'});
    EXPECT_TRUE(x->equals(*b.decode(Bytes{'A', 'B'})));
    EXPECT_TRUE(x->equals(*x->clone()));
    EXPECT_FALSE(x->equals(*b.decode(Bytes{'A', 'C'})));
    EXPECT_FALSE(x->equals(*b.decode(Bytes{'A'})));
    // Fields that differ only past the kept bytes are equal.
    Bytes longA(700, 'x');
    // Lengths 700 and 650 are both cut to 599, so neither the different sizes nor the 'y' at index
    // 620 takes part in the comparison.
    Bytes longB(650, 'x');
    longB[620] = 'y';
    EXPECT_TRUE(a.decode(longA)->equals(*b.decode(longB)));
}

TEST(DvbTextString, NullFieldIsEmpty)
{
    DvbTextDecoder decoder;
    // A null pointer counts as an empty field whatever length comes with it; the 12 must not lead
    // to a read.
    DvbString* s = decoder.decode(nullptr, 12);
    EXPECT_TRUE(s->isEmpty());
    // Starts at a nonzero value so that the 0 below proves the getter wrote it.
    uint16_t withTerminator = 7;
    EXPECT_STREQ(s->getTextAndLength(withTerminator), "");
    EXPECT_EQ(withTerminator, 0);
}

// Only an empty field reports 0. The reserved selector 0x00 yields no text, yet its terminator is
// counted, giving 1. The emphasised getter counts the same way: "A" gives 2.
TEST(DvbTextString, EmptyTextOfANonEmptyFieldHasLengthOne)
{
    DvbTextDecoder decoder;
    uint16_t withTerminator = 0;
    EXPECT_STREQ(decoder.decode(Bytes{0x00, 'A'})->getTextAndLength(withTerminator), "");
    EXPECT_EQ(withTerminator, 1);
    EXPECT_STREQ(decoder.decode(Bytes{0x86, 'A'})->getEmphasisedTextAndLength(withTerminator), "A");
    EXPECT_EQ(withTerminator, 2);
}

// Every output is valid UTF-8 without C0 controls other than LF, whatever the input.
bool isCleanUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<uint8_t>(s[i]);
        // Sequence length from the lead byte. 0 marks bytes that can't start a sequence:
        // continuation bytes, 0xC0 and 0xC1 (always overlong) and 0xF5 upwards (beyond U+10FFFF).
        size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        // Checking the length here keeps the loop below from reading past the end when the last
        // sequence is cut short.
        if (n == 0 || i + n > s.size())
            return false;
        if (b < 0x20 && b != '\n')
            return false;
        // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For 0xE2 0x82 0xAC the value goes 0x2, 0x82, 0x20AC.
        uint32_t cp = n == 1 ? b : b & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            const auto c = static_cast<uint8_t>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Smallest code point that needs n bytes, indexed by n. It catches overlong forms the lead
        // byte doesn't show: 0xE0 0x80 0xAF gives 0x2F, below 0x800.
        const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // Of the noncharacters only U+FFFE and U+FFFF are refused. U+FFFD passes, since the
        // decoder writes it itself.
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
            return false;
        i += n;
    }
    return true;
}

TEST(DvbTextString, PseudoRandomFieldsGiveCleanUtf8)
{
    DvbTextDecoder decoder;
    // A fixed seed makes every run produce the same fields, so a failing round number is enough to
    // find its input again.
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23 because the low bits of such a generator repeat quickly; the lowest
        // one simply alternates. The unsigned arithmetic wraps by definition.
        return static_cast<uint8_t>(state >> 16);
    };
    for (int round = 0; round < 3000; ++round) {
        // 0 to 39 bytes, so empty fields and cut-off selectors turn up as well.
        Bytes field(next() % 40);
        for (auto& b : field)
            b = next();
        // Even rounds step the first byte through 0x00 to 0x1F: round 2 gives 0x01, round 62 gives
        // 0x1F, round 64 starts again at 0x00. Odd rounds keep a random first byte, which mostly
        // lands outside the selector range.
        if (!field.empty() && round % 2 == 0)
            field[0] = static_cast<uint8_t>(round / 2 % 0x20);  // every selector
        DvbString* s = decoder.decode(field);
        ASSERT_TRUE(isCleanUtf8(s->getText())) << round;
        // Emphasised text is checked separately because it can begin and end in the middle of the
        // field. ASSERT ends the test at the first bad round, and the streamed number names it.
        ASSERT_TRUE(isCleanUtf8(s->getEmphasisedText())) << round;
    }
}

}  // namespace
}  // namespace orv
