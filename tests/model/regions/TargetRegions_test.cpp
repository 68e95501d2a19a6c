/*
 * Checks the collection of target regions from NITs and SDTs and the database that results. A
 * TargetRegionCollector is fed with tables and then hands out a TargetRegionDatabase, which finds
 * regions by country, depth and up to three codes. Some tests fill the database directly to reach
 * its matching rules and its limits.
 */
#include "engine/model/regions/TargetRegions.h"

#include <gtest/gtest.h>

#include <string>

#include "model/ModelFixtures.h"

namespace orv {
namespace {

using namespace model;
using test::concat;

constexpr CountryCode kGbr{'G', 'B', 'R'};
constexpr CountryCode kFra{'F', 'R', 'A'};

// Keeps two outcomes apart: "(none)" means there is no such region, while a region that exists
// without a name reads "Unknown".
std::string nameOf(const TargetRegion* region)
{
    return region != nullptr ? region->getName() : "(none)";
}

TEST(TargetRegions, RegionsOfNitEntriesAndServicesAreRecordedOnce)
{
    const auto gbr = targetRegion("GBR", {{1, 3}, {2, 3, 7}});
    // An entry gives the depth and then the codes: {2, 3, 7} is depth 2, primary 3, secondary 7.
    // The names stand in the NIT's own descriptors, while the region of depth 3 comes from a
    // transport stream entry.
    auto nit = nitTable(true, 0x3001, targetRegionName("GBR", {{1, "Wales", 3}, {2, "Cardiff", 3, 7}}),
                        {{1, 0x233A, targetRegion("GBR", {{3, 3, 7, 0x0102}})}});
    auto sdt = sdtTable(true, 1, 0x233A, {{100, false, true, 4, false, gbr}, {101, false, true, 4, false, gbr}});
    TargetRegionCollector collector;
    collector.addNit(nit.get());
    collector.addSdts({sdt.get()});
    // A missing table is allowed and adds nothing.
    collector.addNit(nullptr);
    std::unique_ptr<TargetRegionDatabase> database = collector.buildTargetRegions();

    EXPECT_EQ(nameOf(database->findTargetRegion(kGbr, 1, 3, 0, 0)), "Wales");
    EXPECT_EQ(nameOf(database->findTargetRegion(kGbr, 2, 3, 7, 0)), "Cardiff");
    EXPECT_EQ(nameOf(database->findTargetRegion(kGbr, 3, 3, 7, 0x0102)), "Unknown");  // the entry's, unnamed
    // The second service's descriptor added nothing: a third region of depth 1 or 2 would be a
    // new one (the lookup finds the first).
    EXPECT_EQ(database->addTargetRegion(kGbr, 1, 3, 0, 0), database->findTargetRegion(kGbr, 1, 3, 0, 0));
    EXPECT_EQ(database->countCountries(), 1u);
}

TEST(TargetRegions, LookupsCompareTheCodesOfTheDepth)
{
    TargetRegionDatabase database;
    TargetRegion* primary = database.addTargetRegion(kGbr, 1, 3, 0, 0);
    TargetRegion* secondary = database.addTargetRegion(kGbr, 2, 3, 7, 0);
    ASSERT_NE(primary, nullptr);
    // The secondary code 9 is ignored at depth 1, just as the tertiary code 5 is at depth 2 in the
    // next line.
    EXPECT_EQ(database.findTargetRegion(kGbr, 1, 3, 9, 0), primary);  // depth 1: the primary only
    EXPECT_EQ(database.findTargetRegion(kGbr, 2, 3, 7, 5), secondary);
    EXPECT_EQ(database.findTargetRegion(kGbr, 2, 3, 8, 0), nullptr);
    EXPECT_EQ(database.findTargetRegion(kFra, 1, 3, 0, 0), nullptr);
    // A whole country never matches: each one is new.
    TargetRegion* wholeCountry = database.addTargetRegion(kGbr, 0, 0, 0, 0);
    EXPECT_NE(wholeCountry, nullptr);
    EXPECT_NE(database.addTargetRegion(kGbr, 0, 0, 0, 0), wholeCountry);
    EXPECT_EQ(database.findTargetRegion(kGbr, 0, 0, 0, 0), nullptr);
    EXPECT_STREQ(wholeCountry->getName(), "Unknown");
}

TEST(TargetRegions, SevenCountriesAndOneHundredTwentySevenRegionsEach)
{
    TargetRegionDatabase database;
    // Countries AAA to GAA fill all seven places. ZZZ, the eighth, is refused with null and leaves
    // nothing behind for the look-up.
    for (char c = 'A'; c < 'A' + 7; ++c)
        ASSERT_NE(database.addTargetRegion({c, 'A', 'A'}, 1, 1, 0, 0), nullptr);
    EXPECT_EQ(database.addTargetRegion({'Z', 'Z', 'Z'}, 1, 1, 0, 0), nullptr);
    EXPECT_EQ(database.findTargetRegion({'Z', 'Z', 'Z'}, 1, 1, 0, 0), nullptr);
    // AAA already has code 1 from the loop above, so codes 2 to 127 bring it to 127 regions. Code
    // 200 would be number 128 and is refused; the limit is on the count, and the regions already
    // there can still be found.
    for (int code = 2; code <= 127; ++code)
        ASSERT_NE(database.addTargetRegion({'A', 'A', 'A'}, 1, static_cast<uint8_t>(code), 0, 0), nullptr);
    EXPECT_EQ(database.addTargetRegion({'A', 'A', 'A'}, 1, 200, 0, 0), nullptr);
    EXPECT_NE(database.findTargetRegion({'A', 'A', 'A'}, 1, 127, 0, 0), nullptr);
}

TEST(TargetRegions, NamesCreateRegionsAndEntryCountriesApplyToTheirEntryOnly)
{
    // The name comes first; the region descriptor then finds it. The first entry carries its own
    // country (FRA); the second has none and is the descriptor's (GBR).
    auto nit = nitTable(true, 0x3001,
                        concat({targetRegionName("GBR", {{2, "Cardiff", 3, 7}, {1, "Wales", 3}}),
                                targetRegion("GBR", {{1, 9, 0, 0, "FRA"}, {1, 3}})}),
                        {});
    TargetRegionCollector collector;
    collector.addNit(nit.get());
    auto database = collector.buildTargetRegions();
    EXPECT_EQ(nameOf(database->findTargetRegion(kGbr, 2, 3, 7, 0)), "Cardiff");
    EXPECT_EQ(nameOf(database->findTargetRegion(kGbr, 1, 3, 0, 0)), "Wales");
    EXPECT_NE(database->findTargetRegion(kFra, 1, 9, 0, 0), nullptr);
    // Primary code 3 follows the FRA entry in the same descriptor. Were the entry's country
    // carried over, this region would turn up under FRA.
    EXPECT_EQ(database->findTargetRegion(kFra, 1, 3, 0, 0), nullptr);
    EXPECT_EQ(database->countCountries(), 2u);
}

TEST(TargetRegions, CountryAvailabilityAddsWholeCountriesWhateverItsFlag)
{
    // The availability flag is false here, and both countries are still recorded. What is
    // collected is the countries that are mentioned, not where the service may be received.
    auto sdt = sdtTable(true, 1, 0x233A,
                        {{100, false, true, 4, false,
                          concat({countryAvailability(false, {"IRL", "GBR"}), targetRegion("FRA", {})})}});
    TargetRegionCollector collector;
    collector.addSdt(sdt.get());
    auto database = collector.buildTargetRegions();
    EXPECT_EQ(database->countCountries(), 3u);  // FRA (a descriptor without entries), IRL, GBR

    // After a reset the collector can be used again, and building gives an empty database rather
    // than null. The reset drops all three countries collected above.
    collector.reset();
    EXPECT_EQ(collector.buildTargetRegions()->countCountries(), 0u);
}

}  // namespace
}  // namespace orv
