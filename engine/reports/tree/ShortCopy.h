#pragma once
// Copies a few bytes in place without a library call: the text writers append many short pieces
// (names, tags, values), for which calling memcpy costs more than the copy. Two overlapping
// loads of a fixed size cover every length up to 64; nothing outside [src, src + n) is read and
// nothing outside [dst, dst + n) is written. src and dst must not overlap.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orv {

namespace shortcopy {

template <std::size_t Size>
inline void pair(char* dst, const char* src, std::size_t n)
{
    char head[Size];
    char tail[Size];
    std::memcpy(head, src, Size);
    std::memcpy(tail, src + n - Size, Size);
    std::memcpy(dst, head, Size);
    std::memcpy(dst + n - Size, tail, Size);
}

}  // namespace shortcopy

inline void copyShort(char* dst, const char* src, std::size_t n)
{
    if (n > 64) {
        std::memcpy(dst, src, n);
    } else if (n >= 32) {
        shortcopy::pair<32>(dst, src, n);
    } else if (n >= 16) {
        shortcopy::pair<16>(dst, src, n);
    } else if (n >= 8) {
        shortcopy::pair<8>(dst, src, n);
    } else if (n >= 4) {
        shortcopy::pair<4>(dst, src, n);
    } else if (n >= 2) {
        shortcopy::pair<2>(dst, src, n);
    } else if (n == 1) {
        *dst = *src;
    }
}

}  // namespace orv
