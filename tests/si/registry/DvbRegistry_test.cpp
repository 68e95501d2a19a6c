/*
 * Checks a DvbRegistry from two sides: hand-picked values at the edges of its ranges, and sweeps
 * compared with fixed totals or with lists read by loadGolden. The 16-bit predicates are swept
 * whole and matched value by value, while the 32-bit ones, too wide for that, are probed at the
 * bounds of the listed ranges. The helpers take a std::function, so a test wraps a registry method
 * in a lambda over its own local registry and shares no state with the others.
 */
#include "engine/si/names/NameTable.h"
#include "engine/si/registry/DvbRegistry.h"
#include "si/names/GoldenFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace orv {
namespace {

using golden::Golden;
using golden::findRow;
using golden::loadGolden;

// Returns how many of the 65536 values the predicate accepts. A total cannot show one wrong value
// standing in for a right one, so expectSameAsList compares the same predicates value by value.
int countOver16Bits(const std::function<bool(std::uint16_t)>& predicate)
{
    int count = 0;
    // The counter is 32 bits wide because a std::uint16_t would wrap from 0xFFFF to 0 and the
    // condition v <= 0xFFFF would never become false.
    for (std::uint32_t v = 0; v <= 0xFFFF; ++v) {
        count += predicate(static_cast<std::uint16_t>(v)) ? 1 : 0;
    }
    return count;
}

// Every 16-bit value is allocated exactly when the separately transcribed list holds it.
void expectSameAsList(const std::string& listName, const std::function<bool(std::uint16_t)>& predicate)
{
    const Golden list = loadGolden(listName);
    // Painting turns the list's ranges into one entry per value from 0 to 0xFFFF, so the loop
    // below looks up by index; a null entry means no row covers the value.
    const auto painted = golden::paintDomain(list, {{0, 0xFFFF}});
    int mismatches = 0;
    for (std::uint32_t v = 0; v <= 0xFFFF; ++v) {
        const bool expected = painted[v] != nullptr;
        // The count goes up just when the two answers differ, since && skips its right side
        // otherwise. After ten reports further mismatches stay silent, which keeps the output
        // short.
        if (predicate(static_cast<std::uint16_t>(v)) != expected && ++mismatches <= 10) {
            ADD_FAILURE() << listName << ": value 0x" << std::hex << v << " expected " << expected;
        }
    }
}

TEST(DvbRegistryCounts, SixteenBitAllocationsHaveTheirPublishedSizes)
{
    const DvbRegistry registry;
    // 127 ranges holding 270 values.
    EXPECT_EQ(countOver16Bits([&](std::uint16_t v) { return registry.isKnownOriginalNetworkId(v); }), 270);
    EXPECT_EQ(countOver16Bits([&](std::uint16_t v) { return registry.isKnownNetworkId(v); }), 46);
    EXPECT_EQ(countOver16Bits([&](std::uint16_t v) { return registry.isKnownDataBroadcastId(v); }), 76);
    EXPECT_EQ(countOver16Bits([&](std::uint16_t v) { return registry.isKnownCASystemId(v); }), 9281);
}

TEST(DvbRegistryCounts, SixteenBitAllocationsMatchTheSecondTranscription)
{
    const DvbRegistry registry;
    expectSameAsList("registryOriginalNetworkIds",
                     [&](std::uint16_t v) { return registry.isKnownOriginalNetworkId(v); });
    expectSameAsList("registryNetworkIds", [&](std::uint16_t v) { return registry.isKnownNetworkId(v); });
    expectSameAsList("registryDataBroadcastIds",
                     [&](std::uint16_t v) { return registry.isKnownDataBroadcastId(v); });
    expectSameAsList("registryCaSystemIds", [&](std::uint16_t v) { return registry.isKnownCASystemId(v); });
}

// 32-bit lists: every listed value and range bound is allocated, the neighbours outside
// the list are not, and the sizes add up.
void expectBoundsAsList(const std::string& listName, const std::function<bool(std::uint32_t)>& predicate,
                        int expectedRanges, std::int64_t expectedValues)
{
    const Golden list = loadGolden(listName);
    EXPECT_EQ(static_cast<int>(list.rows.size()), expectedRanges) << listName;
    std::int64_t values = 0;
    for (const auto& row : list.rows) {
        const auto& part = row.parts.at(0);
        // Bounds are inclusive, so a single value has low equal to high and adds 1. The sum equals
        // the number of distinct values as long as the rows do not overlap.
        values += part.high - part.low + 1;
        // Two probes at the bounds and two just outside. In 64 bits, low - 1 can be -1 and high +
        // 1 can be 0x100000000; the cast below would turn these into 0xFFFFFFFF and 0, so they are
        // skipped.
        for (std::int64_t v : {part.low - 1, part.low, part.high, part.high + 1}) {
            if (v < 0 || v > 0xFFFFFFFF) {
                continue;
            }
            const std::int64_t key[] = {v};
            // An outside neighbour is looked up rather than assumed free, because another row may
            // start right there: after a range ending at 0x10, 0x11 is allocated if the next row
            // begins with it.
            const bool expected = findRow(list, key) != nullptr;
            EXPECT_EQ(predicate(static_cast<std::uint32_t>(v)), expected)
                << listName << ": value 0x" << std::hex << v;
        }
    }
    EXPECT_EQ(values, expectedValues) << listName;
}

TEST(DvbRegistryCounts, PrivateDataSpecifiersAtEveryListedValueAndBound)
{
    const DvbRegistry registry;
    expectBoundsAsList("registryPrivateDataSpecifiers",
                       [&](std::uint32_t v) { return registry.isKnownPrivateDataSpecifier(v); }, 71, 709);
}

TEST(DvbRegistryCounts, RegisteredFormatIdentifiersAtEveryListedValueAndBound)
{
    const DvbRegistry registry;
    expectBoundsAsList("registryFormatIdentifiers",
                       [&](std::uint32_t v) { return registry.isRegisteredFormatIdentifier(v); }, 54, 63);
}

TEST(DvbRegistry, PrivateDataSpecifierAndFormatIdentifierEdges)
{
    const DvbRegistry registry;
    EXPECT_TRUE(registry.isKnownPrivateDataSpecifier(0x233A));
    EXPECT_FALSE(registry.isKnownPrivateDataSpecifier(0x2C));
    EXPECT_FALSE(registry.isKnownPrivateDataSpecifier(0));
    EXPECT_TRUE(registry.isRegisteredFormatIdentifier(fourCharCode("EBP7")));
    EXPECT_FALSE(registry.isRegisteredFormatIdentifier(fourCharCode("EBPA")));
    EXPECT_TRUE(registry.isRegisteredFormatIdentifier(fourCharCode("drac")));
    EXPECT_FALSE(registry.isRegisteredFormatIdentifier(fourCharCode("DRAC")));
}

TEST(DvbRegistry, NetworkIdClassesAndRanges)
{
    const DvbRegistry registry;
    EXPECT_EQ(registry.networkIdClass(0x200E), 2);
    EXPECT_EQ(registry.networkIdClass(0x2001), 1);
    EXPECT_EQ(registry.networkIdClass(0x2000), 3);
    EXPECT_EQ(registry.networkIdClass(0x0001), 3);
    EXPECT_EQ(registry.networkIdClass(0x0000), 0);
    EXPECT_EQ(registry.networkIdClass(0xA000), 1);
    EXPECT_EQ(registry.networkIdClass(0xA001), 2);
    EXPECT_EQ(registry.networkIdClass(0xFF00), 2);
    EXPECT_EQ(registry.networkIdClass(0xFF01), 0);

    // The results are used directly as indexes, so a class must stay within 0 to 3 and a range
    // within 0 to 6.
    int perClass[4] = {};
    int perRange[7] = {};
    for (std::uint32_t v = 0; v <= 0xFFFF; ++v) {
        ++perClass[registry.networkIdClass(static_cast<std::uint16_t>(v))];
        ++perRange[registry.networkIdRange(static_cast<std::uint16_t>(v))];
    }
    // The four classes add up to the whole 16-bit domain: 256 + 32767 + 24321 + 8192 = 65536.
    // Class 0 is 0x0000 plus the 255 values from 0xFF01. The - 1 in class 1 and the leading 1 in
    // class 2 are the same value, 0x200E, which is class 2 inside a class 1 run.
    EXPECT_EQ(perClass[0], 256);
    EXPECT_EQ(perClass[1], 0xA000 - 0x2001 + 1 - 1);
    EXPECT_EQ(perClass[2], 1 + 0xFF00 - 0xA001 + 1);
    EXPECT_EQ(perClass[3], 0x2000);
    // Range r ends at 0x3000 + 256 * r, so r = 2 covers 0x3101 to 0x3200 and the sixth range ends
    // at 0x3600.
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(perRange[r], 256) << r;
    }
    EXPECT_EQ(registry.networkIdRange(0x3000), 0);
    EXPECT_EQ(registry.networkIdRange(0x3001), 1);
    EXPECT_EQ(registry.networkIdRange(0x3100), 1);
    EXPECT_EQ(registry.networkIdRange(0x3101), 2);
    EXPECT_EQ(registry.networkIdRange(0x3600), 6);
    EXPECT_EQ(registry.networkIdRange(0x3601), 0);

    EXPECT_TRUE(registry.isCountryNetworkId(0x217C));
    EXPECT_FALSE(registry.isCountryNetworkId(0x217D));
    EXPECT_TRUE(registry.isPrivateUseNetworkId(0xFF01));
    EXPECT_FALSE(registry.isPrivateUseNetworkId(0xFF00));
    EXPECT_TRUE(registry.isValidNetworkId(0x7FFF));
    EXPECT_FALSE(registry.isValidNetworkId(0x8000));
    EXPECT_FALSE(registry.isValidNetworkId(0));
}

int countPairs(const std::function<bool(std::uint8_t, std::uint8_t)>& predicate)
{
    int count = 0;
    // The counters are int, since a std::uint8_t could not pass 0xFF and the loops would not end;
    // 256 times 256 gives 65536 pairs.
    for (int a = 0; a <= 0xFF; ++a) {
        for (int b = 0; b <= 0xFF; ++b) {
            count += predicate(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)) ? 1 : 0;
        }
    }
    return count;
}

// stream_content/component_type pairs follow the component table of EN 300 468 and the
// content nibbles the content table; the two must not be swapped.
TEST(DvbRegistry, ComponentTypesAndContentNibblesUseTheirOwnTables)
{
    const DvbRegistry registry;
    EXPECT_TRUE(registry.isValidComponentType(1, 0x09));  // MPEG-2 HD video, 4:3, 25 Hz
    EXPECT_TRUE(registry.isValidComponentType(1, 0x10));
    EXPECT_FALSE(registry.isValidComponentType(1, 0x11));
    EXPECT_TRUE(registry.isValidComponentType(1, 0xB0));
    EXPECT_FALSE(registry.isValidComponentType(1, 0xFF));
    EXPECT_FALSE(registry.isValidComponentType(0, 0x01));
    EXPECT_TRUE(registry.isValidComponentType(3, 0x40));
    EXPECT_FALSE(registry.isValidComponentType(3, 0x41));
    EXPECT_TRUE(registry.isValidComponentType(5, 0x84));
    EXPECT_FALSE(registry.isValidComponentType(5, 0x02));
    EXPECT_FALSE(registry.isValidComponentType(8, 0x00));
    EXPECT_FALSE(registry.isValidComponentType(9, 0x01));
    EXPECT_TRUE(registry.isValidComponentType(12, 0x00));

    EXPECT_FALSE(registry.isValidContentNibbles(1, 0x09));
    EXPECT_TRUE(registry.isValidContentNibbles(1, 0x08));
    EXPECT_TRUE(registry.isValidContentNibbles(1, 0x0F));
    EXPECT_FALSE(registry.isValidContentNibbles(0, 0x00));
    EXPECT_FALSE(registry.isValidContentNibbles(12, 0x00));
    EXPECT_TRUE(registry.isValidContentNibbles(15, 0x0E));
    EXPECT_FALSE(registry.isValidContentNibbles(16, 0x00));

    // Sizes worked out by hand from the two tables.
    EXPECT_EQ(countPairs([&](std::uint8_t a, std::uint8_t b) { return registry.isValidComponentType(a, b); }),
              63613);
    // Pairs with a first argument below 16 number 4096, so 2988 can come from those alone, whereas
    // the 63613 component pairs must include first arguments of 16 and above.
    EXPECT_EQ(countPairs([&](std::uint8_t a, std::uint8_t b) { return registry.isValidContentNibbles(a, b); }),
              2988);
    EXPECT_EQ(countPairs([&](std::uint8_t a, std::uint8_t b) {
                  return registry.isUserDefinedComponentType(a, b);
              }),
              5 * 79 + 4 * 256);
}

TEST(DvbRegistry, SmallValueRanges)
{
    const DvbRegistry registry;
    int below18 = 0, below15 = 0, ones = 0, range67 = 0, range30 = 0, mpeg4 = 0;
    for (int v = 0; v <= 0xFF; ++v) {
        const auto b = static_cast<std::uint8_t>(v);
        below18 += registry.isBelow18(b);
        below15 += registry.isBelow15(b);
        ones += registry.isOne(b);
        range67 += registry.isInRange1To67Or127(b);
        range30 += registry.isInRange1To17Or22To30(b);
        mpeg4 += registry.isValidMpeg4AudioProfile(b);
    }
    EXPECT_EQ(below18, 18);
    EXPECT_EQ(below15, 15);
    EXPECT_EQ(ones, 1);
    // 1 to 67 gives 67 values and 127 one more; in the next check, 1 to 17 gives 17 and 22 to 30
    // gives 9, which makes 26.
    EXPECT_EQ(range67, 68);
    EXPECT_EQ(range30, 26);
    EXPECT_EQ(mpeg4, 53);
    EXPECT_TRUE(registry.isValidMpeg4AudioProfile(0xFF));
    EXPECT_FALSE(registry.isValidMpeg4AudioProfile(0x14));
    EXPECT_TRUE(registry.isZero(0));
    // The low 31 bits are clear, so an argument narrowed to 8 or 16 bits would wrongly count as
    // zero.
    EXPECT_FALSE(registry.isZero(0x80000000u));
    EXPECT_FALSE(registry.reserved17());
}

TEST(DvbRegistry, LanguageAndCountryCodes)
{
    const DvbRegistry registry;
    EXPECT_TRUE(registry.isLanguageCode("eng"));
    EXPECT_FALSE(registry.isCountryCode("eng"));
    EXPECT_TRUE(registry.isCountryCode("GBR"));
    EXPECT_FALSE(registry.isLanguageCode("GBR"));
    EXPECT_FALSE(registry.isLanguageCode("en"));  // too short: never read past the bytes given
    EXPECT_FALSE(registry.isLanguageCode(std::span<const std::uint8_t>()));
    // In ASCII '{' follows 'z' and '@' comes before 'A', so this call and the next test the letter
    // check one step past its bounds.
    EXPECT_FALSE(registry.isLanguageCode("e{g"));
    EXPECT_FALSE(registry.isCountryCode("G@R"));
    const std::uint8_t bytes[] = {'d', 'e', 'u', 0x00};
    EXPECT_TRUE(registry.isLanguageCode(std::span<const std::uint8_t>(bytes)));
}

} // namespace
} // namespace orv
