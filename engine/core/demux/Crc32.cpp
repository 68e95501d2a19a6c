#include "engine/core/demux/Crc32.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORV_CRC32_FOLDING 1
#endif

namespace orv {
namespace {

constexpr uint32_t kPoly = 0x04C11DB7u;

// Slice-by-8 tables for the non-reflected polynomial: table[0] is the classic byte table, table[k]
// advances a byte that sits k positions further from the end of the current 8-byte block.
struct Crc32Tables {
    std::array<std::array<uint32_t, 256>, 8> t{};

    constexpr Crc32Tables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int b = 0; b < 8; ++b)
                c = (c & 0x80000000u) ? (c << 1) ^ kPoly : (c << 1);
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

uint32_t crc32Tables(const uint8_t* data, size_t size, uint32_t crc)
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

#ifdef ORV_CRC32_FOLDING

// x^n mod P, as the 32 low coefficients (P has degree 32).
constexpr uint64_t xPowerModP(unsigned n)
{
    uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r & (uint64_t{1} << 32))
            r ^= (uint64_t{1} << 32) | kPoly;
    }
    return r;
}

// Folding by carry-less multiplication. The message is read as one polynomial, first bit highest;
// a 128-bit register holds 16 bytes of it (byte-reversed, so its first bit is bit 127), and
// X * x^k is congruent to (high half of X) * (x^(k+64) mod P) + (low half) * (x^k mod P), each
// product under 96 bits. Four registers fold 64 bytes a step, then fold into one; the CRC of its
// 16 bytes (a register congruent to the message, times x^32, mod P) and of the tail come from the
// tables. An initial value enters as the first 32 bits of the message flipped by it.
#define ORV_FOLDING_TARGET __attribute__((target("pclmul,ssse3")))

// 16 bytes of the message, first byte highest.
ORV_FOLDING_TARGET inline __m128i loadReversed(const uint8_t* p)
{
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// High half times the first constant (qword 1), low half times the second (qword 0).
ORV_FOLDING_TARGET inline __m128i fold(__m128i x, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00));
}

ORV_FOLDING_TARGET uint32_t crc32Folding(const uint8_t* data, size_t size, uint32_t crc)
{
    const auto load = loadReversed;
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i by512 = _mm_set_epi64x(static_cast<int64_t>(xPowerModP(512 + 64)), static_cast<int64_t>(xPowerModP(512)));
    const __m128i by128 = _mm_set_epi64x(static_cast<int64_t>(xPowerModP(128 + 64)), static_cast<int64_t>(xPowerModP(128)));

    __m128i x0 = _mm_xor_si128(load(data), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
    __m128i x1 = load(data + 16);
    __m128i x2 = load(data + 32);
    __m128i x3 = load(data + 48);
    data += 64;
    size -= 64;
    while (size >= 64) {
        x0 = _mm_xor_si128(fold(x0, by512), load(data));
        x1 = _mm_xor_si128(fold(x1, by512), load(data + 16));
        x2 = _mm_xor_si128(fold(x2, by512), load(data + 32));
        x3 = _mm_xor_si128(fold(x3, by512), load(data + 48));
        data += 64;
        size -= 64;
    }
    __m128i x = _mm_xor_si128(fold(x0, by128), x1);
    x = _mm_xor_si128(fold(x, by128), x2);
    x = _mm_xor_si128(fold(x, by128), x3);
    while (size >= 16) {
        x = _mm_xor_si128(fold(x, by128), load(data));
        data += 16;
        size -= 16;
    }
    alignas(16) uint8_t bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(x, reverse));
    return crc32Tables(data, size, crc32Tables(bytes, sizeof bytes, 0));
}

// Set while static objects are made, maybe before the compiler's own processor probe has run.
const bool kHasFolding = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
}();

#endif

} // namespace

uint32_t crc32Mpeg2(const uint8_t* data, size_t size, uint32_t crc)
{
#ifdef ORV_CRC32_FOLDING
    // Below a few blocks the tables are as fast.
    if (size >= 128 && kHasFolding)
        return crc32Folding(data, size, crc);
#endif
    return crc32Tables(data, size, crc);
}

} // namespace orv
