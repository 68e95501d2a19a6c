#pragma once

#include <cstdint>
#include <span>

namespace orv {

// One row of a name table: an inclusive range of codes (first == last for a single code)
// and the text shown for them. Texts are UTF-8 string literals.
struct NameRow {
    std::uint32_t first;
    std::uint32_t last;
    const char* text;
};

constexpr NameRow nameRow(std::uint32_t code, const char* text) { return {code, code, text}; }

constexpr NameRow nameRange(std::uint32_t first, std::uint32_t last, const char* text)
{
    return {first, last, text};
}

// Four ASCII characters read as a big-endian 32-bit value, first character in the most
// significant byte: the way registration format identifiers and several private data
// specifiers are allocated ("AC-3", "FSAT").
constexpr std::uint32_t fourCharCode(const char (&chars)[5])
{
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(chars[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(chars[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(chars[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(chars[3]));
}

// An ordered list of rows and the text for every code that no row holds.
struct NameTable {
    std::span<const NameRow> rows;
    const char* fallback;
};

// The text of the first row that holds the code, else the fallback. Rows are searched in
// order, so a single code listed ahead of a range that contains it wins over the range.
constexpr const char* lookupName(const NameTable& table, std::uint32_t code)
{
    for (const NameRow& row : table.rows) {
        if (code >= row.first && code <= row.last) {
            return row.text;
        }
    }
    return table.fallback;
}

} // namespace orv
