// PROGLIST: one row per component of each program, the checks of its PID, and the findings.

#include "engine/reports/lists/ProgramListReport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/demux/PidStatistics.h"
#include "engine/core/engine/ListViewSet.h"
#include "engine/core/engine/ScanProgress.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/model/violations/ViolationSink.h"
#include "model/RecordingViews.h"

namespace orv {
namespace {

using Cells = std::vector<std::string>;

// Counts packets of a PID, clear or scrambled.
void sendPackets(PidStatistics& statistics, uint16_t pid, bool scrambled = false)
{
    std::array<uint8_t, 188> packet{};
    packet[0] = 0x47;
    packet[1] = static_cast<uint8_t>(pid >> 8);
    packet[2] = static_cast<uint8_t>(pid);
    packet[3] = scrambled ? 0x90 : 0x10;  // transport_scrambling_control '10' or '00', payload only
    statistics.countPacket(pid, packet.data(), 188);
}

struct ComponentSpec {
    uint16_t pid;
    const char* name;
    std::vector<uint8_t> tags{};
    bool elementaryStream = true;
    bool caDescriptor = false;
};

std::unique_ptr<ProgramEntry> program(uint16_t number, const std::string& name, std::vector<ComponentSpec> specs)
{
    auto entry = std::make_unique<ProgramEntry>(number, 0x1FFF, 0);
    entry->setName(name);
    for (const ComponentSpec& spec : specs) {
        ComponentEntry::Flags flags;
        flags.elementaryStream = spec.elementaryStream;
        flags.streamScrambled = spec.caDescriptor;
        auto component = std::make_unique<ComponentEntry>(spec.pid, spec.name, flags);
        for (uint8_t tag : spec.tags)
            component->addTag(tag);
        entry->addComponent(std::move(component));
    }
    return entry;
}

struct ProgramListFixture : ::testing::Test {
    ProgramListFixture()
        : views({"VIOLATIONS", "DYNAMICCHANGES", "PROGLIST"}),
          set(&views),
          log(newViolationLog(&progress, &set)),
          sink(newViolationSink(log.get(), &progress)),
          report(list(), &statistics, sink.get())
    {
        progress.reset(1);
    }
    test::RecordingListView* list() { return views.list("PROGLIST"); }
    std::vector<Cells> rows()
    {
        std::vector<Cells> cells;
        for (const test::RecordedRow& row : list()->rows)
            cells.push_back(row.cells);
        return cells;
    }
    int32_t update(const ProgramList& programs, WorkAfterAbort* work = nullptr, ListLeftOut modelLeftOut = {})
    {
        ListReportInput input;
        input.pidUsage = &usage;
        input.programs = &programs;
        input.work = work;
        input.modelLeftOut = modelLeftOut;
        return report.update(input);
    }

    test::RecordingViewManager views;
    ListViewSet set;
    ScanProgress progress;
    std::unique_ptr<ViolationLog> log;
    std::unique_ptr<ViolationSink> sink;
    PidStatistics statistics;
    PidUsageMap usage;
    ProgramListReport report;
};

TEST_F(ProgramListFixture, AnInputWithoutProgramsGetsOneMessageRow)
{
    EXPECT_EQ(list()->columns, (Cells{"Program", "PID", "Component", "Tag(s)", "Comments"}));
    ProgramList programs;
    EXPECT_EQ(update(programs), -1);
    EXPECT_EQ(rows(), (std::vector<Cells>{{"No Mpeg Programs found", "-", "-", "-", "-"}}));
    EXPECT_EQ(list()->rows[0].priority, 0);

    // Without the PID usage map or the program list nothing is written.
    ListReportInput input;
    input.programs = &programs;
    report.update(input);
    input.programs = nullptr;
    input.pidUsage = &usage;
    report.update(input);
    EXPECT_EQ(list()->rows.size(), 1u);
}

TEST_F(ProgramListFixture, ComponentRowsWithTheirChecks)
{
    sendPackets(statistics, 0x0100);
    sendPackets(statistics, 0x0012);  // a video stream on the EIT PID
    sendPackets(statistics, 0x0102, true);
    sendPackets(statistics, 0x0103, true);
    ProgramList programs;
    programs.push_back(program(5, "Caf\xC3\xA9 TV",
                               {{0x0100, "Program 5 MPEG-2 Video Stream", {1, 2, 3, 4}},
                                {0x0012, "Program 5 MPEG-2 Video Stream", {1, 2, 3}},
                                {0x0101, "Program 5 MPEG-1 Audio Stream (eng)"},
                                {0x0102, "Program 5 MPEG-1 Audio Stream (fra)", {}, true, false},
                                {0x0103, "Program 5 MPEG-1 Audio Stream (deu)", {}, true, true},
                                {0x0100, "PCR PID", {}, false}}));
    programs.push_back(program(6, "Caf\xC3\xA9 TV", {}));
    programs.push_back(nullptr);
    update(programs);

    EXPECT_EQ(rows(), (std::vector<Cells>{
                          {"Caf\xC3\xA9 TV", "0x0100", "Program 5 MPEG-2 Video Stream", "1,2,3,...", ""},
                          {"", "0x0012", "Program 5 MPEG-2 Video Stream", "1,2,3", "Illegal PID assignment (DVB)"},
                          {"", "0x0101", "Program 5 MPEG-1 Audio Stream (eng)", "-", "PID not transmitted"},
                          {"", "0x0102", "Program 5 MPEG-1 Audio Stream (fra)", "-", "Scrambled PID without ECMs"},
                          {"", "0x0103", "Program 5 MPEG-1 Audio Stream (deu)", "-", ""},
                          {"", "0x0100", "PCR PID", "-", ""},
                          {"Caf\xC3\xA9 TV", "-", "No Program Components", "-", "-"},
                      }));
    const std::vector<int> priorities = {0, 1, 1, 1, 0, 0, 0};
    const std::vector<int> icons = {0, 0, 0, 14, 14, 0, 0};
    for (size_t i = 0; i < priorities.size(); ++i) {
        EXPECT_EQ(list()->rows[i].priority, priorities[i]) << i;
        EXPECT_EQ(list()->rows[i].icon, icons[i]) << i;
    }
    // The accented name reaches the view the same way on a component row and a no-components row:
    // as UTF-8 with its byte count and the NUL.
    EXPECT_EQ(list()->rows[0].calls[0], "addUtf8 9");
    EXPECT_EQ(list()->rows[6].calls[0], "addUtf8 9");
    EXPECT_EQ(list()->rows[1].calls[0], "add");
    // Cells, then the marks, then the hand-over.
    EXPECT_EQ(list()->rows[3].calls,
              (std::vector<std::string>{"add", "add", "add", "add", "add", "priority 1", "icon 14"}));

    // One finding for the illegal assignment.
    const auto& violations = views.list("VIOLATIONS")->rows;
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].cells, (Cells{"PID.Assignment", "PID (0x0012) illegal assignment (DVB)"}));
    EXPECT_EQ(violations[0].priority, 1);
    EXPECT_EQ(progress.state().violations, 1);
}

// After a Stop each program weighs one item of the work and one more for each of its components
// (a row each): the list stops at the first program the allowance has no room for, whole programs
// before it, never a row of one it cut, and its last row counts the programs it leaves out, with
// those its model left out (two here).
TEST_F(ProgramListFixture, AfterAStopEachProgramWeighsItsComponents)
{
    ProgramList programs;
    for (uint16_t number = 1; number <= 4; ++number)
        programs.push_back(program(number, "Program " + std::to_string(number),
                                   {{uint16_t(0x100 * number), "Video"}, {uint16_t(0x100 * number + 1), "Audio"},
                                    {uint16_t(0x100 * number + 2), "Teletext"}}));
    struct Case {
        uint64_t allowance;
        size_t rows;  // three components a program
        bool stopped;
        const char* lastRow;  // written as the list says it was cut short
    };
    const Case cases[] = {
        {16, 12, false, "Rest not listed: 2 programs, the scan was stopped while this list was filled"},
        {15, 9, true, "Rest not listed: 3 programs, the scan was stopped while this list was filled"},
        {8, 6, true, "Rest not listed: 4 programs, the scan was stopped while this list was filled"},
        {7, 3, true, "Rest not listed: 5 programs, the scan was stopped while this list was filled"},
        {3, 0, true, "Rest not listed: 6 programs, the scan was stopped while this list was filled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowance);
        list()->rows.clear();
        WorkAfterAbort work([] { return true; }, c.allowance);
        update(programs, &work, ListLeftOut{2});
        EXPECT_EQ(list()->rows.size(), c.rows);
        EXPECT_EQ(work.stopped(), c.stopped);
        if (!c.stopped) {
            EXPECT_EQ(work.itemsLeft(), 0u);
        }
        report.writeStoppedRow(true);
        ASSERT_EQ(list()->rows.size(), c.rows + 1);
        EXPECT_EQ(list()->rows.back().cells.at(0), c.lastRow);
    }
}

TEST_F(ProgramListFixture, ARefusedRowIsSkippedAndNotCounted)
{
    sendPackets(statistics, 0x0100);
    ProgramList programs;
    programs.push_back(program(5, "A", {{0x0100, "Program 5 MPEG-2 Video Stream"}}));
    // The only row is refused: nothing was written, so the list gets its message row.
    list()->refuseRow = [](size_t itemIndex) { return itemIndex == 0; };
    update(programs);
    EXPECT_EQ(rows(), (std::vector<Cells>{{"No Mpeg Programs found", "-", "-", "-", "-"}}));
}

TEST_F(ProgramListFixture, WithoutStatisticsNoComponentGetsAComment)
{
    ProgramListReport bare(list(), nullptr, nullptr);
    ProgramList programs;
    programs.push_back(program(5, "A", {{0x0012, "Program 5 MPEG-2 Video Stream"}}));
    ListReportInput input;
    input.pidUsage = &usage;
    input.programs = &programs;
    bare.update(input);
    EXPECT_EQ(rows(), (std::vector<Cells>{{"A", "0x0012", "Program 5 MPEG-2 Video Stream", "-", ""}}));
    EXPECT_TRUE(views.list("VIOLATIONS")->rows.empty());
}

TEST_F(ProgramListFixture, ComponentNamesReachTheViewAsValidUtf8)
{
    sendPackets(statistics, 0x0100);
    ProgramList programs;
    // A language code byte outside UTF-8, as a stream may carry it.
    programs.push_back(program(5, "A", {{0x0100, "Program 5 MPEG-1 Audio Stream (e\xE9g)"}}));
    update(programs);
    ASSERT_EQ(list()->rows.size(), 1u);
    EXPECT_EQ(list()->rows[0].cells[2], "Program 5 MPEG-1 Audio Stream (e\xEF\xBF\xBDg)");
}

}  // namespace
}  // namespace orv
