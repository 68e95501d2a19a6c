/*
 * Pins down how values become text before they enter a tree document: hex lists, hex dumps,
 * printf-style values and the cleaning of text for XML. The formatters write into a buffer
 * supplied by the caller and return a view of it, so the result lives no longer than that buffer.
 * Formatted values are compared with vsnprintf over fixed and pseudo-random arguments, and then
 * with its text cut at 1020 characters. The sanitiser tests cover what is replaced in texts,
 * comments and names.
 */
#include "engine/reports/tree/TreeTextFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/reports/tree/TextSanitiser.h"

namespace orv {
namespace {

// Byte i holds i modulo 256, so an item's value tells its position: the 204th item, at index 203,
// reads 0xCB.
std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i);
    return v;
}

// Copies the view into a string before returning, because buf ends with this function.
std::string value(const char* format, ...) {
    TreeTextBuffer buf;
    std::va_list args;
    va_start(args, format);
    std::string s(formatTreeValue(buf, format, args));
    va_end(args);
    return s;
}

// The range includes its first index and excludes its last: 1 to 3 gives the bytes at 1 and 2.
TEST(FormatHexArray, ListsBytesAsUpperCaseItems) {
    TreeTextBuffer buf;
    const std::uint8_t bytes[] = {0x47, 0x0A, 0xFF};
    EXPECT_EQ(formatHexArray(buf, bytes, 0, 2), "0x47,0x0A");
    EXPECT_EQ(formatHexArray(buf, bytes, 1, 3), "0x0A,0xFF");
}

// An item takes four characters and its comma one, so 204 items with 203 commas make 1019. With
// more data the comma after the last item stays, giving 1020.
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
        // The buffer is terminated right behind the view, so it can also be read as a C string.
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

// 0x20 to 0x7E count as printable. The bytes just outside, 0x1F and 0x7F, come out as full stops,
// and so does 0x80.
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
    // The character's first byte would be number 1020 and its second number 1021, so the cut moves
    // back to 1019.
    EXPECT_EQ(value("%s", straddling.c_str()), std::string(1019, 'x'));
    EXPECT_EQ(value("0x%04X (%d)", 0x1004, 7), "0x1004 (7)");
    EXPECT_EQ(value(nullptr), "");
}

// The reference result. It is built from the returned length, so a null written by %c stays in the
// text. That length must stay below the buffer's 4096; the longest text asked for here has 1500
// characters.
std::string printed(const char* format, ...) {
    char buf[4096];
    std::va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return n <= 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

// Values are formatted without the printf machinery where the format allows; every format the
// documents use, and those it leaves to vsnprintf, give vsnprintf's text.
TEST(FormatTreeValue, SameTextAsVsnprintfForSeededValues) {
    const char* const intFormats[] = {"%d", "%i", "%02d", "%04d", "%5d", "%010d", "(%d)", "%d bps (%d)",
                                      "%+d", "%-4d|", "% d", "%.3d", "%hd", "%c%c", "%%%d%%", "%5%"};
    const char* const unsignedFormats[] = {"%u", "%02u", "%03u", "%04u", "%x", "%02x", "%X", "0x%02X",
                                           "0x%04X", "0x%06X", "0x%08X", "%12X", "%#x", "%o", "%6x|"};
    // The seed must not be zero, since the shifts and exclusive ors below would then yield zero
    // for ever.
    std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    // The two lowest bits choose the case and other bits supply the value, so the choice does not
    // show in the number. The first case gives -8 to 7.
    const auto randomInt = [&next] {
        const std::uint64_t r = next();
        switch (r % 4) {  // small values, bytes, the edges and anything
            case 0: return static_cast<int>(r >> 60) - 8;
            case 1: return static_cast<int>((r >> 8) & 0xFF);
            case 2: return (r & 0x100) != 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
            default: return static_cast<int>(r >> 32);
        }
    };
    for (int round = 0; round < 2000; ++round) {
        for (const char* format : intFormats) {
            // Both arguments go to every format. Those with a single conversion ignore the second,
            // as printf allows.
            const int a = randomInt();
            const int b = randomInt() & 0x7F;  // a printable %c
            const int c = b < 0x20 ? 0x41 : b;
            EXPECT_EQ(value(format, a, c), printed(format, a, c)) << format << " " << a;
        }
        for (const char* format : unsignedFormats) {
            const unsigned a = static_cast<unsigned>(randomInt());
            EXPECT_EQ(value(format, a), printed(format, a)) << format << " " << a;
        }
        // A random shift of 0 to 63 varies the magnitude; without it nearly all values would have
        // 19 or 20 digits.
        const std::uint64_t w = next() >> (next() % 64);
        const bool negative = (next() & 1) != 0;
        // Halving w first makes it fit a long long, so the negation cannot overflow. It also means
        // the smallest long long never comes up, which is why it is tested separately after the
        // loop.
        const long long s = negative ? -static_cast<long long>(w >> 1) : static_cast<long long>(w >> 1);
        EXPECT_EQ(value("%ld", static_cast<long>(s)), printed("%ld", static_cast<long>(s)));
        EXPECT_EQ(value("%lld", s), printed("%lld", s));
        EXPECT_EQ(value("%020lld", s), printed("%020lld", s));
        EXPECT_EQ(value("%llu", static_cast<unsigned long long>(w)), printed("%llu", static_cast<unsigned long long>(w)));
        EXPECT_EQ(value("%lu", static_cast<unsigned long>(w)), printed("%lu", static_cast<unsigned long>(w)));
        EXPECT_EQ(value("%llX", static_cast<unsigned long long>(w)), printed("%llX", static_cast<unsigned long long>(w)));
        EXPECT_EQ(value("%llu (+%lldms)", static_cast<unsigned long long>(w), s),
                  printed("%llu (+%lldms)", static_cast<unsigned long long>(w), s));
    }
    EXPECT_EQ(value("%lld", std::numeric_limits<long long>::min()), printed("%lld", std::numeric_limits<long long>::min()));
    EXPECT_EQ(value("%llu", std::numeric_limits<unsigned long long>::max()),
              printed("%llu", std::numeric_limits<unsigned long long>::max()));

    struct Text { const char* format; const char* arg; };
    const Text texts[] = {
        {"%s", ""}, {"%s", "Not defined"}, {"%s (%d)", "CRC"}, {"%8s|", "ab"}, {"%2s|", "abcdef"},
        {"%-8s|", "ab"}, {"%.2s", "abcdef"}, {"%s", "caf\xC3\xA9"}, {"no conversion", "x"},
        {"%s%%", "100"}, {"%05s", "ab"}, {"%.0s|", "abc"}, {"%.3s|", "ab"}, {"%6.2s|", "abcdef"}, {"%.9s", ""},
    };
    for (const Text& t : texts)
        EXPECT_EQ(value(t.format, t.arg, 1), printed(t.format, t.arg, 1)) << t.format;
    // "%.*s": a text of known length, cut by the precision, or whole for a negative one.
    const char* const counted = "0123456789";
    // A negative precision counts as none given, so the whole text appears; 11 and 1500 exceed its
    // ten characters and must not read past its end.
    for (const int precision : {-5, -1, 0, 1, 9, 10, 11, 1500}) {
        for (const char* format : {"%.*s", "<%.*s>", "%12.*s|", "%.*s (%d)"}) {
            EXPECT_EQ(value(format, precision, counted, 7), printed(format, precision, counted, 7))
                << format << " " << precision;
        }
    }
    const std::string partText = std::string(2000, 'p') + "tail";
    EXPECT_EQ(value("%.*s", 1030, partText.c_str()), printed("%.*s", 1030, partText.c_str()).substr(0, 1020));
    // 1019 characters and the exclamation mark make exactly 1020, so nothing is cut and the
    // reference needs no substr.
    EXPECT_EQ(value("%.*s!", 1019, partText.c_str()), printed("%.*s!", 1019, partText.c_str()));
    EXPECT_EQ(value("%.*d", 3, 5), printed("%.*d", 3, 5));

    // Widths and texts around the 1020-character limit: the cut stays vsnprintf's, then the limit.
    for (const int width : {1, 1018, 1019, 1020, 1021, 1023, 1024, 1500}) {
        // Zero padding goes between the sign and the digits, so past the limit the cut removes the
        // digits: at width 1500 a minus sign and 1019 zeros remain.
        std::string format = "%0" + std::to_string(width) + "d";
        EXPECT_EQ(value(format.c_str(), -42), printed(format.c_str(), -42).substr(0, 1020)) << width;
        format = "%" + std::to_string(width) + "s";
        EXPECT_EQ(value(format.c_str(), "z"), printed(format.c_str(), "z").substr(0, 1020)) << width;
    }
    // At 1019 the character after the text still fits, at 1020 it is lost, and at 1021 the text
    // itself is cut.
    for (const std::size_t length : {1019u, 1020u, 1021u}) {
        const std::string text(length, 'x');
        EXPECT_EQ(value("%s7", text.c_str()), printed("%s7", text.c_str()).substr(0, 1020)) << length;
        EXPECT_EQ(value("%s%d", text.c_str(), 5), printed("%s%d", text.c_str(), 5).substr(0, 1020)) << length;
    }
}

TEST(TextSanitiser, PrintableAsciiEscapesEverythingElse) {
    // The zero sits in the middle and no terminator follows, so the length must come from the
    // array. The backslash is escaped too, which keeps it distinct from the start of an escape.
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
    // The number of replacements depends on the fault: a malformed overlong or surrogate sequence
    // gives one per byte, while U+FFFE, correctly encoded but not allowed, gives one for its three
    // bytes. In the first input the literal is split so that b is not read as another hex digit.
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

// XML forbids two dashes in a row inside a comment and a dash just before its end. A space goes
// after each dash that is followed by another dash or by the end, so three dashes gain two spaces
// between them.
TEST(TextSanitiser, CommentsNeverHoldDoubleDashNorEndInDash) {
    std::string out;
    assignXmlComment(out, "a--b---c-");
    EXPECT_EQ(out, "a- -b- - -c- ");
    assignXmlComment(out, "Report generated Orvane build 4");
    EXPECT_EQ(out, "Report generated Orvane build 4");
}

// Each unfit character becomes one underscore, and a leading digit is replaced, not prefixed: five
// characters in, five out. An empty name becomes a single underscore, since an XML name needs at
// least one character.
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
