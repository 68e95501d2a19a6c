#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace orv {

// Where a UTF-8 text of which n bytes fit is cut: n, moved back to the start of a character when
// byte n continues one (a name must not end in half a character). A text that is no UTF-8 there
// (more than three continuation bytes in a row) is cut at n.
inline std::size_t utf8CutPoint(const char* text, std::size_t n)
{
    auto continues = [text](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    std::size_t cut = n;
    for (int back = 0; back < 3 && cut > 0 && continues(cut); ++back)
        --cut;
    return continues(cut) ? n : cut;
}

// Copies at most N - 1 bytes of text into a fixed buffer of N bytes and terminates it, never
// ending inside a UTF-8 character. A null text leaves the buffer empty.
template <std::size_t N>
void copyBounded(char (&buffer)[N], const char* text)
{
    static_assert(N > 0);
    std::size_t n = 0;
    if (text != nullptr) {
        while (n + 1 < N && text[n] != '\0')
            ++n;
        if (text[n] != '\0')
            n = utf8CutPoint(text, n);
        std::memcpy(buffer, text, n);
    }
    buffer[n] = '\0';
}

// The first maxChars bytes of text ("" for a null text), never ending inside a UTF-8 character.
inline std::string boundedString(const char* text, std::size_t maxChars)
{
    if (text == nullptr)
        return {};
    std::size_t n = 0;
    while (n < maxChars && text[n] != '\0')
        ++n;
    if (text[n] != '\0')
        n = utf8CutPoint(text, n);
    return std::string(text, n);
}

// Longest folder name, output path, scan input and progress file name kept.
inline constexpr std::size_t kMaxPathChars = 511;

} // namespace orv
