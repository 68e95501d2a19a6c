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
    // The bracket reads count, programs, PMT version: "[2:1,2 v3]" is a record that programs 1 and
    // 2 listed, with version 3 kept. Only program PIDs have it.
    if (r.isProgramPid) {
        line += " [" + std::to_string(r.referenceCount) + ":";
        // referenceCount goes on counting past the capacity of programs (it reaches 70 in a test
        // below), so the loop has to stop at kMaxPrograms or it would read beyond the stored
        // numbers.
        const uint32_t listed = std::min<uint32_t>(r.referenceCount, PidUsageRecord::kMaxPrograms);
        for (uint32_t i = 0; i < listed; ++i)
            line += (i ? "," : "") + std::to_string(r.programs[i]);
        line += " v" + std::to_string(r.pmtVersion) + "]";
    }
    // Independent of the bracket: a video stream that also carries the PCR shows both parts, and
    // pcrPrograms may hold fewer programs than the bracket lists.
    if (r.isPcr) {
        line += " pcr of ";
        for (size_t i = 0; i < r.pcrPrograms.size(); ++i)
            line += (i ? "," : "") + std::to_string(r.pcrPrograms[i]);
    }
    // At most one of the two marks is printed, and isPmt wins; a record with both flags set would
    // show only "pmt".
    if (r.isPmt)
        line += " pmt";
    else if (r.isSi)
        line += " si";
    return line;
}

// Every record, PID by PID in the map's order.
Rows usageLines(const PidUsageMap& map)
{
    // The order of pids() is kept, not sorted, because the expected rows also pin down the order
    // of the map.
    Rows lines;
    for (const uint16_t pid : map.pids())
        for (const std::unique_ptr<PidUsageRecord>& record : map.recordsOf(pid))
            lines.push_back(usageLine(*record));
    return lines;
}

// One input and the rows it must give. keep fills an empty store; the tables it passes are
// temporaries freed at the end of each statement, so the store has to work without holding on to
// those pointers.
struct UsageCase {
    const char* what;
    std::function<void(SITableStore&)> keep;
    Rows expected;  // every record, PID by PID in the map's order
};

TEST(PidUsageListBuilder, RecordsOfEveryTableUseInTheMapsOrder)
{
    const std::vector<UsageCase> cases = {
        {"table PIDs: two NIT records, SDT and BAT on 0x0011, TDT and TOT on 0x0014",
         [](SITableStore& store) {
             // The PAT's program 0 entry names 0x0010, giving the first NIT record; the NIT itself
             // gives the second. For the order, the PIDs go in as 0x0000, 0x0010, 0x0100, 0x0014,
             // 0x0011: each of the first three goes right of the one before, 0x0014 goes left of
             // 0x0100 and 0x0011 left of 0x0014. Visiting each node before its children gives
             // 0x0100 before 0x0014 and 0x0011.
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
             // The EMM rows have neither a mark nor a program bracket: they come from the CAT, so
             // no program lists them and they are not flagged as SI.
             store.storeCat(
                 test::catTable(test::concat({test::caDescriptor(0x0500, 0x0020), test::caDescriptor(0x0100, 0x0021)}))
                     .get());
         },
         {"0x0001 CAT si", "0x0020 EMM France Telecom (0x0500)", "0x0021 EMM Canal Plus (0x0100)"}},
        {"an elementary PID listed by two programs; a video stream carrying the PCR",
         [](SITableStore& store) {
             // Program 1's PCR PID is its own video PID, so the video record gains the PCR program
             // instead of a second record appearing. The audio is listed at version 3 and then at
             // version 7; the shared record keeps the 3 of the first.
             store.storePmt(test::pmtTable(1, 0x0101, {{0x02, 0x0101}, {0x03, 0x0102}}, 3).get());
             store.storePmt(test::pmtTable(2, 0x1FFF, {{0x03, 0x0102}}, 7).get());
         },
         {"0x0101 Program 1 MPEG-2 Video Stream [1:1 v3] pcr of 1", "0x0102 Shared (2) MPEG-1 Audio Stream [2:1,2 v3]"}},
        {"a PCR-only PID, then shared by a second program; PCR_PID 0x1FFF adds nothing",
         [](SITableStore& store) {
             // 0x0102 leads because a program's streams go in before its PCR PID. Were 0x01FF
             // added first, it would be the root of the tree and head the rows.
             store.storePmt(test::pmtTable(1, 0x01FF, {{0x03, 0x0102}}).get());
             store.storePmt(test::pmtTable(2, 0x01FF, {{0x03, 0x0202}}).get());
             store.storePmt(test::pmtTable(3, 0x1FFF, {{0x03, 0x0302}}).get());
         },
         {"0x0102 Program 1 MPEG-1 Audio Stream [1:1 v0]", "0x01FF Shared (2) PCR PID [2:1,2 v0] pcr of 1,2",
          "0x0202 Program 2 MPEG-1 Audio Stream [1:2 v0]", "0x0302 Program 3 MPEG-1 Audio Stream [1:3 v0]"}},
        {"a PMT PID that both programs name their PCR PID: the PMT's record, and the programs' beside it",
         [](SITableStore& store) {
             // The PMT record and the PCR record on 0x0200 stay apart because they are different
             // uses, while the two programs' PCR uses are alike and merge into one shared record.
             store.storePat(test::patTable(1, {{1, 0x0101}, {2, 0x0200}}).get());
             store.storePmt(test::pmtTable(1, 0x0200, {{0x03, 0x0111}}).get());
             store.storePmt(test::pmtTable(2, 0x0200, {{0x03, 0x0211}}).get());
         },
         {"0x0000 PAT si", "0x0101 Program 1 PMT pmt", "0x0200 Program 2 PMT pmt",
          "0x0200 Shared (2) PCR PID [2:1,2 v0] pcr of 1,2", "0x0111 Program 1 MPEG-1 Audio Stream [1:1 v0]",
          "0x0211 Program 2 MPEG-1 Audio Stream [1:2 v0]"}},
        {"a stream of one program that another names its PCR PID: a record per use, each its program's",
         [](SITableStore& store) {
             // Unlike a program whose PCR rides on its own stream, program 2 does not list 0x0102,
             // so its PCR use cannot be folded into program 1's audio record and gets its own.
             store.storePmt(test::pmtTable(1, 0x0101, {{0x02, 0x0101}, {0x03, 0x0102}}).get());
             store.storePmt(test::pmtTable(2, 0x0102, {{0x03, 0x0202}}).get());
         },
         {"0x0101 Program 1 MPEG-2 Video Stream [1:1 v0] pcr of 1", "0x0102 Program 1 MPEG-1 Audio Stream [1:1 v0]",
          "0x0102 Program 2 PCR PID [1:2 v0] pcr of 2", "0x0202 Program 2 MPEG-1 Audio Stream [1:2 v0]"}},
        {"an ECM PID named at program level by two programs and at stream level by the first: two programs",
         [](SITableStore& store) {
             // The PID is named three times but the count is 2: a program already in the record is
             // not counted again when its stream repeats the ECM.
             const Bytes ecm = test::caDescriptor(0x0500, 0x0050);
             store.storePmt(test::pmtTable(1, 0x1FFF, {{0x03, 0x0102, ecm}}, 0, ecm).get());
             store.storePmt(test::pmtTable(2, 0x1FFF, {}, 0, ecm).get());
         },
         {"0x0050 Shared (2) ECM France Telecom (0x0500) [2:1,2 v0]",
          "0x0102 Program 1 MPEG-1 Audio Stream [1:1 v0]"}},
        {"ECMs of one CA system on two PIDs and of another on the first: each worded by its own program and "
         "CA system, however its system was worded for another program",
         [](SITableStore& store) {
             // Sharing a record takes both the same PID and the same CA system. Programs 1 and 3
             // agree only on the PID, programs 1 and 2 only on the system, so three records
             // result, none of them "Shared".
             store.storePmt(test::pmtTable(1, 0x1FFF, {}, 0, test::caDescriptor(0x0500, 0x0050)).get());
             store.storePmt(test::pmtTable(2, 0x1FFF, {}, 0, test::caDescriptor(0x0500, 0x0051)).get());
             store.storePmt(test::pmtTable(3, 0x1FFF, {}, 0, test::caDescriptor(0x0100, 0x0050)).get());
         },
         {"0x0050 Program 1 ECM France Telecom (0x0500) [1:1 v0]", "0x0050 Program 3 ECM Canal Plus (0x0100) [1:3 v0]",
          "0x0051 Program 2 ECM France Telecom (0x0500) [1:2 v0]"}},
        {"one audio PID of four programs, three in English (one its PCR PID), one in German: each use "
         "described from its own descriptors, whatever was described for another program",
         [](SITableStore& store) {
             // Body of an ISO 639 language descriptor: three letters of the code, then an audio
             // type of 0.
             const auto language = [](const char* code) {
                 const uint8_t body[] = {uint8_t(code[0]), uint8_t(code[1]), uint8_t(code[2]), 0x00};
                 return test::descriptor(0x0A, body);
             };
             // German comes between the English programs on purpose: programs 3 and 4 must still
             // find the record of program 1, past the one added for program 2. Program 4 lists its
             // PCR PID as a stream, so it adds "pcr of 4" to that record rather than a PCR record.
             store.storePmt(test::pmtTable(1, 0x1FFF, {{0x03, 0x0102, language("eng")}}).get());
             store.storePmt(test::pmtTable(2, 0x1FFF, {{0x03, 0x0102, language("deu")}}).get());
             store.storePmt(test::pmtTable(3, 0x1FFF, {{0x03, 0x0102, language("eng")}}).get());
             store.storePmt(test::pmtTable(4, 0x0102, {{0x03, 0x0102, language("eng")}}).get());
         },
         {"0x0102 Shared (3) MPEG-1 Audio Stream (eng) [3:1,3,4 v0] pcr of 4",
          "0x0102 Program 2 MPEG-1 Audio Stream (deu) [1:2 v0]"}},
        {"no PAT kept: no PAT record and no PMT records",
         [](SITableStore& store) { store.storePmt(test::pmtTable(9, 0x1FFF, {{0x1B, 0x0900}}).get()); },
         {"0x0900 Program 9 H.264 AVC Video Stream [1:9 v0]"}},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each case, so no table of one case can show up in the rows of the next.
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
    // The size counts records, not PIDs: both records here are on 0x0011.
    EXPECT_EQ(map->size(), 2u);
    const PidUsageRecords records = map->recordsOf(0x0011);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->label, "SDT");
    EXPECT_EQ(records[1]->label, "BAT");
    const PidIdentity sdtAndBat = map->whatIs(0x0011);
    EXPECT_EQ(sdtAndBat.naming, PidIdentity::Naming::Now);
    EXPECT_EQ(sdtAndBat.label(), "SDT / BAT");
    EXPECT_TRUE(sdtAndBat.carriesSi());
    EXPECT_FALSE(sdtAndBat.carriesPmt());
    EXPECT_FALSE(sdtAndBat.listedByPrograms());
    EXPECT_TRUE(sdtAndBat.pcrPrograms().empty());
    EXPECT_TRUE(map->containsKey(0x0011));
    EXPECT_FALSE(map->containsKey(0x0012));
    // A PID without records gives an empty range, and an identity that can be asked for its label,
    // so callers need no check before the lookup.
    EXPECT_TRUE(map->recordsOf(0x0012).empty());
    EXPECT_EQ(map->whatIs(0x0012).naming, PidIdentity::Naming::Never);
    EXPECT_EQ(map->whatIs(0x0012).label(), "");
}

// One PID, six programs, six uses: program 2's PMT PID, program 1's MPEG-2 audio, program 3's PCR
// PID, program 4's ECM PID, program 5's private data and program 6's MPEG-1 audio. Each use is
// named as its program names it, the first four and a count of the rest; the PCR use by the
// program that names it its PCR PID.
TEST(PidUsageListBuilder, EachUseOfASharedPidIsNamedAsItsProgramNamesIt)
{
    SITableStore store(nullptr);
    // Only programs 1 to 3 are in the PAT; the PMTs of 4, 5 and 6 are kept and used without an
    // entry there. The PAT is taken first, which puts program 2's PMT use at the head of the
    // label.
    store.storePat(test::patTable(1, {{1, 0x0101}, {2, 0x0112}, {3, 0x0103}}).get());
    store.storePmt(test::pmtTable(1, 0x1FFF, {{0x04, 0x0112}}).get());
    store.storePmt(test::pmtTable(3, 0x0112, {{0x02, 0x0300}}).get());
    store.storePmt(test::pmtTable(4, 0x1FFF, {{0x02, 0x0400}}, 0, test::caDescriptor(0x0500, 0x0112)).get());
    store.storePmt(test::pmtTable(5, 0x1FFF, {{0x06, 0x0112}}).get());
    store.storePmt(test::pmtTable(6, 0x1FFF, {{0x03, 0x0112}}).get());
    std::unique_ptr<PidUsageMap> map = store.buildPidUsage();
    ASSERT_NE(map, nullptr);
    const PidIdentity shared = map->whatIs(0x0112);
    EXPECT_EQ(shared.records.size(), 6u);
    // Six uses, four of them worded, leave 6 - 4 = 2 for the count at the end.
    EXPECT_EQ(shared.label(), "Program 2 PMT / Program 1 MPEG-2 Audio Stream / Program 3 PCR PID / "
                              "Program 4 ECM France Telecom (0x0500) / 2 more uses");
    EXPECT_EQ(shared.pcrLabel(), "Program 3 PCR PID");
    EXPECT_EQ(shared.pcrPrograms(), (std::vector<uint16_t>{3}));
    // Program 2 leads the label, yet the answer is 1: the PMT use comes from the PAT and does not
    // count as a listing by a program. programLabel leaves it out for the same reason.
    EXPECT_EQ(shared.firstProgram(), 1);
    EXPECT_EQ(shared.programLabel().rfind("Program 1 MPEG-2 Audio Stream / Program 3 PCR PID / ", 0), 0u);
    // "Shared" is the wording for one use that several programs have in common; here each use
    // belongs to a single program.
    EXPECT_EQ(shared.label().find("Shared"), std::string::npos);
}

TEST(PidUsageListBuilder, SeventyProgramsOnOnePidListSixtyFourAndCountSeventy)
{
    SITableStore store(nullptr);
    // The same stream type without descriptors in each PMT words the use alike, so all 70 fall
    // into one record.
    for (uint16_t program = 1; program <= 70; ++program)
        store.storePmt(test::pmtTable(program, 0x1FFF, {{0x03, 0x0400}}).get());
    std::unique_ptr<PidUsageMap> map = store.buildPidUsage();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->recordsOf(0x0400).size(), 1u);
    const PidUsageRecord* record = map->recordsOf(0x0400).front().get();
    EXPECT_EQ(record->referenceCount, 70u);
    // The list keeps the programs that came first, in order: programs[0] is 1, programs[1] is 2.
    // Later ones raise only the count, which is also the number the label gives.
    for (uint16_t i = 0; i < PidUsageRecord::kMaxPrograms; ++i)
        EXPECT_EQ(record->programs[i], i + 1);
    EXPECT_EQ(record->firstProgramNumber, 1);
    EXPECT_EQ(record->label, "Shared (70) MPEG-1 Audio Stream");
}

TEST(PidUsageListBuilder, LabelsAreCutToSixtyBytesOnACharacterBoundary)
{
    PidUsageRecord record;
    // The last character takes two bytes, so 59 + 2 = 61 is over the limit. A cut at byte 60 would
    // leave half a character; it is dropped whole and 59 bytes stay.
    record.setLabel((std::string(59, 'a') + "\xC3\xA9").c_str());
    EXPECT_EQ(record.label, std::string(59, 'a'));
    // 58 + 2 = 60 fits exactly, so nothing is cut.
    record.setLabel((std::string(58, 'a') + "\xC3\xA9").c_str());
    EXPECT_EQ(record.label, std::string(58, 'a') + "\xC3\xA9");
    // Null is accepted and clears the label set before, rather than leaving it in place.
    record.setLabel(nullptr);
    EXPECT_EQ(record.label, "");
}

TEST(PidUsageListBuilder, TheMapOutlivesItsBuilderAndTheStore)
{
    SITableStore store(nullptr);
    store.storePat(test::patTable(1, {{5, 0x0100}}).get());
    store.storePmt(test::pmtTable(5, 0x0101, {{0x02, 0x0101}}).get());
    std::unique_ptr<PidUsageMap> first = store.buildPidUsage();
    // Cleared while the first map is still in use; its rows are compared only after the second map
    // is built, so a record still tied to the store or shared between builds would show.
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
    // After a reset, takeMap still returns a map, just an empty one, so the result can be
    // dereferenced.
    EXPECT_TRUE(builder.takeMap()->empty());
}

}  // namespace
}  // namespace orv
