#pragma once

#include <array>
#include <cstdint>

// The default character table of DVB text (EN 300 468 figure A.1): ISO/IEC 6937 with the euro
// sign at 0xA4. Codes 0x20-0x7E are ASCII and need no table.

namespace orv::text_tables {

// A code that is defined but gives no character (0xFF, the soft hyphen).
inline constexpr char16_t kNoCharacter = 0xFFFF;

// Unicode code points of the codes 0xA0-0xFF, index code - 0xA0. 0 marks an undefined code; the
// non-spacing diacritics 0xC0-0xCF only stand before a letter (see kTable00Pairs).
inline constexpr std::array<char16_t, 96> kTable00Upper = {
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AC, 0x00A5, 0x0000, 0x00A7,  // 0xA0-0xA7
    0x00A4, 0x2018, 0x201C, 0x00AB, 0x2190, 0x2191, 0x2192, 0x2193,  // 0xA8-0xAF
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00D7, 0x00B5, 0x00B6, 0x00B7,  // 0xB0-0xB7
    0x00F7, 0x2019, 0x201D, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // 0xB8-0xBF
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 0xC0-0xC7
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 0xC8-0xCF
    0x2015, 0x00B9, 0x00AE, 0x00A9, 0x2122, 0x266A, 0x00AC, 0x00A6,  // 0xD0-0xD7
    0x0000, 0x0000, 0x0000, 0x0000, 0x215B, 0x215C, 0x215D, 0x215E,  // 0xD8-0xDF
    0x2126, 0x00C6, 0x0110, 0x00AA, 0x0126, 0x0000, 0x0132, 0x013F,  // 0xE0-0xE7
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00DE, 0x0166, 0x014A, 0x0149,  // 0xE8-0xEF
    0x0138, 0x00E6, 0x0111, 0x00F0, 0x0127, 0x0131, 0x0133, 0x0140,  // 0xF0-0xF7
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x0167, 0x014B, kNoCharacter,  // 0xF8-0xFF
};

// One non-spacing diacritic (0xC1-0xCF) followed by a base letter.
struct DiacriticPair {
    uint8_t prefix;
    uint8_t letter;
    char16_t codePoint;
};

// The precomposed Latin letters of ISO/IEC 6937, and for each diacritic followed by a space the
// combining mark itself. Sorted by (prefix, letter); a pair not listed has no character.
inline constexpr std::array<DiacriticPair, 168> kTable00Pairs = {{
    // 0xC1 grave
    {0xC1, ' ', 0x0300},  // combining grave accent
    {0xC1, 'A', 0x00C0},  // latin capital letter a with grave
    {0xC1, 'E', 0x00C8},  // latin capital letter e with grave
    {0xC1, 'I', 0x00CC},  // latin capital letter i with grave
    {0xC1, 'O', 0x00D2},  // latin capital letter o with grave
    {0xC1, 'U', 0x00D9},  // latin capital letter u with grave
    {0xC1, 'a', 0x00E0},  // latin small letter a with grave
    {0xC1, 'e', 0x00E8},  // latin small letter e with grave
    {0xC1, 'i', 0x00EC},  // latin small letter i with grave
    {0xC1, 'o', 0x00F2},  // latin small letter o with grave
    {0xC1, 'u', 0x00F9},  // latin small letter u with grave
    // 0xC2 acute
    {0xC2, ' ', 0x0301},  // combining acute accent
    {0xC2, 'A', 0x00C1},  // latin capital letter a with acute
    {0xC2, 'C', 0x0106},  // latin capital letter c with acute
    {0xC2, 'E', 0x00C9},  // latin capital letter e with acute
    {0xC2, 'I', 0x00CD},  // latin capital letter i with acute
    {0xC2, 'L', 0x0139},  // latin capital letter l with acute
    {0xC2, 'N', 0x0143},  // latin capital letter n with acute
    {0xC2, 'O', 0x00D3},  // latin capital letter o with acute
    {0xC2, 'R', 0x0154},  // latin capital letter r with acute
    {0xC2, 'S', 0x015A},  // latin capital letter s with acute
    {0xC2, 'U', 0x00DA},  // latin capital letter u with acute
    {0xC2, 'Y', 0x00DD},  // latin capital letter y with acute
    {0xC2, 'Z', 0x0179},  // latin capital letter z with acute
    {0xC2, 'a', 0x00E1},  // latin small letter a with acute
    {0xC2, 'c', 0x0107},  // latin small letter c with acute
    {0xC2, 'e', 0x00E9},  // latin small letter e with acute
    {0xC2, 'i', 0x00ED},  // latin small letter i with acute
    {0xC2, 'l', 0x013A},  // latin small letter l with acute
    {0xC2, 'n', 0x0144},  // latin small letter n with acute
    {0xC2, 'o', 0x00F3},  // latin small letter o with acute
    {0xC2, 'r', 0x0155},  // latin small letter r with acute
    {0xC2, 's', 0x015B},  // latin small letter s with acute
    {0xC2, 'u', 0x00FA},  // latin small letter u with acute
    {0xC2, 'y', 0x00FD},  // latin small letter y with acute
    {0xC2, 'z', 0x017A},  // latin small letter z with acute
    // 0xC3 circumflex
    {0xC3, ' ', 0x0302},  // combining circumflex accent
    {0xC3, 'A', 0x00C2},  // latin capital letter a with circumflex
    {0xC3, 'C', 0x0108},  // latin capital letter c with circumflex
    {0xC3, 'E', 0x00CA},  // latin capital letter e with circumflex
    {0xC3, 'G', 0x011C},  // latin capital letter g with circumflex
    {0xC3, 'H', 0x0124},  // latin capital letter h with circumflex
    {0xC3, 'I', 0x00CE},  // latin capital letter i with circumflex
    {0xC3, 'J', 0x0134},  // latin capital letter j with circumflex
    {0xC3, 'O', 0x00D4},  // latin capital letter o with circumflex
    {0xC3, 'S', 0x015C},  // latin capital letter s with circumflex
    {0xC3, 'U', 0x00DB},  // latin capital letter u with circumflex
    {0xC3, 'W', 0x0174},  // latin capital letter w with circumflex
    {0xC3, 'Y', 0x0176},  // latin capital letter y with circumflex
    {0xC3, 'a', 0x00E2},  // latin small letter a with circumflex
    {0xC3, 'c', 0x0109},  // latin small letter c with circumflex
    {0xC3, 'e', 0x00EA},  // latin small letter e with circumflex
    {0xC3, 'g', 0x011D},  // latin small letter g with circumflex
    {0xC3, 'h', 0x0125},  // latin small letter h with circumflex
    {0xC3, 'i', 0x00EE},  // latin small letter i with circumflex
    {0xC3, 'j', 0x0135},  // latin small letter j with circumflex
    {0xC3, 'o', 0x00F4},  // latin small letter o with circumflex
    {0xC3, 's', 0x015D},  // latin small letter s with circumflex
    {0xC3, 'u', 0x00FB},  // latin small letter u with circumflex
    {0xC3, 'w', 0x0175},  // latin small letter w with circumflex
    {0xC3, 'y', 0x0177},  // latin small letter y with circumflex
    // 0xC4 tilde
    {0xC4, ' ', 0x0303},  // combining tilde
    {0xC4, 'A', 0x00C3},  // latin capital letter a with tilde
    {0xC4, 'I', 0x0128},  // latin capital letter i with tilde
    {0xC4, 'N', 0x00D1},  // latin capital letter n with tilde
    {0xC4, 'O', 0x00D5},  // latin capital letter o with tilde
    {0xC4, 'U', 0x0168},  // latin capital letter u with tilde
    {0xC4, 'a', 0x00E3},  // latin small letter a with tilde
    {0xC4, 'i', 0x0129},  // latin small letter i with tilde
    {0xC4, 'n', 0x00F1},  // latin small letter n with tilde
    {0xC4, 'o', 0x00F5},  // latin small letter o with tilde
    {0xC4, 'u', 0x0169},  // latin small letter u with tilde
    // 0xC5 macron
    {0xC5, ' ', 0x0304},  // combining macron
    {0xC5, 'A', 0x0100},  // latin capital letter a with macron
    {0xC5, 'E', 0x0112},  // latin capital letter e with macron
    {0xC5, 'I', 0x012A},  // latin capital letter i with macron
    {0xC5, 'O', 0x014C},  // latin capital letter o with macron
    {0xC5, 'U', 0x016A},  // latin capital letter u with macron
    {0xC5, 'a', 0x0101},  // latin small letter a with macron
    {0xC5, 'e', 0x0113},  // latin small letter e with macron
    {0xC5, 'i', 0x012B},  // latin small letter i with macron
    {0xC5, 'o', 0x014D},  // latin small letter o with macron
    {0xC5, 'u', 0x016B},  // latin small letter u with macron
    // 0xC6 breve
    {0xC6, ' ', 0x0306},  // combining breve
    {0xC6, 'A', 0x0102},  // latin capital letter a with breve
    {0xC6, 'G', 0x011E},  // latin capital letter g with breve
    {0xC6, 'U', 0x016C},  // latin capital letter u with breve
    {0xC6, 'a', 0x0103},  // latin small letter a with breve
    {0xC6, 'g', 0x011F},  // latin small letter g with breve
    {0xC6, 'u', 0x016D},  // latin small letter u with breve
    // 0xC7 dot above
    {0xC7, ' ', 0x0307},  // combining dot above
    {0xC7, 'C', 0x010A},  // latin capital letter c with dot above
    {0xC7, 'E', 0x0116},  // latin capital letter e with dot above
    {0xC7, 'G', 0x0120},  // latin capital letter g with dot above
    {0xC7, 'I', 0x0130},  // latin capital letter i with dot above
    {0xC7, 'Z', 0x017B},  // latin capital letter z with dot above
    {0xC7, 'c', 0x010B},  // latin small letter c with dot above
    {0xC7, 'e', 0x0117},  // latin small letter e with dot above
    {0xC7, 'g', 0x0121},  // latin small letter g with dot above
    {0xC7, 'z', 0x017C},  // latin small letter z with dot above
    // 0xC8 diaeresis
    {0xC8, ' ', 0x0308},  // combining diaeresis
    {0xC8, 'A', 0x00C4},  // latin capital letter a with diaeresis
    {0xC8, 'E', 0x00CB},  // latin capital letter e with diaeresis
    {0xC8, 'I', 0x00CF},  // latin capital letter i with diaeresis
    {0xC8, 'O', 0x00D6},  // latin capital letter o with diaeresis
    {0xC8, 'U', 0x00DC},  // latin capital letter u with diaeresis
    {0xC8, 'Y', 0x0178},  // latin capital letter y with diaeresis
    {0xC8, 'a', 0x00E4},  // latin small letter a with diaeresis
    {0xC8, 'e', 0x00EB},  // latin small letter e with diaeresis
    {0xC8, 'i', 0x00EF},  // latin small letter i with diaeresis
    {0xC8, 'o', 0x00F6},  // latin small letter o with diaeresis
    {0xC8, 'u', 0x00FC},  // latin small letter u with diaeresis
    {0xC8, 'y', 0x00FF},  // latin small letter y with diaeresis
    // 0xCA ring above
    {0xCA, ' ', 0x030A},  // combining ring above
    {0xCA, 'A', 0x00C5},  // latin capital letter a with ring above
    {0xCA, 'U', 0x016E},  // latin capital letter u with ring above
    {0xCA, 'a', 0x00E5},  // latin small letter a with ring above
    {0xCA, 'u', 0x016F},  // latin small letter u with ring above
    // 0xCB cedilla
    {0xCB, ' ', 0x0327},  // combining cedilla
    {0xCB, 'C', 0x00C7},  // latin capital letter c with cedilla
    {0xCB, 'G', 0x0122},  // latin capital letter g with cedilla
    {0xCB, 'K', 0x0136},  // latin capital letter k with cedilla
    {0xCB, 'L', 0x013B},  // latin capital letter l with cedilla
    {0xCB, 'N', 0x0145},  // latin capital letter n with cedilla
    {0xCB, 'R', 0x0156},  // latin capital letter r with cedilla
    {0xCB, 'S', 0x015E},  // latin capital letter s with cedilla
    {0xCB, 'T', 0x0162},  // latin capital letter t with cedilla
    {0xCB, 'c', 0x00E7},  // latin small letter c with cedilla
    {0xCB, 'g', 0x0123},  // latin small letter g with cedilla
    {0xCB, 'k', 0x0137},  // latin small letter k with cedilla
    {0xCB, 'l', 0x013C},  // latin small letter l with cedilla
    {0xCB, 'n', 0x0146},  // latin small letter n with cedilla
    {0xCB, 'r', 0x0157},  // latin small letter r with cedilla
    {0xCB, 's', 0x015F},  // latin small letter s with cedilla
    {0xCB, 't', 0x0163},  // latin small letter t with cedilla
    // 0xCD double acute
    {0xCD, ' ', 0x030B},  // combining double acute accent
    {0xCD, 'O', 0x0150},  // latin capital letter o with double acute
    {0xCD, 'U', 0x0170},  // latin capital letter u with double acute
    {0xCD, 'o', 0x0151},  // latin small letter o with double acute
    {0xCD, 'u', 0x0171},  // latin small letter u with double acute
    // 0xCE ogonek
    {0xCE, ' ', 0x0328},  // combining ogonek
    {0xCE, 'A', 0x0104},  // latin capital letter a with ogonek
    {0xCE, 'E', 0x0118},  // latin capital letter e with ogonek
    {0xCE, 'I', 0x012E},  // latin capital letter i with ogonek
    {0xCE, 'U', 0x0172},  // latin capital letter u with ogonek
    {0xCE, 'a', 0x0105},  // latin small letter a with ogonek
    {0xCE, 'e', 0x0119},  // latin small letter e with ogonek
    {0xCE, 'i', 0x012F},  // latin small letter i with ogonek
    {0xCE, 'u', 0x0173},  // latin small letter u with ogonek
    // 0xCF caron
    {0xCF, ' ', 0x030C},  // combining caron
    {0xCF, 'C', 0x010C},  // latin capital letter c with caron
    {0xCF, 'D', 0x010E},  // latin capital letter d with caron
    {0xCF, 'E', 0x011A},  // latin capital letter e with caron
    {0xCF, 'L', 0x013D},  // latin capital letter l with caron
    {0xCF, 'N', 0x0147},  // latin capital letter n with caron
    {0xCF, 'R', 0x0158},  // latin capital letter r with caron
    {0xCF, 'S', 0x0160},  // latin capital letter s with caron
    {0xCF, 'T', 0x0164},  // latin capital letter t with caron
    {0xCF, 'Z', 0x017D},  // latin capital letter z with caron
    {0xCF, 'c', 0x010D},  // latin small letter c with caron
    {0xCF, 'd', 0x010F},  // latin small letter d with caron
    {0xCF, 'e', 0x011B},  // latin small letter e with caron
    {0xCF, 'l', 0x013E},  // latin small letter l with caron
    {0xCF, 'n', 0x0148},  // latin small letter n with caron
    {0xCF, 'r', 0x0159},  // latin small letter r with caron
    {0xCF, 's', 0x0161},  // latin small letter s with caron
    {0xCF, 't', 0x0165},  // latin small letter t with caron
    {0xCF, 'z', 0x017E},  // latin small letter z with caron
}};

}  // namespace orv::text_tables
