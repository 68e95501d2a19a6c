#include "engine/handlers/teletext/EbuBitCodec.h"

#include <array>

namespace orv::ebu {

namespace {

// The Hamming 8/4 code bytes of the values 0 to 15, in data field (bit-reversed) order.
constexpr std::array<uint8_t, 16> kHamming84 = {0xA8, 0x40, 0x92, 0x7A, 0x26, 0xCE, 0x1C, 0xF4,
                                                0x0B, 0xE3, 0x31, 0xD9, 0x85, 0x6D, 0xBF, 0x57};
constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> makeHammingTable()
{
    std::array<uint8_t, 256> table{};
    table.fill(kInvalid);
    for (uint8_t value = 0; value < kHamming84.size(); ++value)
        table[kHamming84[value]] = value;
    return table;
}

constexpr std::array<uint8_t, 256> makeReverseTable()
{
    std::array<uint8_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        uint8_t r = 0;
        for (unsigned i = 0; i < 8; ++i)
            r = uint8_t(r | (((b >> i) & 1) << (7 - i)));
        table[b] = r;
    }
    return table;
}

constexpr std::array<uint8_t, 256> kHammingValue = makeHammingTable();
constexpr std::array<uint8_t, 256> kReversed = makeReverseTable();

}  // namespace

uint8_t reverseBits(uint8_t byte)
{
    return kReversed[byte];
}

void reverseAndStripParity(std::span<const uint8_t> in, uint8_t* out)
{
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = uint8_t(kReversed[in[i]] & 0x7F);
}

int decodeHamming84(uint8_t byte, uint8_t& value)
{
    const uint8_t v = kHammingValue[byte];
    if (v == kInvalid)
        return -1;
    value = v;
    return 0;
}

int decodeHamming84Bytes(std::span<const uint8_t> in, uint32_t& value)
{
    int result = 0;
    value = 0;
    for (size_t i = 0; i < in.size() && i < 8; ++i) {
        uint8_t nibble = 0;
        if (decodeHamming84(in[i], nibble) != 0)
            result = -1;
        value |= uint32_t(nibble) << (4 * i);
    }
    return result;
}

uint32_t decodeHamming2418(std::span<const uint8_t, 3> in)
{
    // Bits 1 to 24 as transmitted: bit n of the triplet is bit n - 1 of this value.
    const uint32_t t = uint32_t(kReversed[in[0]]) | uint32_t(kReversed[in[1]]) << 8 | uint32_t(kReversed[in[2]]) << 16;
    // D1 is bit 3; D2-D4 bits 5-7; D5-D11 bits 9-15; D12-D18 bits 17-23 (P1, P2, P3, P4, P5, P6
    // at bits 1, 2, 4, 8, 16 and 24).
    return ((t >> 2) & 0x1) | ((t >> 3) & 0xE) | ((t >> 4) & 0x7F0) | ((t >> 5) & 0x3F800);
}

}  // namespace orv::ebu
