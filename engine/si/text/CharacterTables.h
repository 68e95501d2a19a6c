#pragma once

#include <array>
#include <cstdint>

namespace orv {

// A single-byte character table of DVB text: the characters of the codes 0xA0-0xFF (the codes
// 0x20-0x7E are ASCII in every table, 0x80-0x9F are DVB control codes). Tables are built once per
// process and shared by every decoder; they are read-only afterwards.
class CharacterTable {
public:
    // A code that is defined but gives no character.
    static constexpr char32_t kNoCharacter = 0xFFFF;

    explicit CharacterTable(const std::array<char16_t, 96>& upper, bool withDiacritics)
        : upper_(upper), withDiacritics_(withDiacritics) {}

    // The code is a non-spacing diacritic that stands before its letter (table 00: 0xC0-0xCF).
    bool isDiacriticPrefix(uint8_t code) const { return withDiacritics_ && code >= 0xC0 && code <= 0xCF; }
    // The code point of a code 0xA0-0xFF: 0 for an undefined code (and for codes below 0xA0),
    // kNoCharacter for a code without a character.
    char32_t lookup(uint8_t code) const { return code >= 0xA0 ? upper_[code - 0xA0] : 0; }
    // The code point of a diacritic followed by a letter, or 0 when the pair has none.
    char32_t combine(uint8_t prefix, uint8_t letter) const;

private:
    std::array<char16_t, 96> upper_;
    bool withDiacritics_;
};

// Table 00, the default table (ISO/IEC 6937 with the euro sign at 0xA4).
const CharacterTable& defaultCharacterTable();

// The table of an ISO/IEC 8859 part (1 to 11, 13 to 15), or null for any other part or when the
// system's converter for that part is missing.
const CharacterTable* iso8859Table(unsigned part);

// The two-byte character sets that DVB text selects with 0x12, 0x13 and 0x14.
enum class TwoByteCharset : uint8_t { KsX1001, Gb2312, Big5 };

// A two-byte set: a lead byte 0x80-0xFF followed by a trail byte. Built on first use.
class TwoByteTable {
public:
    // The byte can follow a lead byte in this set.
    bool isTrail(uint8_t byte) const { return trail_[byte]; }
    // The code point of the pair, or 0 when the pair is not a character of the set.
    char32_t lookup(uint8_t lead, uint8_t trail) const
    {
        return lead >= 0x80 ? pairs_[(lead - 0x80u) * 256u + trail] : 0;
    }

private:
    friend struct TwoByteTableBuilder;
    std::array<bool, 256> trail_{};
    std::array<char16_t, 128 * 256> pairs_{};
};

// Null when the system's converter for the set is missing.
const TwoByteTable* twoByteTable(TwoByteCharset charset);

}  // namespace orv
