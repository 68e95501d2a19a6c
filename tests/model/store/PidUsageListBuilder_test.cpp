// The PID usage map built from the kept tables of an input.

#include "engine/model/store/PidUsageListBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/model/store/SITableStore.h"
#include "model/store/ModelFixtures.h"

namespace orv {
namespace {

using test::Bytes;
using Rows = std::vector<std::string>;

// One record as a line: PID, label, programs that listed it and its flags.
std::string usageLine(const PidUsageRecord& r)
{
    char head[32];
    std::snprintf(head, sizeof head, "0x%04X ", r.pid);
    std::string line = head + r.label;
    if (r.isProgramPid) {
        line += " [" + std::to_string(r.referenceCount) + ":";
        const uint32_t listed = std::min<uint32_t>(r.referenceCount, PidUsageRecord::kMaxPrograms);
        for (uint32_t i = 0; i < listed; ++i)
            line += (i ? "," : "") + std::to_string(r.programs[i]);
        line += " v" + std::to_string(r.pmtVersion) + "]";
    }
    if (r.isPcr) {
        line += " pcr of ";
        for (size_t i = 0; i < r.pcrPrograms.size(); ++i)
            line += (i ? "," : "") + std::to_string(r.pcrPrograms[i]);
    }
    if (r.isPmt)
        line += " pmt";
    else if (r.isSi)
        line += " si";
    return line;
}

Rows usageLines(const PidUsageMap& map)
{
    Rows lines;
    for (const PidUsageRecord* record : map.values())
        lines.push_back(usageLine(*record));
    return lines;
}

struct UsageCase {
    const char* what;
    std::function<void(SITableStore&)> keep;
    Rows expected;  // every record, in the map's order
};

TEST(PidUsageListBuilder, RecordsOfEveryTableUseInTheMapsOrder)
{
    const std::vector<UsageCase> cases = {
        {"table PIDs: two NIT records, SDT and BAT on 0x0011, TDT and TOT on 0x0014",
         [](SITableStore& store) {
             store.storePat(test::patTable(1, {{0, 0x0010}, {5, 0x0100}}).get());
             store.storeSdt(test::sdtTable(1, {}).get());
             store.storeNit(test::nitTable(0x3001, {}).get());
             store.storeBat(test::batTable(0x0C01).get());
             store.storeTimeTable(test::timeTable(false).get());
             store.storeTimeTable(test::timeTable(true).get());
         },
         // Fed PAT, TDT, TOT, SDT, NIT, BAT: the search tree's pre-order follows.
         {"0x0000 PAT si", "0x0010 NIT si", "0x0010 NIT si", "0x0100 Program 5 PMT pmt", "0x0014 TDT/TOT si",
          "0x0014 TDT/TOT si", "0x0011 SDT si", "0x0011 BAT si"}},
        {"CAT and its EMM PIDs",
         [](SITableStore& store) {
             store.storeCat(
                 test::catTable(test::concat({test::caDescriptor(0x0500, 0x0020), test::caDescriptor(0x0100, 0x0021)}))
                     .get());
         },
         {"0x0001 CAT si", "0x0020 EMM France Telecom (0x0500)", "0x0021 EMM Canal Plus (0x0100)"}},
        {"an elementary PID listed by two programs; a video stream carrying the PCR",
         [](SITableStore& store) {
             store.storePmt(test::pmtTable(1, 0x0101, {{0x02, 0x0101}, {0x03, 0x0102}}, 3).get());
             store.storePmt(test::pmtTable(2, 0x1FFF, {{0x03, 0x0102}}, 7).get());
         },
         {"0x0101 Program 1 MPEG-2 Video Stream [1:1 v3] pcr of 1", "0x0102 Shared (2) MPEG-1 Audio Stream [2:1,2 v3]"}},
        {"a PCR-only PID, then shared by a second program; PCR_PID 0x1FFF adds nothing",
         [](SITableStore& store) {
             store.storePmt(test::pmtTable(1, 0x01FF, {{0x03, 0x0102}}).get());
             store.storePmt(test::pmtTable(2, 0x01FF, {{0x03, 0x0202}}).get());
             store.storePmt(test::pmtTable(3, 0x1FFF, {{0x03, 0x0302}}).get());
         },
         {"0x0102 Program 1 MPEG-1 Audio Stream [1:1 v0]", "0x01FF Shared (2) PCR PID [2:1,2 v0] pcr of 1,2",
          "0x0202 Program 2 MPEG-1 Audio Stream [1:2 v0]", "0x0302 Program 3 MPEG-1 Audio Stream [1:3 v0]"}},
        {"a PMT PID that both programs name their PCR PID: the PMT's record, and the programs' beside it",
         [](SITableStore& store) {
             store.storePat(test::patTable(1, {{1, 0x0101}, {2, 0x0200}}).get());
             store.storePmt(test::pmtTable(1, 0x0200, {{0x03, 0x0111}}).get());
             store.storePmt(test::pmtTable(2, 0x0200, {{0x03, 0x0211}}).get());
         },
         {"0x0000 PAT si", "0x0101 Program 1 PMT pmt", "0x0200 Program 2 PMT pmt",
          "0x0111 Program 1 MPEG-1 Audio Stream [1:1 v0]", "0x0200 Shared (2) PCR PID [2:1,2 v0] pcr of 1,2",
          "0x0211 Program 2 MPEG-1 Audio Stream [1:2 v0]"}},
        {"a stream of one program that another names its PCR PID: the PCR PID of that one only",
         [](SITableStore& store) {
             store.storePmt(test::pmtTable(1, 0x0101, {{0x02, 0x0101}, {0x03, 0x0102}}).get());
             store.storePmt(test::pmtTable(2, 0x0102, {{0x03, 0x0202}}).get());
         },
         {"0x0101 Program 1 MPEG-2 Video Stream [1:1 v0] pcr of 1", "0x0102 Shared (2) PCR PID [2:1,2 v0] pcr of 2",
          "0x0202 Program 2 MPEG-1 Audio Stream [1:2 v0]"}},
        {"an ECM PID named at program level by three programs and at stream level",
         [](SITableStore& store) {
             const Bytes ecm = test::caDescriptor(0x0500, 0x0050);
             store.storePmt(test::pmtTable(1, 0x1FFF, {{0x03, 0x0102, ecm}}, 0, ecm).get());
             store.storePmt(test::pmtTable(2, 0x1FFF, {}, 0, ecm).get());
         },
         {"0x0050 Shared (3) ECM France Telecom (0x0500) [3:1,1,2 v0]",
          "0x0102 Program 1 MPEG-1 Audio Stream [1:1 v0]"}},
        {"no PAT kept: no PAT record and no PMT records",
         [](SITableStore& store) { store.storePmt(test::pmtTable(9, 0x1FFF, {{0x1B, 0x0900}}).get()); },
         {"0x0900 Program 9 H.264 AVC Video Stream [1:9 v0]"}},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.what);
        SITableStore store(nullptr);
        c.keep(store);
        std::unique_ptr<PidUsageMap> map = store.buildPidUsage();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(usageLines(*map), c.expected);
    }
}

// Every record of a PID, in the order added, and what the PID is: every use, each named once.
TEST(PidUsageListBuilder, ALookupReturnsEveryRecordOfAPidAndNamesEveryUse)
{
    SITableStore store(nullptr);
    store.storeSdt(test::sdtTable(1, {}).get());
    store.storeBat(test::batTable(0x0C01).get());
    std::unique_ptr<PidUsageMap> map = store.buildPidUsage();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->size(), 2u);
    const auto records = map->recordsOf(0x0011);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->label, "SDT");
    EXPECT_EQ(records[1]->label, "BAT");
    const PidIdentity sdtAndBat = map->whatIs(0x0011);
    EXPECT_EQ(sdtAndBat.naming, PidIdentity::Naming::Now);
    EXPECT_EQ(sdtAndBat.label(), "SDT / BAT");
    EXPECT_TRUE(sdtAndBat.carriesSi());
    EXPECT_FALSE(sdtAndBat.carriesPmt());
    EXPECT_EQ(sdtAndBat.programUse, nullptr);
    EXPECT_TRUE(map->containsKey(0x0011));
    EXPECT_FALSE(map->containsKey(0x0012));
    EXPECT_TRUE(map->recordsOf(0x0012).empty());
    EXPECT_EQ(map->whatIs(0x0012).naming, PidIdentity::Naming::Never);
    EXPECT_EQ(map->whatIs(0x0012).label(), "");
}

TEST(PidUsageListBuilder, SeventyProgramsOnOnePidListSixtyFourAndCountSeventy)
{
    SITableStore store(nullptr);
    for (uint16_t program = 1; program <= 70; ++program)
        store.storePmt(test::pmtTable(program, 0x1FFF, {{0x03, 0x0400}}).get());
    std::unique_ptr<PidUsageMap> map = store.buildPidUsage();
    ASSERT_NE(map, nullptr);
    const PidUsageRecord* record = map->whatIs(0x0400).programUse;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->referenceCount, 70u);
    for (uint16_t i = 0; i < PidUsageRecord::kMaxPrograms; ++i)
        EXPECT_EQ(record->programs[i], i + 1);
    EXPECT_EQ(record->firstProgramNumber, 1);
    EXPECT_EQ(record->label, "Shared (70) MPEG-1 Audio Stream");
}

TEST(PidUsageListBuilder, LabelsAreCutToSixtyBytesOnACharacterBoundary)
{
    PidUsageRecord record;
    record.setLabel((std::string(59, 'a') + "\xC3\xA9").c_str());
    EXPECT_EQ(record.label, std::string(59, 'a'));
    record.setLabel((std::string(58, 'a') + "\xC3\xA9").c_str());
    EXPECT_EQ(record.label, std::string(58, 'a') + "\xC3\xA9");
    record.setLabel(nullptr);
    EXPECT_EQ(record.label, "");
}

TEST(PidUsageListBuilder, TheMapOutlivesItsBuilderAndTheStore)
{
    SITableStore store(nullptr);
    store.storePat(test::patTable(1, {{5, 0x0100}}).get());
    store.storePmt(test::pmtTable(5, 0x0101, {{0x02, 0x0101}}).get());
    std::unique_ptr<PidUsageMap> first = store.buildPidUsage();
    store.clear();
    // The next input keeps other tables; its map holds nothing of the first.
    store.storePat(test::patTable(2, {{6, 0x0200}}).get());
    std::unique_ptr<PidUsageMap> second = store.buildPidUsage();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(usageLines(*first),
              (Rows{"0x0000 PAT si", "0x0100 Program 5 PMT pmt", "0x0101 Program 5 MPEG-2 Video Stream [1:5 v0] pcr of 5"}));
    EXPECT_EQ(usageLines(*second), (Rows{"0x0000 PAT si", "0x0200 Program 6 PMT pmt"}));

    // reset frees what was built so far.
    PidUsageListBuilder builder;
    builder.addPat(store.getPat());
    builder.reset();
    EXPECT_TRUE(builder.takeMap()->empty());
}

}  // namespace
}  // namespace orv
