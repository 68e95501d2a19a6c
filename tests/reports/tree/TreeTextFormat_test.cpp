#include "engine/reports/tree/TreeTextFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reports/tree/TextSanitiser.h"

namespace orv {
namespace {

std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i);
    return v;
}

std::string value(const char* format, ...) {
    TreeTextBuffer buf;
    std::va_list args;
    va_start(args, format);
    std::string s(formatTreeValue(buf, format, args));
    va_end(args);
    return s;
}

TEST(FormatHexArray, ListsBytesAsUpperCaseItems) {
    TreeTextBuffer buf;
    const std::uint8_t bytes[] = {0x47, 0x0A, 0xFF};
    EXPECT_EQ(formatHexArray(buf, bytes, 0, 2), "0x47,0x0A");
    EXPECT_EQ(formatHexArray(buf, bytes, 1, 3), "0x0A,0xFF");
}

TEST(FormatHexArray, StopsAfter204ItemsWithTheFollowingComma) {
    struct Case { std::size_t bytes; std::size_t length; bool endsWithComma; };
    const Case cases[] = {
        {204, 204 * 5 - 1, false},  // fits: last item, no comma
        {205, 204 * 5, true},       // 205th left out, comma after the 204th kept
        {2000, 204 * 5, true},
    };
    for (const Case& c : cases) {
        const auto data = counting(c.bytes);
        TreeTextBuffer buf;
        const std::string_view s = formatHexArray(buf, data.data(), 0, static_cast<int>(c.bytes));
        EXPECT_EQ(s.size(), c.length) << c.bytes;
        EXPECT_EQ(s.back() == ',', c.endsWithComma) << c.bytes;
        EXPECT_EQ(s.substr(s.size() - (c.endsWithComma ? 5 : 4), 4), "0xCB") << c.bytes;  // item 203
        EXPECT_EQ(buf[s.size()], '\0');
    }
}

TEST(FormatHexArray, EmptyForNoDataOrNoRange) {
    TreeTextBuffer buf;
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_EQ(formatHexArray(buf, nullptr, 0, 3), "");
    EXPECT_EQ(formatHexArray(buf, bytes, 2, 2), "");
    EXPECT_EQ(formatHexArray(buf, bytes, 3, 1), "");
    EXPECT_EQ(formatHexArray(buf, bytes, -1, 2), "");  // never reads before the data
}

TEST(FormatHexDump, PrintableBytesKeptOthersAsFullStops) {
    TreeTextBuffer buf;
    const std::uint8_t bytes[] = {0x41, 0x00, 0x7F, 0x7E, 0x20, 0x1F, 0x80};
    EXPECT_EQ(formatHexDump(buf, bytes, 0, 4), "A..~");
    EXPECT_EQ(formatHexDump(buf, bytes, 4, 7), " ..");
    EXPECT_EQ(formatHexDump(buf, nullptr, 0, 4), "");
}

TEST(FormatHexDump, AtMost1022Characters) {
    const std::vector<std::uint8_t> data(2000, 0x41);
    TreeTextBuffer buf;
    EXPECT_EQ(formatHexDump(buf, data.data(), 0, 2000).size(), 1022u);
}

TEST(FormatTreeValue, CutAt1020CharactersNeverInsideACharacter) {
    const std::string longText(1500, 'x');
    EXPECT_EQ(value("%s", longText.c_str()), longText.substr(0, 1020));
    // A two-byte character straddling the limit goes whole.
    const std::string straddling = std::string(1019, 'x') + "\xC3\xA9" + "yy";
    EXPECT_EQ(value("%s", straddling.c_str()), std::string(1019, 'x'));
    EXPECT_EQ(value("0x%04X (%d)", 0x1004, 7), "0x1004 (7)");
    EXPECT_EQ(value(nullptr), "");
}

TEST(TextSanitiser, PrintableAsciiEscapesEverythingElse) {
    const std::uint8_t code[] = {'e', 'n', 0x00, '\\', 0xE9};
    EXPECT_EQ(printableAscii(code), "en\\x00\\x5C\\xE9");
}

TEST(TextSanitiser, XmlTextKeepsValidUtf8AndReplacesTheRest) {
    std::string out;
    const std::string good = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xBA\t\n";
    assignXmlText(out, good);
    EXPECT_EQ(out, good);
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case { std::string in; std::string out; };
    const Case cases[] = {
        {std::string("a\x01" "b", 3), "a" + fffd + "b"},          // control character
        {"\xC3", fffd},                                         // truncated sequence
        {"\xC0\xAF", fffd + fffd},                             // overlong
        {"\xED\xA0\x80", fffd + fffd + fffd},                  // surrogate
        {"\xEF\xBF\xBE", fffd},                                 // U+FFFE is not an XML character
        {"\xFF", fffd},
    };
    for (const Case& c : cases) {
        assignXmlText(out, c.in);
        EXPECT_EQ(out, c.out);
    }
}

TEST(TextSanitiser, CommentsNeverHoldDoubleDashNorEndInDash) {
    std::string out;
    assignXmlComment(out, "a--b---c-");
    EXPECT_EQ(out, "a- -b- - -c- ");
    assignXmlComment(out, "Report generated Orvane build 4");
    EXPECT_EQ(out, "Report generated Orvane build 4");
}

TEST(TextSanitiser, NamesBecomeXmlNames) {
    std::string out;
    assignXmlName(out, "TotalBytes");
    EXPECT_EQ(out, "TotalBytes");
    assignXmlName(out, "1a b<");
    EXPECT_EQ(out, "_a_b_");
    assignXmlName(out, "");
    EXPECT_EQ(out, "_");
}

}  // namespace
}  // namespace orv
