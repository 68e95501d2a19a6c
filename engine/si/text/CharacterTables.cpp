/*
 * Supplies the lookup tables that turn character codes into Unicode code points. Table 00 comes
 * from compiled-in data, while the others are filled by passing each code through iconv and
 * storing the answer, with 0 for a code that gives no character. The accessor functions keep the
 * tables in function-local statics, so conversion happens once, on the first request, and later
 * lookups only read arrays.
 */
#include "engine/si/text/CharacterTables.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/si/text/tables/Table00.h"

namespace orv {

// Lookups hand out the entries of the compiled-in data unchanged, so its marker has to equal the
// one callers compare with.
static_assert(CharacterTable::kNoCharacter == text_tables::kNoCharacter);

namespace {

// One conversion to UCS-4 big-endian through the system's converter; 0 when the bytes are not
// one character of the source set.
class Ucs4Converter {
public:
    // UCS-4BE fixes both width and byte order, so the result is read the same way on every host.
    explicit Ucs4Converter(const char* fromCode) : cd_(iconv_open("UCS-4BE", fromCode)) {}
    ~Ucs4Converter()
    {
        if (ok())
            iconv_close(cd_);
    }
    // A copy would close the same descriptor twice.
    Ucs4Converter(const Ucs4Converter&) = delete;
    Ucs4Converter& operator=(const Ucs4Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Count must be 1 or 2, because the input buffer holds two bytes.
    char32_t convert(const uint8_t* bytes, size_t count)
    {
        char input[2];
        std::copy_n(bytes, count, input);
        // Room for two characters, so a sequence that yields two shows up as 8 bytes written and
        // is rejected below.
        unsigned char output[8];
        char* in = input;
        size_t inLeft = count;
        char* out = reinterpret_cast<char*>(output);
        size_t outLeft = sizeof(output);
        // Returns the descriptor to its initial state, so an earlier failed code cannot affect
        // this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(cd_, &in, &inLeft, &out, &outLeft);
        if (r == static_cast<size_t>(-1) || inLeft != 0 || sizeof(output) - outLeft != 4)
            return 0;
        const char32_t cp = (char32_t(output[0]) << 24) | (char32_t(output[1]) << 16) |
                            (char32_t(output[2]) << 8) | char32_t(output[3]);
        // Every character of these sets lies in the basic plane; controls are not characters here.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp > 0xFFFD || (cp >= 0xD800 && cp < 0xE000))
            return 0;
        // What gets here fits in 16 bits and is below kNoCharacter, so the callers' casts to
        // char16_t lose nothing.
        return cp;
    }

private:
    iconv_t cd_;
};

// Null when iconv lacks the part; a single undefined code just stores 0.
std::unique_ptr<CharacterTable> buildIso8859Table(unsigned part)
{
    char name[16];
    std::snprintf(name, sizeof(name), "ISO-8859-%u", part);
    Ucs4Converter converter(name);
    if (!converter.ok())
        return nullptr;
    std::array<char16_t, 96> upper{};
    for (unsigned code = 0xA0; code <= 0xFF; ++code) {
        const uint8_t byte = static_cast<uint8_t>(code);
        upper[code - 0xA0] = static_cast<char16_t>(converter.convert(&byte, 1));
    }
    return std::make_unique<CharacterTable>(upper, false);
}

// Indexed by part number; slots 0 and 12 stay null.
struct Iso8859Tables {
    std::array<std::unique_ptr<CharacterTable>, 16> parts;
    Iso8859Tables()
    {
        for (unsigned part = 1; part < 16; ++part)
            if (part != 12)
                parts[part] = buildIso8859Table(part);
    }
};

}  // namespace

// Outside the unnamed namespace because TwoByteTable names it as a friend.
struct TwoByteTableBuilder {
    static std::unique_ptr<TwoByteTable> build(const char* fromCode, uint8_t firstLead,
                                               std::initializer_list<std::pair<uint8_t, uint8_t>> trails)
    {
        Ucs4Converter converter(fromCode);
        if (!converter.ok())
            return nullptr;
        auto table = std::make_unique<TwoByteTable>();
        for (const auto& [low, high] : trails)
            for (unsigned b = low; b <= high; ++b)
                table->trail_[b] = true;
        // Leads below firstLead keep their initial 0, which lookup reports as no character.
        for (unsigned lead = firstLead; lead <= 0xFE; ++lead)
            for (unsigned trail = 0; trail <= 0xFF; ++trail) {
                if (!table->trail_[trail])
                    continue;
                const uint8_t pair[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
                // Same index as in TwoByteTable::lookup: the pair A1 A1 goes to 0x21 * 256 + 0xA1
                // = 8609.
                table->pairs_[(lead - 0x80) * 256 + trail] = static_cast<char16_t>(converter.convert(pair, 2));
            }
        return table;
    }
};

// Binary search by prefix, then letter, which requires kTable00Pairs to be sorted in that order.
char32_t CharacterTable::combine(uint8_t prefix, uint8_t letter) const
{
    if (!isDiacriticPrefix(prefix))
        return 0;
    const auto& pairs = text_tables::kTable00Pairs;
    const auto it = std::lower_bound(pairs.begin(), pairs.end(), std::pair{prefix, letter},
                                     [](const text_tables::DiacriticPair& entry, std::pair<uint8_t, uint8_t> key) {
                                         return entry.prefix != key.first ? entry.prefix < key.first
                                                                          : entry.letter < key.second;
                                     });
    // lower_bound may stop at a neighbouring pair, so both bytes are compared again.
    return (it != pairs.end() && it->prefix == prefix && it->letter == letter) ? it->codePoint : 0;
}

const CharacterTable& defaultCharacterTable()
{
    static const CharacterTable table(text_tables::kTable00Upper, true);
    return table;
}

const CharacterTable* iso8859Table(unsigned part)
{
    // Tested before the static, so an invalid part neither builds tables nor indexes past the
    // array.
    if (part == 0 || part >= 16 || part == 12)
        return nullptr;
    // The first valid request builds all fourteen parts.
    static const Iso8859Tables tables;
    return tables.parts[part].get();
}

const TwoByteTable* twoByteTable(TwoByteCharset charset)
{
    // Each case has its own static, so only the requested set is converted. A null result is kept
    // as well and not retried.
    switch (charset) {
    case TwoByteCharset::KsX1001: {
        static const auto table = TwoByteTableBuilder::build("EUC-KR", 0xA1, {{0xA1, 0xFE}});
        return table.get();
    }
    case TwoByteCharset::Gb2312: {
        static const auto table = TwoByteTableBuilder::build("GB2312", 0xA1, {{0xA1, 0xFE}});
        return table.get();
    }
    case TwoByteCharset::Big5: {
        static const auto table = TwoByteTableBuilder::build("BIG5", 0x81, {{0x40, 0x7E}, {0xA1, 0xFE}});
        return table.get();
    }
    }
    return nullptr;
}

}  // namespace orv
