// The EMMECM, SOFTWAREUPDATE, METADATA and carousel lists: the component registry's real records
// over handlers that answer set counts, one table of cases per list, compared cell by cell.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/streams/StreamHandlers.h"
#include "engine/model/components/ComponentRecords.h"
#include "engine/reports/lists/CaCarouselListReports.h"
#include "model/RecordingViews.h"
#include "support/ClockFeed.h"

namespace orv {
namespace {

using Cells = std::vector<std::string>;

// A stopped carousel handler: the counts a component record forwards.
struct CarouselCounts {
    // Every count starts at zero, so a default-constructed value stands for a carousel that
    // received nothing. The cases copy such a value and raise only the fields they need.
    uint32_t sections = 0, dsis = 0, diis = 0, blocks = 0, modules = 0, objects = 0, groups = 0, lastEvents = 0;
    uint32_t notDecoded = 0;  // of the sections, those a Stop kept from the decoding
    // Settles both isCarousel and isSoftwareUpdate, which always give opposite answers here.
    bool objectCarousel = false;
    CarouselLosses losses{};
};

// Answers every query from fixed counts. Starting, stopping or setting a PID changes nothing, so a
// row depends only on the numbers of its case. The tests declare a handler before the list whose
// records get its address, so it is destroyed after them.
class CountsCarousel final : public CarouselHandlerPort {
public:
    explicit CountsCarousel(const CarouselCounts& counts) : c_(counts) {}
    int setPid(uint16_t) override { return -1; }
    int onPmt(PmtTable*) override { return -1; }
    int requestAssociationTag(uint16_t) override { return 0; }
    int setDecodeFiles(uint8_t) override { return 0; }
    int start() override { return 0; }
    int stop() override { return 0; }
    uint32_t getSectionCount() override { return c_.sections; }
    uint32_t getModuleFileCount() override { return c_.modules; }
    uint32_t getObjectCount() override { return c_.objects; }
    bool isSoftwareUpdate() override { return !c_.objectCarousel; }
    bool isCarousel() override { return c_.objectCarousel; }
    uint32_t getLastEventCount() override { return c_.lastEvents; }
    // The group count travels through the stream event getter: a software update case with groups
    // = 2 expects "2" in its Groups column.
    uint32_t getStreamEventCount() override { return c_.groups; }
    uint32_t getDsiCount() override { return c_.dsis; }
    uint32_t getDiiCount() override { return c_.diis; }
    uint32_t getBlockCount() override { return c_.blocks; }
    CarouselLosses getLosses() override { return c_.losses; }
    uint32_t getNotDecodedCount() override { return c_.notDecoded; }

private:
    // A copy, so changing the counts given to the constructor afterwards has no effect on the
    // answers.
    CarouselCounts c_;
};

// A stopped EMM or ECM dumper: its section count and the table_ids it received, ascending.
class CountsDumper final : public TableDumperPort {
public:
    // The ids are kept in the order given and are not sorted or checked for duplicates, so a case
    // has to list them ascending itself.
    CountsDumper(uint32_t sections, std::vector<uint8_t> tableIds) : sections_(sections), tableIds_(std::move(tableIds)) {}
    int setPid(uint16_t) override { return 0; }
    int setAuxiliaryValue(uint16_t) override { return 0; }
    int start() override { return 0; }
    int stop() override { return 0; }
    uint32_t getSectionCount() override { return sections_; }
    // Writes at most max ids and returns how many it wrote, not how many there are: five ids with
    // a max of 3 put the first three in out and return 3. Without ids, or with a max of 0, it
    // returns 0 and leaves out untouched.
    int listTableIds(uint8_t* out, int max) override
    {
        int n = 0;
        // The test against max keeps the writes inside the caller's buffer, and the one against
        // the size keeps the reads inside the vector. The cast keeps that comparison between
        // signed numbers.
        for (; n < max && n < int(tableIds_.size()); ++n)
            out[n] = tableIds_[size_t(n)];
        return n;
    }
    void closeWriters() override {}

private:
    uint32_t sections_;
    std::vector<uint8_t> tableIds_;
};

// What one update left in the view, split into two vectors of equal length: priorities[i] belongs
// to rows[i].
struct Written {
    std::vector<Cells> rows;
    std::vector<int> priorities;
};

// Runs one update over the components and copies out every row the view then holds. The pointer
// may be null, which the last test uses for the case of no list at all.
Written update(ListReport& report, test::RecordingListView& view, const ComponentList* components)
{
    ListReportInput input;
    input.components = components;
    // The tests expect -1 for filled, empty and null lists alike, so here it does not signal a
    // failure. The check is not fatal: the rows are still collected and compared after a mismatch.
    EXPECT_EQ(report.update(input), -1);
    Written out;
    for (const test::RecordedRow& row : view.rows) {
        out.rows.push_back(row.cells);
        out.priorities.push_back(row.priority);
    }
    return out;
}

// ---------------------------------------------------------------- EMMECM

TEST(EmmEcmList, SectionsAndUpToThreeTableIdsOrAnErrorWithoutSections)
{
    struct Case {
        const char* name;
        uint32_t sections;
        std::vector<uint8_t> tableIds;
        // The name and the PID come before these cells and are added in the loop, since they do
        // not vary between the cases.
        Cells tail;  // Sections, TableId(s), Comments
        int priority;
    };
    // Only the section count decides about the error: 3 sections without a listed table_id give
    // "-" but no comment and priority 0, while 0 sections give priority 1. The count of 70000 lies
    // above 65535, so a value cut to 16 bits would show up as 4464.
    const Case cases[] = {
        {"TwoTableIds", 12, {0x80, 0x81}, {"12", "0x80,0x81", ""}, 0},
        {"NoSection", 0, {}, {"0", "-", "No Sections Found"}, 1},
        {"FiveTableIdsShowThree", 40, {0x82, 0x84, 0x86, 0x88, 0x8E}, {"40", "0x82,0x84,0x86", ""}, 0},
        {"SeventyThousandSections", 70000, {0x80}, {"70000", "0x80", ""}, 0},
        {"SectionsButNoTableIdListed", 3, {}, {"3", "-", ""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the list and the report, so it is still alive whenever either of them
        // could reach it through the record.
        CountsDumper dumper(c.sections, c.tableIds);
        ComponentList list;
        list.push_back(CaRecord::newEcmRecord(0x0015, 3401, 0x0B00, &dumper));
        test::RecordingListView view;
        // No clock is passed here, and a PID without sections is then reported as an error
        // straight away. That differs from a clock that was passed but never fed, for which the
        // next test expects "length unknown" and priority 0.
        EmmEcmListReport report(&view);
        const Written written = update(report, view, &list);
        // The name is read back from the record, so this test requires the report to show it first
        // but does not fix its wording.
        Cells expected = {list.front()->getName(), "0x0015"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        // Comparing the whole table, not just one row, also fails when the report writes an extra
        // row or none.
        EXPECT_EQ(written.rows, std::vector<Cells>{expected});
        EXPECT_EQ(written.priorities, std::vector<int>{c.priority});
    }
}

// A CA PID without sections is an absence only once it was read for a CA system's cycle (10 s):
// from where the table that named it was handled, when the record knows it, else from the start of
// the capture. A shorter stretch, or one whose length the stream does not give, says what was read.
TEST(EmmEcmList, APidWithoutSectionsIsAnErrorOnlyInACaptureOfACaCycle)
{
    struct Case {
        const char* name;
        std::optional<uint64_t> bytes;  // routed at 1,000,000 bytes a second; none: not timed
        const char* comment;
        int priority;
        std::optional<uint64_t> readFrom = {};  // the byte the PID was read from
        // Selects the kind of record, and with it the wording for a short stretch: "after the CAT"
        // for an EMM, "after its PMT" for an ECM.
        bool emm = false;
    };
    // The stretch read is the routed bytes less readFrom, over the rate: (12,000,000 - 2,500,000)
    // / 1,000,000 = 9.5 s, too short for an error, while reading from byte 2,000,000 gives 10 s
    // and the error. The limit itself therefore counts as a full cycle. The EMM case gives
    // (120,000 - 80,000) / 1,000,000 = 0.04 s.
    const Case cases[] = {
        {"a capture of 0.13 s", 130000, "No Sections in the 0.13 s of the capture", 0},
        {"a capture of 9.9 s", 9900000, "No Sections in the 9.9 s of the capture", 0},
        {"a capture of 10 s", 10000000, "No Sections Found", 1},
        {"a capture of unknown length", std::nullopt, "No Sections in the capture (length unknown)", 0},
        {"read for 9.5 s of 12 s", 12000000, "No Sections in the 9.5 s read after its PMT", 0, 2500000},
        {"read for 10 s of 12 s", 12000000, "No Sections Found", 1, 2000000},
        {"an EMM read for 0.04 s", 120000, "No Sections in the 0.04 s read after the CAT", 0, 80000, true},
        {"read for an unknown length", std::nullopt, "No Sections in the capture (length unknown)", 0, 80000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamClock clock;
        // Without a byte count the clock stays unfed and can give no length. Knowing where the
        // reading began does not help then, as the last case shows.
        if (c.bytes)
            test::runClock(clock, 1000000, *c.bytes);
        CountsDumper none(0, {});
        CountsDumper some(5, {0x80});
        ComponentList list;
        if (c.emm)
            list.push_back(CaRecord::newEmmRecord(0x0015, 0x0B00, &none, c.readFrom));
        else
            list.push_back(CaRecord::newEcmRecord(0x0015, 3401, 0x0B00, &none, c.readFrom));
        // The control row: same clock and same starting byte, but with 5 sections. It must keep an
        // empty comment and priority 0 however short the capture was.
        list.push_back(CaRecord::newEcmRecord(0x0016, 3401, 0x0B00, &some, c.readFrom));
        test::RecordingListView view;
        EmmEcmListReport report(&view, &clock);
        const Written written = update(report, view, &list);
        EXPECT_EQ(written.rows, (std::vector<Cells>{{list[0]->getName(), "0x0015", "0", "-", c.comment},
                                                   {list[1]->getName(), "0x0016", "5", "0x80", ""}}));
        EXPECT_EQ(written.priorities, (std::vector<int>{c.priority, 0}));
    }
}

// The error row is second in the list and stays second, so rows follow the order of the components
// and not their priority.
TEST(EmmEcmList, EmmAndEcmRecordsKeepTheirOrder)
{
    CountsDumper emm(2, {0x82});
    CountsDumper ecm(0, {});
    ComponentList list;
    list.push_back(CaRecord::newEmmRecord(0x0100, 0x0500, &emm));
    list.push_back(CaRecord::newEcmRecord(0x1FFE, 1, 0x0500, &ecm));
    test::RecordingListView view;
    EmmEcmListReport report(&view);
    const Written written = update(report, view, &list);
    // Fatal on purpose of the indexing below: with fewer than two rows, rows[1] would read past
    // the end.
    ASSERT_EQ(written.rows.size(), 2u);
    EXPECT_EQ(written.rows[0], (Cells{list[0]->getName(), "0x0100", "2", "0x82", ""}));
    EXPECT_EQ(written.rows[1], (Cells{list[1]->getName(), "0x1FFE", "0", "-", "No Sections Found"}));
    EXPECT_EQ(written.priorities, (std::vector<int>{0, 1}));
}

// ---------------------------------------------------------------- SOFTWAREUPDATE

TEST(SoftwareUpdateList, TypeOuiAndTheCommentLadder)
{
    struct Case {
        const char* name;
        bool oad;
        CarouselCounts counts;
        Cells tail;  // OUI, Type, Groups, Modules, Comments
        int priority;
    };
    // The counts form a ladder, most of them copying an earlier one and adding what leads to the
    // next comment: no sections, sections without a DII, DIIs without blocks, blocks without a
    // complete module, complete modules. A change to an early step carries over into the later
    // copies.
    CarouselCounts none;
    CarouselCounts sectionsOnly;
    sectionsOnly.sections = 12;
    CarouselCounts twoLayerNoDii = sectionsOnly;
    // A received DSI is what turns the Type from "1-Layer" into "2-Layer"; without any section the
    // Type is "-".
    twoLayerNoDii.dsis = 1;
    twoLayerNoDii.groups = 2;
    CarouselCounts diiNoDdb = sectionsOnly;
    diiNoDdb.diis = 3;
    CarouselCounts blocks = diiNoDdb;
    blocks.blocks = 250;
    CarouselCounts complete = blocks;
    complete.modules = 4;
    complete.dsis = 1;
    complete.groups = 1;
    // The OAD cases set this flag together with oad and pass an OUI of 0. The OUI cell is then "-"
    // while nothing was received and "0x0000" once sections came, whereas the other cases show
    // 0x015A even without sections.
    CarouselCounts oadNone;
    oadNone.objectCarousel = true;
    CarouselCounts oadBlocks = blocks;
    oadBlocks.objectCarousel = true;
    // A module refused by a limit says so, never that its blocks made no module.
    CarouselCounts refused = blocks;
    refused.losses.modulesRefused = 1;
    CarouselCounts completeButLost = complete;
    // Modules did complete here, yet the loss still brings a comment and raises the priority to 1.
    completeButLost.losses.modulesNotInflated = 2;
    CarouselCounts blocksAfterDsi = blocks;
    blocksAfterDsi.dsis = 1;
    // A stopped scan: sections the Stop kept from the decoding may hold a DSI, DIIs and blocks.
    const auto stopped = [](CarouselCounts c) {
        // The parameter is a copy, so the same named counts can serve a finished and a stopped
        // case side by side.
        c.notDecoded = 5;
        return c;
    };
    // With sections left undecoded and no DSI seen, the Type is "-" and not "1-Layer", because a
    // DSI may be among them; a DSI already seen keeps "2-Layer". The stop note has priority 0 and
    // takes the place of the missing-DII or missing-module comment. Complete modules need no note,
    // and a refusal is shown instead of the note, with priority 1.
    const Case cases[] = {
        {"SsuWithoutSections", false, none, {"0x015A", "-", "0", "0", "No Sections found"}, 1},
        {"OneLayerWithoutDii", false, sectionsOnly, {"0x015A", "1-Layer", "0", "0", "12 sections, no DIIs"}, 1},
        {"TwoLayerWithoutDii", false, twoLayerNoDii, {"0x015A", "2-Layer", "2", "0", "12 sections, no DIIs"}, 1},
        {"OneLayerWithDiisButNoDdb", false, diiNoDdb, {"0x015A", "1-Layer", "0", "0", "No Modules"}, 1},
        {"BlocksButNoModule", false, blocks, {"0x015A", "1-Layer", "0", "0", "250 data blocks, no complete modules"}, 1},
        {"CompleteModules", false, complete, {"0x015A", "2-Layer", "1", "4", ""}, 0},
        {"OadWithoutSections", true, oadNone, {"-", "-", "0", "0", "No Sections found"}, 1},
        {"OadWithBlocks", true, oadBlocks, {"0x0000", "Object", "0", "0", "250 data blocks, no complete modules"}, 1},
        {"BlocksOfARefusedModule", false, refused, {"0x015A", "1-Layer", "0", "0", "1 modules refused"}, 1},
        {"CompleteModulesAndTwoThatDidNotInflate", false, completeButLost,
         {"0x015A", "2-Layer", "1", "4", "2 modules not inflated"}, 1},
        {"StoppedWithoutDii", false, stopped(sectionsOnly),
         {"0x015A", "-", "0", "0", "12 sections, 5 not decoded (scan stopped)"}, 0},
        {"StoppedAfterADsiAndBlocks", false, stopped(blocksAfterDsi),
         {"0x015A", "2-Layer", "0", "0", "12 sections, 5 not decoded (scan stopped)"}, 0},
        {"StoppedAfterCompleteModules", false, stopped(complete), {"0x015A", "2-Layer", "1", "4", ""}, 0},
        {"StoppedAfterARefusal", false, stopped(refused), {"0x015A", "-", "0", "0", "1 modules refused"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountsCarousel handler(c.counts);
        ComponentList list;
        // The OUI follows from the oad flag, so a case cannot combine an OAD with a non-zero OUI.
        list.push_back(std::make_unique<SoftwareUpdateRecord>(0x0BB8, 3401, c.oad, c.oad ? 0 : 0x015A, &handler));
        test::RecordingListView view;
        SoftwareUpdateListReport report(&view);
        const Written written = update(report, view, &list);
        Cells expected = {list.front()->getName(), "0x0BB8"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(written.rows, std::vector<Cells>{expected});
        EXPECT_EQ(written.priorities, std::vector<int>{c.priority});
    }
}

// ---------------------------------------------------------------- METADATA and the carousel lists

TEST(MetadataList, ModulesAndObjectsAndACommentOnlyForWhatWasLost)
{
    // Nothing received at all is no complaint in this list: the row shows two zeros, an empty
    // comment and priority 0, unlike in the software update and object carousel lists.
    CarouselCounts nothing;
    CarouselCounts some;
    some.sections = 9;
    some.modules = 2;
    some.objects = 7;
    CarouselCounts lost = some;
    // The losses come on top of the counts: the row still shows 2 modules and 7 objects. Several
    // kinds of loss share the comment cell, joined by a comma without a space.
    lost.losses.objectsNotExported = 3;
    lost.losses.pathsRefused = 1;
    CountsCarousel empty(nothing);
    CountsCarousel full(some);
    CountsCarousel lossy(lost);
    ComponentList list;
    list.push_back(std::make_unique<MetadataRecord>(0x0101, 5, &empty));
    list.push_back(std::make_unique<MetadataRecord>(0x0102, 6, &full));
    list.push_back(std::make_unique<MetadataRecord>(0x0103, 7, &lossy));
    test::RecordingListView view;
    MetadataListReport report(&view);
    const Written written = update(report, view, &list);
    EXPECT_EQ(written.rows, (std::vector<Cells>{{"Program 5 Metadata Service", "0x0101", "0", "0", ""},
                                                {"Program 6 Metadata Service", "0x0102", "2", "7", ""},
                                                {"Program 7 Metadata Service", "0x0103", "2", "7",
                                                 "3 objects not exported,1 paths refused"}}));
    EXPECT_EQ(written.priorities, (std::vector<int>{0, 0, 1}));
}

TEST(CarouselList, ModulesObjectsAndTheCommentLadder)
{
    struct Case {
        const char* name;
        CarouselCounts counts;
        Cells tail;  // Modules, Objects, Comments
        int priority;
    };
    // The arguments are positional, and notDecoded comes after the losses, so a stopped case that
    // lost nothing has to write {} in their place. The DSI and group counts stay 0.
    auto counts = [](uint32_t sections, uint32_t diis, uint32_t blocks, uint32_t modules, uint32_t objects,
                     CarouselLosses losses = {}, uint32_t notDecoded = 0) {
        CarouselCounts c;
        c.notDecoded = notDecoded;
        c.objectCarousel = true;
        c.sections = sections;
        c.diis = diis;
        c.blocks = blocks;
        c.modules = modules;
        c.objects = objects;
        c.losses = losses;
        return c;
    };
    // Filled by position: objects not exported, modules refused, modules not inflated, paths
    // refused, as the expected comment of "ObjectsAndEverythingLost" spells out. Reordering the
    // fields of the struct would silently change what these cases mean.
    const CarouselLosses everything{425, 3, 1, 2};
    const CarouselLosses refusedModule{0, 1, 0, 0};
    const CarouselLosses notInflated{0, 0, 30, 0};
    // The first missing stage wins: "NoDii" has 7 blocks too, but its comment is about the DIIs. A
    // loss replaces the comment on blocks without modules, since it explains them, but is appended
    // to "No Objects Found" and to the stop note. The stop note alone keeps priority 0, a loss
    // beside it makes it 1, and once objects were found a stop is not mentioned.
    const Case cases[] = {
        {"Objects", counts(500, 2, 400, 49, 455), {"49", "455", ""}, 0},
        {"ModulesWithoutObjects", counts(500, 2, 400, 3, 0), {"3", "0", "No Objects Found"}, 1},
        {"NoSection", counts(0, 0, 0, 0, 0), {"0", "0", "No Sections found"}, 1},
        {"NoDii", counts(7, 0, 7, 0, 0), {"0", "0", "7 sections, no DIIs"}, 1},
        {"NoDdb", counts(7, 1, 0, 0, 0), {"0", "0", "No Modules Found"}, 1},
        {"BlocksWithoutModules", counts(7, 1, 6, 0, 0), {"0", "0", "6 data blocks, no complete modules"}, 1},
        {"ObjectsAndEverythingLost", counts(500, 2, 400, 49, 455, everything),
         {"49", "455", "425 objects not exported,3 modules refused,1 modules not inflated,2 paths refused"}, 1},
        {"ModulesWithoutObjectsAndARefusal", counts(500, 2, 400, 3, 0, refusedModule),
         {"3", "0", "No Objects Found,1 modules refused"}, 1},
        {"BlocksOfARefusedModule", counts(7, 1, 6, 0, 0, refusedModule), {"0", "0", "1 modules refused"}, 1},
        {"BlocksOfAModuleThatDidNotInflate", counts(7, 1, 6, 0, 0, notInflated), {"0", "0", "30 modules not inflated"}, 1},
        // A stopped scan: what the sections the Stop kept from the decoding hold is not known.
        {"StoppedWithoutDii", counts(7, 0, 0, 0, 0, {}, 7), {"0", "0", "7 sections, 7 not decoded (scan stopped)"}, 0},
        {"StoppedAfterBlocks", counts(7, 1, 6, 0, 0, {}, 1), {"0", "0", "7 sections, 1 not decoded (scan stopped)"}, 0},
        {"StoppedAfterModules", counts(500, 2, 400, 3, 0, {}, 2), {"3", "0", "500 sections, 2 not decoded (scan stopped)"}, 0},
        {"StoppedAfterModulesAndARefusal", counts(500, 2, 400, 3, 0, refusedModule, 2),
         {"3", "0", "500 sections, 2 not decoded (scan stopped),1 modules refused"}, 1},
        {"StoppedAfterObjects", counts(500, 2, 400, 49, 455, {}, 2), {"49", "455", ""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountsCarousel handler(c.counts);
        ComponentList list;
        // The record takes its name as text here, and the row must repeat it unchanged.
        list.push_back(std::make_unique<CarouselRecord>(0x1C21, "Program 4164 MHEG-5", &handler));
        test::RecordingListView view;
        CarouselListReport report(&view);
        const Written written = update(report, view, &list);
        Cells expected = {"Program 4164 MHEG-5", "0x1C21"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(written.rows, std::vector<Cells>{expected});
        EXPECT_EQ(written.priorities, std::vector<int>{c.priority});
    }
}

// ---------------------------------------------------------------- empty lists and the frame

TEST(CaCarouselLists, AnEmptyListHasItsMessageRowAndNoListWritesNothing)
{
    struct Case {
        const char* name;
        // A plain function pointer, which the lambdas below can convert to only because they
        // capture nothing.
        std::unique_ptr<ListReport> (*make)(SIListView*);
        Cells columns;
        // May hold fewer cells than there are columns: METADATA and MHEG5 have five columns but a
        // message row of three cells.
        Cells row;
    };
    const Case cases[] = {
        {"EMMECM", [](SIListView* v) { return newEmmEcmListReport(v); },
         {"EMM/ECM", "PID", "Sections", "TableId(s)", "Comments"},
         {"No EMM/ECM found", "", "", "", ""}},
        {"SOFTWAREUPDATE", [](SIListView* v) { return newSoftwareUpdateListReport(v); },
         {"Software Update", "PID", "OUI", "Type", "Groups", "Modules", "Comments"},
         {"No Download Carousels", "", "", "", "", ""}},
        {"METADATA", [](SIListView* v) { return newMetadataListReport(v); }, {"Metadata Service", "PID", "Modules", "Objects", "Comments"},
         {"No TV-Anytime Metadata Carousels Found", "", ""}},
        {"MHEG5", [](SIListView* v) { return newCarouselListReport(v); }, {"Object Carousel", "PID", "Modules", "Objects", "Comments"},
         {"No Carousels Found", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingListView view;
        std::unique_ptr<ListReport> report = c.make(&view);
        // Checked before the first update, so the headings must already be set when the report is
        // created.
        EXPECT_EQ(view.columns, c.columns);
        // A null list means there is nothing to report on and leaves the view without rows. An
        // empty list, tried next on the same report, means that nothing was found and gets the
        // message row.
        EXPECT_TRUE(update(*report, view, nullptr).rows.empty());
        const ComponentList empty;
        const Written written = update(*report, view, &empty);
        EXPECT_EQ(written.rows, std::vector<Cells>{c.row});
        // The message row is information and not an error, hence priority 0.
        EXPECT_EQ(written.priorities, std::vector<int>{0});
        // Without a view nothing is written and nothing fails.
        const ComponentList none;
        // The component list is the last of the six pointers. It is passed empty and not null, so
        // the report reaches the case in which it would write its message row and has to cope with
        // the absent view there.
        EXPECT_EQ(c.make(nullptr)->update(ListReportInput{nullptr, nullptr, nullptr, nullptr, nullptr, &none}), -1);
    }
}

}  // namespace
}  // namespace orv
