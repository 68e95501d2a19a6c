/*
 * Turns arbitrary bytes into text, comments and names that an XML file may hold. Text is decoded
 * one UTF-8 sequence at a time, and what fails to decode or is not an XML character becomes
 * U+FFFD; comments get that pass first and then have their hyphens separated. Names follow a
 * narrower ASCII rule, read from a table built at compile time. The assign functions replace what
 * their output string held, while the append functions extend it.
 */
#include "engine/reports/tree/TextSanitiser.h"

#include <algorithm>
#include <array>

namespace orv {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Surrogates are refused by the gap before 0xE000; U+FFFE and U+FFFF fall through to the last test
// and fail it.
bool isXmlChar(std::uint32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c <= 0xD7FF) return true;
    if (c < 0xE000) return false;
    if (c <= 0xFFFD) return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

// Decodes one well-formed UTF-8 sequence at text[i]; returns its length, or 0 when the bytes
// there are not one (truncated, overlong, surrogate or out of range).
std::size_t decodeUtf8(std::string_view text, std::size_t i, std::uint32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t b0 = byte(i);
    std::size_t len;
    std::uint32_t min;
    if (b0 < 0x80) { cp = b0; return 1; }
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    else return 0;
    if (text.size() - i < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const std::uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // min rejects overlong forms: C0 80 decodes to 0, below the 0x80 that a two-byte sequence must
    // reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// What a byte may be in a name, looked up once per byte: bit 0 its start, bit 1 any later place.
constexpr std::array<std::uint8_t, 256> kNameBytes = [] {
    std::array<std::uint8_t, 256> kinds{};
    for (std::size_t b = 0; b < kinds.size(); ++b) {
        const bool start = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
        const bool later = start || (b >= '0' && b <= '9') || b == '-' || b == '.';
        // A letter gets 3, a digit 2 and a colon 0, so a digit cannot begin a name.
        kinds[b] = static_cast<std::uint8_t>((start ? 1 : 0) | (later ? 2 : 0));
    }
    return kinds;
}();

bool isNameStart(char c) { return (kNameBytes[static_cast<unsigned char>(c)] & 1) != 0; }

bool isNameChar(char c) { return (kNameBytes[static_cast<unsigned char>(c)] & 2) != 0; }

}  // namespace

void appendPrintableAscii(std::string& out, std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const std::uint8_t b : bytes) {
        // The backslash is escaped as well, as \x5C, so a backslash among the appended characters
        // always begins an escape.
        if (b >= 0x20 && b <= 0x7E && b != '\\') {
            out.push_back(static_cast<char>(b));
        } else {
            out += "\\x";
            out.push_back(kDigits[b >> 4]);
            out.push_back(kDigits[b & 0x0F]);
        }
    }
}

std::string printableAscii(std::span<const std::uint8_t> bytes) {
    std::string out;
    appendPrintableAscii(out, bytes);
    return out;
}

void assignXmlText(std::string& out, std::string_view text) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t cp = 0;
        const std::size_t len = decodeUtf8(text, i, cp);
        if (len == 0 || !isXmlChar(cp)) {
            out += kReplacement;
            // A malformed sequence gives up one byte and decoding resumes at the next: E2 82 41
            // yields two replacements, then "A". A well-formed but forbidden character is replaced
            // whole.
            i += len == 0 ? 1 : len;
            continue;
        }
        out.append(text.substr(i, len));
        i += len;
    }
}

void assignXmlComment(std::string& out, std::string_view text) {
    std::string clean;
    assignXmlText(clean, text);
    out.clear();
    for (const char c : clean) {
        // XML allows no double hyphen inside a comment, so "a--b" becomes "a- -b".
        if (c == '-' && !out.empty() && out.back() == '-') out.push_back(' ');
        out.push_back(c);
    }
    // A final hyphen would run into the closing "-->".
    if (!out.empty() && out.back() == '-') out.push_back(' ');
}

void assignXmlName(std::string& out, std::string_view name) {
    out.clear();
    appendXmlName(out, name);
}

bool isXmlName(std::string_view name) {
    return !name.empty() && isNameStart(name[0]) &&
           std::all_of(name.begin() + 1, name.end(), [](char c) { return isNameChar(c); });
}

void appendXmlName(std::string& out, std::string_view name) {
    // Names the engine makes itself are valid already: appended whole.
    if (isXmlName(name)) {
        out.append(name);
        return;
    }
    const std::size_t start = out.size();
    for (const char c : name) {
        // Bytes are judged one by one, the first by the stricter rule: "9a:b" gives "_a_b". The
        // first place is counted from start, as out may already hold other text.
        out.push_back((out.size() == start ? isNameStart(c) : isNameChar(c)) ? c : '_');
    }
    if (out.size() == start) out.push_back('_');
}

std::size_t utf8CutLength(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t cut = limit;
    // Step back over continuation bytes to the start of the character the limit falls in,
    // unless that character ends exactly at the limit.
    std::size_t start = cut;
    // The text is longer than limit here, so text[start] exists. For "a" followed by E2 82 AC and
    // a limit of 3, start moves from 3 to 1 and only "a" is kept.
    while (start > 0 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80 && cut - start < 3) {
        --start;
    }
    if (start != cut) cut = start;
    return cut;
}

}  // namespace orv
