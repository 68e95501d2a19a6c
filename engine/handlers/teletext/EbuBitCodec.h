#pragma once

// The decoding steps of ETS 300 706 (teletext) applied to the bytes of an EBU teletext data field
// as EN 300 472 carries them: each byte bit-reversed, its most significant bit the first bit
// transmitted. No error correction: a Hamming 8/4 byte must be one of the 16 code bytes, the
// Hamming 24/18 check bits and the odd parity of displayable bytes are not examined.

#include <cstddef>
#include <cstdint>
#include <span>

namespace orv::ebu {

// The byte with its bit order reversed.
uint8_t reverseBits(uint8_t byte);

// Each byte bit-reversed, then bit 7 (the parity bit) cleared; out holds in.size() bytes.
void reverseAndStripParity(std::span<const uint8_t> in, uint8_t* out);

// The 4-bit value of a Hamming 8/4 code byte as it stands in the data field; -1 (value untouched)
// for any other byte.
int decodeHamming84(uint8_t byte, uint8_t& value);

// Byte i gives bits 4i to 4i+3 of value (at most 8 bytes); -1 when any byte is invalid (its nibble
// is then 0, the others are decoded).
int decodeHamming84Bytes(std::span<const uint8_t> in, uint32_t& value);

// The 18 data bits D1 to D18 of a Hamming 24/18 triplet in bits 0 to 17 (in holds 3 bytes).
uint32_t decodeHamming2418(std::span<const uint8_t, 3> in);

}  // namespace orv::ebu
