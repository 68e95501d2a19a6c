/*
 * Decodes a bit stream in which each character selects the code tree for the one after it,
 * appending the result to the caller's string. Running out of bits or table ends the work early
 * and keeps what was already written.
 */
#include "engine/si/text/CompressedText.h"

#include "engine/core/runtime/BitReader.h"

namespace orv {

namespace {

constexpr uint8_t kEndOfText = 0;
constexpr uint8_t kEscape = 27;
constexpr size_t kTreeCount = 128;

}  // namespace

void expandCompressedText(std::span<const uint8_t> table, std::span<const uint8_t> bits, size_t maxOutput,
                          std::string& out)
{
    // With all 256 offset bytes present, the reads at previous * 2 need no further check.
    if (table.size() < kTreeCount * 2)
        return;
    BitReader reader(bits);
    const size_t start = out.size();
    auto full = [&] { return out.size() - start >= maxOutput; };
    uint8_t previous = 0;
    while (!full()) {
        // Walk the tree of the previous character down to a leaf.
        const size_t tree = (size_t(table[previous * 2]) << 8) | table[previous * 2 + 1];
        size_t pair = tree;
        int character = -1;
        while (character < 0) {
            // Each step uses up a bit, so even a tree that loops back on itself ends here.
            if (reader.atEnd() || pair + 1 >= table.size())
                return;
            const uint8_t next = table[pair + reader.readBits(1)];
            if (next & 0x80)
                character = next & 0x7F;
            else
                pair = tree + size_t(next) * 2;
        }
        // Raw bytes after an escape, until one below 0x80 stands for the character.
        while (character == kEscape) {
            // Fewer than eight bits cannot form a raw byte and are dropped.
            if (reader.bitsLeft() < 8)
                return;
            const uint8_t raw = static_cast<uint8_t>(reader.readBits(8));
            if (raw < 0x80) {
                character = raw;
            } else {
                out += static_cast<char>(raw);
                if (full())
                    return;
            }
        }
        if (character == kEndOfText)
            return;
        if (character >= 0x20)
            out += static_cast<char>(character);
        // Stays within 0-127, since leaves are masked to seven bits and raw bytes at or above 0x80
        // never become the character. Controls that gave no output still select the next tree.
        previous = static_cast<uint8_t>(character);
    }
}

}  // namespace orv
