#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace orv {

// Copies at most maxChars characters of text into a fixed buffer of maxChars + 1
// bytes and terminates it. A null text leaves the buffer empty.
template <std::size_t N>
void copyBounded(char (&buffer)[N], const char* text)
{
    static_assert(N > 0);
    std::size_t n = 0;
    if (text != nullptr) {
        while (n + 1 < N && text[n] != '\0')
            ++n;
        std::memcpy(buffer, text, n);
    }
    buffer[n] = '\0';
}

// The first maxChars characters of text ("" for a null text).
inline std::string boundedString(const char* text, std::size_t maxChars)
{
    if (text == nullptr)
        return {};
    std::size_t n = 0;
    while (n < maxChars && text[n] != '\0')
        ++n;
    return std::string(text, n);
}

// Longest folder name, output path, scan input and progress file name kept.
inline constexpr std::size_t kMaxPathChars = 511;

} // namespace orv
