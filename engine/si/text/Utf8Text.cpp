/*
 * Encodes single code points as UTF-8 and filters raw bytes into well-formed UTF-8 text. The copy
 * loop classifies each lead byte, checks the continuation bytes it announces, then either appends
 * the sequence unchanged or has the encoder write a replacement character and counts the fault.
 * Both functions append, so text already in the output stays.
 */
#include "engine/si/text/Utf8Text.h"

#include <algorithm>

namespace orv {

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((cp >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

Utf8Faults copyValidUtf8(std::span<const uint8_t> in, std::string& out)
{
    Utf8Faults faults;
    const size_t n = in.size();
    // Tests the bound before reading, so a sequence cut off by the end of input counts as
    // malformed and the short-circuited tests below never index past it.
    auto continuation = [&](size_t at) { return at < n && (in[at] & 0xC0) == 0x80; };
    size_t i = 0;
    while (i < n && in[i] != 0) {
        const uint8_t b = in[i];
        if (b < 0x80) {
            if (b >= 0x20 || b == '\n')
                out += static_cast<char>(b);
            ++i;
            continue;
        }
        size_t length;
        bool malformed;
        if (b >= 0xC0 && b <= 0xDF) {
            length = 2;
            // Leads 0xC0 and 0xC1 could only encode values below 0x80, which need one byte: C1 BF
            // would be 0x7F.
            malformed = !continuation(i + 1) || b < 0xC2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            malformed = !continuation(i + 1) || !continuation(i + 2) ||
                        (b == 0xE0 && in[i + 1] < 0xA0) ||                    // overlong
                        (b == 0xED && in[i + 1] >= 0xA0) ||                   // surrogate
                        (b == 0xEF && in[i + 1] == 0xBF && in[i + 2] >= 0xBE);  // U+FFFE, U+FFFF
        } else if (b >= 0xF0 && b <= 0xF7) {
            length = 4;
            // A lead of 0xF5 or more starts at 0x140000, past the last code point.
            malformed = !continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3) ||
                        (b == 0xF0 && in[i + 1] < 0x90) ||  // overlong
                        (b == 0xF4 && in[i + 1] > 0x8F) ||  // above U+10FFFF
                        b >= 0xF5;
        } else {
            ++faults.illegal;
            appendUtf8(out, kReplacementCharacter);
            ++i;
            continue;
        }
        if (malformed) {
            ++faults.malformed;
            appendUtf8(out, kReplacementCharacter);
        } else {
            out.append(reinterpret_cast<const char*>(in.data() + i), length);
        }
        // Advances by the announced length even after a fault: C3 41 gives one U+FFFD and the 0x41
        // is consumed with it.
        i = std::min(n, i + length);
    }
    return faults;
}

}  // namespace orv
