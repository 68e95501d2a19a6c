/*
 * Computes the default colour tables at compile time and gives each CLUT its own copy to change.
 * The make functions split an entry number into bits, add up R, G and B levels from them and pass
 * these to colour, which converts them to Y, Cb, Cr. The default tables are constant and shared,
 * so setEntry touches only the copies made by the constructor.
 */
#include "engine/handlers/subtitles/SubtitleClut.h"

namespace orv {

namespace {

// Levels of the standard's percentages.
constexpr int k100 = 255;
constexpr int k66 = 170;
constexpr int k50 = 128;
constexpr int k33 = 85;
constexpr int k16 = 43;
constexpr int kT100 = 255;
constexpr int kT75 = 191;
constexpr int kT50 = 128;
constexpr int kT0 = 0;

// The cast truncates towards zero, so the half is added first; the limits keep the later narrowing
// to uint8_t from wrapping. Pure blue gives Cb 128 + 127.5 = 255.5, which rounds to 256 and is
// held at 255.
constexpr int roundClamped(double v)
{
    const int rounded = v >= 0 ? int(v + 0.5) : -int(-v + 0.5);
    return rounded < 0 ? 0 : (rounded > 255 ? 255 : rounded);
}

constexpr ClutColour colour(int r, int g, int b, int t)
{
    // The rounded levels can add up to one too many: 128 + 43 + 85 is 256.
    r = r > 255 ? 255 : r;
    g = g > 255 ? 255 : g;
    b = b > 255 ? 255 : b;
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    const double cb = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
    const double cr = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
    return {uint8_t(roundClamped(y)), uint8_t(roundClamped(cb)), uint8_t(roundClamped(cr)), uint8_t(t)};
}

constexpr int bit(int value, int n)
{
    return (value >> n) & 1;
}

constexpr std::array<ClutColour, 4> make2Bit()
{
    return {colour(0, 0, 0, kT100), colour(k100, k100, k100, kT0), colour(0, 0, 0, kT0), colour(k50, k50, k50, kT0)};
}

// Entry bits b1 (most significant) to b4: b1 0 gives full intensity, 1 half; b4 red, b3 green,
// b2 blue; entry 0 is transparent.
constexpr std::array<ClutColour, 16> make4Bit()
{
    std::array<ClutColour, 16> t{};
    // Set apart from the loop, whose formula would make entry 0 opaque black, as it does entry 8.
    t[0] = colour(0, 0, 0, kT100);
    for (int e = 1; e < 16; ++e) {
        const int level = bit(e, 3) == 0 ? k100 : k50;
        t[size_t(e)] = colour(level * bit(e, 0), level * bit(e, 1), level * bit(e, 2), kT0);
    }
    return t;
}

// Entry bits b1 (most significant) to b8; b8 and b4 red, b7 and b3 green, b6 and b2 blue.
constexpr std::array<ClutColour, 256> make8Bit()
{
    std::array<ClutColour, 256> t{};
    t[0] = colour(0, 0, 0, kT100);
    for (int e = 1; e < 256; ++e) {
        // b1 and b5 pick one of four level sets; the other six bits are a low and a high bit for
        // each colour.
        const int b1 = bit(e, 7);
        const int b5 = bit(e, 3);
        const int lowR = bit(e, 0), lowG = bit(e, 1), lowB = bit(e, 2);
        const int highR = bit(e, 4), highG = bit(e, 5), highB = bit(e, 6);
        ClutColour c{};
        // Only entries 1 to 7 get here: full colours, 75 % transparent. Entry 0x11 has a high bit
        // set and takes the next branch: red 85 + 170 = 255, opaque; 0x19 is the same red at half
        // transparency.
        if (b1 == 0 && b5 == 0 && (e & 0x70) == 0)
            c = colour(k100 * lowR, k100 * lowG, k100 * lowB, kT75);
        else if (b1 == 0)
            c = colour(k33 * lowR + k66 * highR, k33 * lowG + k66 * highG, k33 * lowB + k66 * highB,
                       b5 == 0 ? kT0 : kT50);
        else if (b5 == 0)
            c = colour(k50 + k16 * lowR + k33 * highR, k50 + k16 * lowG + k33 * highG, k50 + k16 * lowB + k33 * highB,
                       kT0);
        else
            c = colour(k16 * lowR + k33 * highR, k16 * lowG + k33 * highG, k16 * lowB + k33 * highB, kT0);
        t[size_t(e)] = c;
    }
    return t;
}

constexpr std::array<ClutColour, 4> kDefault2 = make2Bit();
constexpr std::array<ClutColour, 16> kDefault4 = make4Bit();
constexpr std::array<ClutColour, 256> kDefault8 = make8Bit();

}  // namespace

const std::array<ClutColour, 4>& defaultClut2Bit()
{
    return kDefault2;
}

const std::array<ClutColour, 16>& defaultClut4Bit()
{
    return kDefault4;
}

const std::array<ClutColour, 256>& defaultClut8Bit()
{
    return kDefault8;
}

SubtitleClut::SubtitleClut(uint8_t id) : id_(id), table2_(kDefault2), table4_(kDefault4), table8_(kDefault8) {}

void SubtitleClut::setEntry(Table table, uint8_t entryId, uint8_t y, uint8_t cr, uint8_t cb, uint8_t t)
{
    // The parameters come as Y, Cr, Cb but the entry is stored as Y, Cb, Cr.
    const ClutColour c = {y, cb, cr, t};
    switch (table) {
    case Table::TwoBit:
        if (entryId < table2_.size())
            table2_[entryId] = c;
        break;
    case Table::FourBit:
        if (entryId < table4_.size())
            table4_[entryId] = c;
        break;
    case Table::EightBit:
        // Needs no range check: an 8-bit id cannot pass the 256 entries.
        table8_[entryId] = c;
        break;
    }
}

}  // namespace orv
