#include "engine/core/demux/Crc32.h"

#include <array>

namespace orv {
namespace {

// Slice-by-8 tables for the non-reflected polynomial: table[0] is the classic byte table, table[k]
// advances a byte that sits k positions further from the end of the current 8-byte block.
struct Crc32Tables {
    std::array<std::array<uint32_t, 256>, 8> t{};

    constexpr Crc32Tables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int b = 0; b < 8; ++b)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    }
};

constexpr Crc32Tables kTables{};

inline uint32_t loadBigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace

uint32_t crc32Mpeg2(const uint8_t* data, size_t size, uint32_t crc)
{
    const auto& t = kTables.t;
    while (size >= 8) {
        const uint32_t hi = loadBigEndian32(data) ^ crc;
        const uint32_t lo = loadBigEndian32(data + 4);
        crc = t[7][hi >> 24] ^ t[6][(hi >> 16) & 0xFF] ^ t[5][(hi >> 8) & 0xFF] ^ t[4][hi & 0xFF]
            ^ t[3][lo >> 24] ^ t[2][(lo >> 16) & 0xFF] ^ t[1][(lo >> 8) & 0xFF] ^ t[0][lo & 0xFF];
        data += 8;
        size -= 8;
    }
    while (size-- > 0)
        crc = (crc << 8) ^ t[0][(crc >> 24) ^ *data++];
    return crc;
}

} // namespace orv
