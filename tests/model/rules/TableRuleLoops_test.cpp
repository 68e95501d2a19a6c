/*
 * Builds SDT, NIT, BAT, TDT and TOT tables from synthetic sections and checks three things on
 * them: the rows their table rules report for empty descriptors, the location that names a table
 * in those rows, and what the table store returns. The first test sends each table through a
 * factory-made rule into one shared log and takes the rows back before the next table runs. The
 * second asks the location factory directly, without running a rule. The third is one ordered
 * sequence on a single store, where each expectation depends on the stores and the clear before
 * it.
 */
#include <gtest/gtest.h>

#include "engine/model/rules/RuleLocationFactory.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"
#include "model/rules/RuleFixture.h"

namespace orv {
namespace {

using test::Bytes;
using test::descriptor;

// A descriptor of length 0 gives one "{table}.EmptyDescriptor" row naming where it stands.
// NVOD_reference: its rule checks nothing, so its only row is the loop check's.
const Bytes kEmpty = descriptor(0x4B, Bytes{});

// The version given here comes back twice in the tests: as "(ver2)" in location texts and as the
// number that tells stored tables apart.
std::unique_ptr<SdtTable> sdtOf(bool actual, uint16_t transportStreamId, uint8_t version,
                                std::vector<test::SdtService> services)
{
    test::SectionHeader header;
    header.version = version;
    test::TestSectionSet sections(0x11, {test::sdt(actual, transportStreamId, 0x0001, services, header)});
    return std::make_unique<SdtTable>(sections, nullptr);
}

// The version is fixed at 5, which is why the NIT rows expected below read "(ver5)"; `first` fills
// the first descriptor loop, and each stream entry brings its own second loop.
std::unique_ptr<NitTable> nitOf(bool actual, uint16_t networkId, const Bytes& first,
                                std::vector<test::TransportStreamEntry> streams)
{
    test::SectionHeader header;
    header.version = 5;
    test::TestSectionSet sections(0x10, {test::nit(actual, networkId, first, streams, header)});
    return std::make_unique<NitTable>(sections, nullptr, nullptr);
}

// No header is passed, so the version stays at the default and the expected rows read "(ver0)".
std::unique_ptr<BatTable> batOf(uint16_t bouquetId, const Bytes& first, std::vector<test::TransportStreamEntry> streams)
{
    test::TestSectionSet sections(0x11, {test::bat(bouquetId, first, streams)});
    return std::make_unique<BatTable>(sections, nullptr);
}

// The loop checks seen from each table kind; the table rules' own findings are tested with each rule.
using TableRuleLoops = test::RuleFixture;

TEST_F(TableRuleLoops, EveryLoopOfEveryTableKindIsWalkedWithItsLocation)
{
    // Only service 17 carries the empty descriptor; service 16 has an empty loop and must give no
    // row, so the single expected row also proves that the right service is named.
    auto sdt = sdtOf(false, 0x0004, 2, {{16, false, true, 4, false, Bytes{}}, {17, false, true, 4, false, kEmpty}});
    runRule(factory->newSDTRule(sdt.get()), log.get());
    EXPECT_EQ(takeRowsOf(".EmptyDescriptor"), (std::vector<std::string>{
                              "SDT.EmptyDescriptor|SDT 0x0004 (ver2) service 17 Descriptor(0x4B) empty descriptor present"}));

    // One empty descriptor in each loop: the two rows differ only in the loop they name.
    auto nit = nitOf(false, 0x3001, kEmpty, {{0x0004, 0x0001, kEmpty}});
    runRule(factory->newNITRule(nit.get()), log.get());
    EXPECT_EQ(takeRowsOf(".EmptyDescriptor"), (std::vector<std::string>{
                              "NIT.EmptyDescriptor|NIT 0x3001 (ver5) 1st Loop Descriptor(0x4B) empty descriptor present",
                              "NIT.EmptyDescriptor|NIT 0x3001 (ver5) 2nd Loop Descriptor(0x4B) empty descriptor present"}));

    // The BAT location text names no loop, so the two rows are identical; it is their count that
    // shows both loops were walked.
    auto bat = batOf(0x1001, kEmpty, {{0x0004, 0x0001, kEmpty}});
    runRule(factory->newBATRule(bat.get()), log.get());
    EXPECT_EQ(takeRowsOf(".EmptyDescriptor"), (std::vector<std::string>{
                              "BAT.EmptyDescriptor|BAT 0x1001 (ver0) Descriptor(0x4B) empty descriptor present",
                              "BAT.EmptyDescriptor|BAT 0x1001 (ver0) Descriptor(0x4B) empty descriptor present"}));

    const Bytes totSection = test::tot(test::utcTime(2024, 3, 1, 12, 0, 0), kEmpty);
    TdtTotTable tot(totSection, nullptr, 0x14);
    runRule(factory->newTimeTableRule(&tot), log.get());
    EXPECT_EQ(takeRowsOf(".EmptyDescriptor"), (std::vector<std::string>{"TOT.EmptyDescriptor|TOT Descriptor(0x4B) empty descriptor present"}));

    // A TDT holds only the time and no descriptor loop, so the same rule factory call must yield
    // no row here.
    const Bytes tdtSection = test::tdt(test::utcTime(2024, 3, 1, 12, 0, 0));
    TdtTotTable tdt(tdtSection, nullptr, 0x14);
    runRule(factory->newTimeTableRule(&tdt), log.get());
    EXPECT_TRUE(takeRowsOf(".EmptyDescriptor").empty());

    // Without a table there is no rule to run: the factory answers null for each kind.
    EXPECT_EQ(factory->newSDTRule(nullptr), nullptr);
    EXPECT_EQ(factory->newNITRule(nullptr), nullptr);
    EXPECT_EQ(factory->newBATRule(nullptr), nullptr);
    EXPECT_EQ(factory->newTimeTableRule(nullptr), nullptr);
}

TEST(RuleLocationFactoryKinds, OtherTablesTakeTheActualTableIds)
{
    auto factory = newRuleLocationFactory();
    auto sdt = sdtOf(false, 0x0004, 2, {});
    EXPECT_STREQ(factory->forSdt(sdt.get())->getText(), "SDT 0x0004 (ver2)");
    // The table is built as SDT other, whose table_id in DVB is 0x46, yet its location carries
    // 0x42. Code reading the location therefore cannot tell actual from other by this id; the NIT
    // below behaves alike, with 0x40 in place of 0x41.
    EXPECT_EQ(factory->forSdt(sdt.get())->getTableId(), 0x42);
    auto nit = nitOf(false, 0x3001, {}, {});
    EXPECT_EQ(factory->forNit(nit.get())->getTableId(), 0x40);
    EXPECT_STREQ(factory->forNit(nit.get())->getTableName(), "NIT");
    const Bytes tdtSection = test::tdt(test::utcTime(2024, 3, 1, 12, 0, 0));
    TdtTotTable tdt(tdtSection, nullptr, 0x14);
    auto location = factory->forTimeTable(&tdt);
    EXPECT_STREQ(location->getText(), "TDT");
    EXPECT_STREQ(location->getTableName(), "TDT");
}

TEST(SITableStoreSi, ActualMarksFollowTheTablesAndAreForgottenAtClear)
{
    SITableStore store(nullptr);
    EXPECT_EQ(store.getActualSdt(), nullptr);
    auto other = sdtOf(false, 0x0004, 1, {});
    store.storeSdt(other.get());
    EXPECT_EQ(store.getActualSdt(), nullptr);  // no SDT actual yet
    // A lookup without a side falls back to the SDT other when no actual one is stored.
    EXPECT_NE(store.findSdt(0x0004), nullptr);

    auto actual = sdtOf(true, 0x0004, 2, {});
    store.storeSdt(actual.get());
    // Asserted rather than expected, because the next line dereferences the result.
    ASSERT_NE(store.getActualSdt(), nullptr);
    EXPECT_EQ(store.getActualSdt()->getVersionNumber(), 2);
    // An SDT other of the same transport stream is kept apart: the actual one stays, and each
    // kind is found on its own side.
    auto otherAgain = sdtOf(false, 0x0004, 3, {});
    // Same transport stream id as the actual SDT but version 3, so the version returned by each
    // lookup shows which of the two was found.
    store.storeSdt(otherAgain.get());
    EXPECT_EQ(store.getActualSdt()->getVersionNumber(), 2);
    EXPECT_EQ(store.findSdt(0x0004)->getVersionNumber(), 2) << "the actual one first";
    EXPECT_EQ(store.findSdt(0x0004, SITableStore::Side::Actual)->getVersionNumber(), 2);
    EXPECT_EQ(store.findSdt(0x0004, SITableStore::Side::Other)->getVersionNumber(), 3);

    auto nit = nitOf(true, 0x3001, {}, {});
    store.storeNit(nit.get());
    EXPECT_NE(store.getActualNit(), nullptr);
    const Bytes totSection = test::tot(test::utcTime(2024, 3, 1, 12, 0, 0), {});
    TdtTotTable tot(totSection, nullptr, 0x14);
    // TDT and TOT arrive through the same call but are kept separately: storing a TOT leaves the
    // TDT unset.
    store.storeTimeTable(&tot);
    EXPECT_NE(store.getTot(), nullptr);
    EXPECT_EQ(store.getTdt(), nullptr);

    store.clear();
    EXPECT_EQ(store.findSdt(0x0004), nullptr);
    EXPECT_EQ(store.getTot(), nullptr);
    // The next input's SDT other is not taken for an actual one.
    store.storeSdt(other.get());
    EXPECT_EQ(store.getActualSdt(), nullptr);
    // The temporary table lives until the end of this statement, and the check after it only
    // compares the returned pointer with null.
    store.storeNit(nitOf(false, 0x3001, {}, {}).get());
    EXPECT_EQ(store.getActualNit(), nullptr);
}

}  // namespace
}  // namespace orv
