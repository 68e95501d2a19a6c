#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orv {

// Counts the entries of an entry loop whose entries are a fixed header carrying a 12-bit
// descriptor loop length (at lengthOffset within the header), followed by that many bytes: SDT
// services, NIT and BAT transport streams. The count when the entries end exactly at the end of
// the loop; -1 when the last one runs past it or leaves bytes too few for a header.
inline int64_t countLengthLedEntries(std::span<const uint8_t> loop, size_t headerSize, size_t lengthOffset)
{
    int64_t count = 0;
    size_t position = 0;
    while (position + headerSize <= loop.size()) {
        size_t length = (size_t{loop[position + lengthOffset]} << 8 | loop[position + lengthOffset + 1]) & 0x0FFFu;
        position += headerSize + length;
        ++count;
    }
    return position == loop.size() ? count : -1;
}

}  // namespace orv
