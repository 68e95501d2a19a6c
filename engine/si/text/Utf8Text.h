#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orv {

// The replacement character written in place of every malformed sequence or stray byte.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends the UTF-8 form of a code point of the basic plane or above (at most U+10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

// What a walk over UTF-8 bytes found.
struct Utf8Faults {
    // Bytes that cannot start a sequence: stray continuation bytes and 0xF8-0xFF.
    uint32_t illegal = 0;
    // Sequences that are cut short, overlong, surrogates, U+FFFE/U+FFFF or above U+10FFFF.
    uint32_t malformed = 0;
};

// Copies UTF-8 bytes up to their first 0 byte into out so that out is valid UTF-8: each malformed
// sequence (stepped over whole: 2, 3 or 4 bytes as its lead announces) and each stray byte becomes
// U+FFFD, and C0 controls other than LF are dropped. Returns what it counted.
Utf8Faults copyValidUtf8(std::span<const uint8_t> in, std::string& out);

}  // namespace orv
