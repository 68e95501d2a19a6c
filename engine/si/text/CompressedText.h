#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orv {

// Expands Huffman-compressed DVB text (selector 0x1F) with one code table.
//
// The table starts with 128 big-endian 16-bit byte offsets, one per previous character (0-127);
// each leads to a tree of byte pairs. Bits are read most significant first: a 0 bit takes the
// first byte of the current pair, a 1 bit the second. A byte with the top bit clear moves to pair
// number `byte` of the same tree (byte offset tree + 2 * byte); a byte with the top bit set is a
// leaf whose low seven bits are the character. The previous character starts at 0. Character 0
// ends the text; character 27 (escape) switches to raw 8-bit bytes at the current bit position,
// each byte 0x80 or above copied as is, until a byte below 0x80, which is then taken as the
// character; characters 0x20-0x7F are output; the tree of each character decodes the next.
//
// Stops at the end of the bits, at a table offset that lies outside the table, or when the output
// holds maxOutput bytes. Appends the raw output (not yet checked as UTF-8) to out.
void expandCompressedText(std::span<const uint8_t> table, std::span<const uint8_t> bits, size_t maxOutput,
                          std::string& out);

}  // namespace orv
