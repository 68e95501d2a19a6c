// The PID list, the section list and the repetition list: cells, red rows, padlocks, notes and
// findings, from real PID statistics fed with built packets and fakes of the other sources.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimingListFakes.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/core/filters/SectionAccessor.h"
#include "engine/core/filters/SectionRecordList.h"
#include "engine/reports/lists/PidListReport.h"
#include "engine/reports/lists/SectionListReports.h"
#include "model/RecordingViews.h"
#include "support/TsBuilder.h"

namespace orv {
namespace {

using Strings = std::vector<std::string>;
using test::UsageSpec;

// Joins real PID statistics to fakes for the other sources. A test queues packets in ts and sets
// the fakes' fields, calls update once, then reads the rows from view and the findings from sink.
// A new fixture starts with everything empty.
struct PidListFixture {
    test::RecordingListView view;
    test::FakeHiddenPids hidden;
    test::FakeRepetitionMonitor monitor;
    test::FakePcrAnalyser pcr;
    test::RecordingSink sink;
    PidStatistics statistics;
    StreamClock clock;
    test::TsBuilder ts;
    // Must stay the last member. The report is given the addresses of the members above, so they
    // have to be constructed before it and destroyed after it.
    std::unique_ptr<ListReport> report = newPidListReport(&view, &hidden, &monitor, &pcr, &clock, &sink);

    // Packets as the builder made them, into the statistics.
    void count()
    {
        // Passes over all the packets the builder returns. Nothing in the fixture empties the
        // builder or the statistics between calls, which is why each test updates a fixture a
        // single time.
        for (const test::Packet& p : ts.packets())
            statistics.countPacket(packetPidOf(p), p.data(), 188);
    }
    // A PID has 13 bits: the low five of byte 1 and all of byte 2. The mask drops the three flag
    // bits above them, so bytes 0x41 0x00 give 0x0100 although the payload start bit is set.
    static uint16_t packetPidOf(const test::Packet& p) { return uint16_t(((p[1] & 0x1F) << 8) | p[2]); }
    void payload(uint16_t pid, int packets = 1, uint8_t scrambling = 0)
    {
        for (int i = 0; i < packets; ++i) {
            test::PacketFields f;
            f.pid = pid;
            f.scrambling = scrambling;
            // 184 bytes fill what the 4-byte header leaves of a 188-byte packet, so there is no
            // room for an adaptation field.
            f.payload = test::Bytes(184, 0x11);
            ts.packet(f);
        }
    }
    // Counts first, so that the statistics are complete when the report reads them. The input only
    // borrows the usage map and the statistics, both of which must outlive the call.
    void update(const PidUsageMap* usage)
    {
        count();
        ListReportInput input;
        input.pidUsage = usage;
        input.pidStatistics = &statistics;
        report->update(input);
    }
    // Finds a row by the text of its first cell, such as "0x0300", and returns the first match, or
    // null if there is none. The pointer is into view.rows and is lost when rows are added.
    const test::RecordedRow* row(const std::string& pid) const
    {
        for (const test::RecordedRow& r : view.rows)
            if (!r.cells.empty() && r.cells[0] == pid)
                return &r;
        return nullptr;
    }
};

// A PID's bytes over the capture's time: kilobits, megabits from 1000 on, "-" without a time (never
// "0.0" for a PID whose rate is not known).
TEST(PidListTest, DeliveryInKilobitsAndMegabits)
{
    constexpr uint64_t kSecond = StreamClock::kTicksPerSecond;
    // 25,000 bytes are 200,000 bits, which in one second is 200.0 kilobits.
    EXPECT_EQ(deliveryText(25000, kSecond), "200.0");          // 0.5 % of 5,000,000 bytes a second
    // 12,000,000 bits a second would be 12,000 kilobits, past the change at 1000, so the unit
    // changes and is written out.
    EXPECT_EQ(deliveryText(1500000, kSecond), "12.0 Mbps");    // 30 %
    // 1504 bits over 10 s are 0.1504 kilobits a second, which one decimal rounds up to 0.2.
    EXPECT_EQ(deliveryText(188, 10 * kSecond), "0.2");          // one packet in 10 s
    EXPECT_EQ(deliveryText(0, kSecond), "0.0");                 // a PID that carried nothing
    // No bytes means a rate of zero whatever the time, so this case is settled before the missing
    // time is looked at.
    EXPECT_EQ(deliveryText(0, std::nullopt), "0.0");
    EXPECT_EQ(deliveryText(25000, std::nullopt), "-");
    // A time of zero is treated like an unknown one, which also keeps it from being a divisor.
    EXPECT_EQ(deliveryText(25000, 0), "-");
}

// Gives each possible source of the name a PID of its own: fixed PIDs, the usage map, then the
// hidden PID records. The last PID, 0x0205, is in none of them, so its lookup returns null.
TEST(PidListTest, ReferenceOfAPresentPidByPrecedence)
{
    HiddenPidRecord pmt;
    pmt.hasTables = true;
    pmt.tableIdCount = 1;
    pmt.tableIds[0] = 0x02;
    pmt.identifierCount = 1;
    pmt.identifiers[0] = 5;
    // The same shape as the PMT record, one table id and one identifier, but table id 0x80 instead
    // of 0x02; that alone changes the wording from a program number to a table with its identifier
    // in hex.
    HiddenPidRecord sections = pmt;
    sections.tableIds[0] = 0x80;
    sections.identifiers[0] = 0x1234;
    // Two table ids are enough to make it a stream of sections; the text then names no table at
    // all.
    HiddenPidRecord stream = pmt;
    stream.tableIdCount = 2;
    // Tables are flagged but no table id is recorded, so there is nothing to name.
    HiddenPidRecord empty;
    empty.hasTables = true;
    // Still holds table id 0x02 and program 5, yet with hasTables off these are ignored and the
    // type is unknown.
    HiddenPidRecord invalid = pmt;
    invalid.hasTables = false;
    struct Case {
        uint16_t pid;
        const char* reference;
    };
    const Case cases[] = {
        {0x0015, "Mega-frame"},  // although the usage map names it
        {0x1FFF, "Null Packets"},
        {0x0100, "Program 1 PMT"},
        {0x0012, "EIT"},
        {0x0003, "Reserved"},
        {0x001E, "DIT"},
        {0x0200, "Hidden PMT (0x02) Program 5"},
        {0x0201, "Hidden Sections Table 0x80 (0x1234)"},
        {0x0202, "Hidden Section Stream"},
        {0x0203, "Hidden unknown type"},
        {0x0204, "Hidden unknown type"},
        {0x0205, "Hidden unknown type"},
    };
    PidListFixture fx;
    fx.hidden.records = {{0x0200, pmt}, {0x0201, sections}, {0x0202, stream}, {0x0203, empty}, {0x0204, invalid}};
    for (const Case& c : cases)
        fx.payload(c.pid);
    auto usage = test::makeUsage({{0x0015, "ECM"}, {0x0100, "Program 1 PMT"}});
    fx.update(usage.get());
    // The two PIDs in the usage map are also transmitted, so no extra rows for absent PIDs are
    // added and the count equals the number of cases.
    ASSERT_EQ(fx.view.rows.size(), std::size(cases));
    for (const Case& c : cases) {
        // Six characters and the terminator fit in the eight bytes. The format has to match the
        // list's first cell, since fx.row compares text.
        char pid[8];
        std::snprintf(pid, sizeof pid, "0x%04X", c.pid);
        const test::RecordedRow* row = fx.row(pid);
        ASSERT_NE(row, nullptr) << pid;
        EXPECT_EQ(row->cells[1], c.reference) << pid;
    }
    // Without a tracker every hidden PID is of unknown type.
    test::RecordingListView plain;
    // Every optional source is null here, and the report must still write all its rows from the
    // usage map and the statistics.
    auto report = newPidListReport(&plain, nullptr, nullptr, nullptr, nullptr, nullptr);
    ListReportInput input;
    input.pidUsage = usage.get();
    input.pidStatistics = &fx.statistics;
    report->update(input);
    ASSERT_EQ(plain.rows.size(), std::size(cases));
    // Rows come in ascending PID order, not in the order of the cases: 0x0003, 0x0012, 0x0015,
    // 0x001E and 0x0100 come first, which puts 0x0200 at index 5.
    EXPECT_EQ(plain.rows[5].cells[0], "0x0200");
    EXPECT_EQ(plain.rows[5].cells[1], "Hidden unknown type");
}

TEST(PidListTest, NotesInOrderAndTheRowMarksBeforeTheNotesCell)
{
    PidListFixture fx;
    // 188,000 bytes at 5,000,000 bytes a second make 0.0376 s, the time that the delivery cell
    // below is computed from.
    test::runClock(fx.clock, 5000000, 188 * 1000);
    fx.monitor.partialOf[0x0300] = 2;
    fx.monitor.sectionsPerPacketOf[0x0300] = 3;
    fx.pcr.intervalErrors[0x0300] = 4;
    // Two scrambled packets, and the duplicate made next brings the PID to three. duplicateLast
    // has to follow directly, because a packet of another PID in between would be the one
    // repeated.
    fx.payload(0x0300, 2, 2);
    fx.ts.duplicateLast();
    fx.payload(0x0015);
    // An empty map, not a null one: with null the report writes nothing, with an empty map it can
    // say that 0x0300 is not referenced.
    auto usage = test::makeUsage({});
    fx.update(usage.get());
    const test::RecordedRow* row = fx.row("0x0300");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->cells.back(), "Not Referenced in SI,Duplicate Packets,2 Dropped PES packets,"
                                 "3 sections per TS packet,PCR Discontinuity 4 times");
    EXPECT_EQ(row->priority, 1);
    EXPECT_EQ(row->icon, 14);
    // The view records calls in order: four cells, then the priority and the icon, then the notes
    // cell. The marks must reach the row before its last cell is added.
    EXPECT_EQ(row->calls, (Strings{"add", "add", "add", "add", "priority 1", "icon 14", "add"}));
    EXPECT_EQ(row->cells[2], "120.0");  // 3 packets (4512 bits) in the 37.6 ms of the capture
    const test::RecordedRow* mega = fx.row("0x0015");
    ASSERT_NE(mega, nullptr);
    // This PID is missing from the usage map too, but its fixed role gives it a note of its own
    // instead of "Not Referenced in SI", and the row stays unmarked.
    EXPECT_EQ(mega->cells.back(), "Network Synchronisation");
    EXPECT_EQ(mega->priority, 0);
}

TEST(PidListTest, ContinuityErrorsNotAboveTheSyncLossesAreShownButNotRed)
{
    // Both rounds produce the same two continuity errors; only the number of sync losses they are
    // compared with differs.
    for (uint32_t syncLosses : {0u, 2u}) {
        SCOPED_TRACE(syncLosses);
        // A new fixture for each round, so that the errors of the first are not added to those of
        // the second.
        PidListFixture fx;
        fx.monitor.syncLoss = syncLosses;
        fx.payload(0x0000, 1);
        // Each jump in the counter between two packets is one error, so three packets with two
        // jumps give the "2 errors" expected below.
        fx.ts.skipContinuity(0x0000, 3);
        fx.payload(0x0000, 1);
        fx.ts.skipContinuity(0x0000, 3);
        fx.payload(0x0000, 1);
        auto usage = test::makeUsage({{0x0000, "PAT"}});
        fx.update(usage.get());
        const test::RecordedRow* row = fx.row("0x0000");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->cells[3], "2 errors");
        // Red needs more errors than sync losses: 2 against 0 is red, 2 against 2 is not. The cell
        // shows the errors in both rounds.
        EXPECT_EQ(row->priority, syncLosses >= 2 ? 0 : 1);
        EXPECT_EQ(row->cells.back(), "");
    }
}

TEST(PidListTest, NullPacketsWithPayloadStartAreOneTransportErrorBeforeTheScramblingFinding)
{
    PidListFixture fx;
    for (int i = 0; i < 3; ++i) {
        test::PacketFields f;
        f.pid = 0x1FFF;
        f.pusi = true;
        // Only the last of the three packets is scrambled, which is enough for the scrambling note
        // and finding, while the payload start count covers all three.
        f.scrambling = i == 2 ? 3 : 0;
        f.payload = test::Bytes(184, 0xFF);
        fx.ts.packet(f);
    }
    auto usage = test::makeUsage({});
    fx.update(usage.get());
    const test::RecordedRow* row = fx.row("0x1FFF");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->cells[1], "Null Packets");
    EXPECT_EQ(row->cells.back(), "Unexpected Payload Present,TS scrambling illegal");
    EXPECT_EQ(row->priority, 1);
    // Three faulty packets lead to one finding that carries the count. The strings are compared
    // exactly, including the different case of the PID in the two texts.
    EXPECT_EQ(fx.sink.findings,
              (Strings{"Transport.Error|0|PID (0x1fff) NULL packets have payload start indicator 3 times",
                       "Transport.Scrambling|0|NULL PID (0x1FFF) has TS level scrambling illegal"}));
}

TEST(PidListTest, ScrambledSiPidsAreRedWithTheirFinding)
{
    PidListFixture fx;
    fx.payload(0x0100, 1, 2);
    fx.payload(0x0011, 1, 2);
    fx.payload(0x0101, 1, 2);  // an elementary stream: scrambling is its business
    // The PMT is flagged as both PMT and SI, and the PMT wording wins over the general SI one. The
    // video PID belongs to program 1 and has neither flag.
    auto usage = test::makeUsage({{0x0011, "SDT", false, true},
                                  {0x0100, "Program 1 PMT", true, true},
                                  {0x0101, "MPEG-2 Video Program 1", false, false, false, {1}}});
    fx.update(usage.get());
    EXPECT_EQ(fx.row("0x0100")->cells.back(), "TS scrambling on PMT");
    EXPECT_EQ(fx.row("0x0011")->cells.back(), "TS Scrambling illegal");
    EXPECT_EQ(fx.row("0x0101")->cells.back(), "");
    EXPECT_EQ(fx.row("0x0101")->priority, 0);
    // The padlock icon shows that the PID is scrambled and does not depend on the row being red.
    EXPECT_EQ(fx.row("0x0101")->icon, 14);
    // Findings follow ascending PID order, 0x0011 before 0x0100, although the PMT packet was fed
    // first.
    EXPECT_EQ(fx.sink.findings,
              (Strings{"Transport.Scrambling|0|PID (0x0011) carrying SI sections has TS level scrambling illegal",
                       "Transport.Scrambling|0|PID (0x0100) carrying PMT has TS level scrambling illegal"}));
}

TEST(PidListTest, PidsNotTransmittedFollowThePresentOnes)
{
    PidListFixture fx;
    fx.payload(0x0000);
    fx.payload(0x0100);
    // The absent 0x0101 stands between two transmitted PIDs in this map, so the expected rows show
    // that presence decides the order before the map does.
    auto usage = test::makeUsage({{0x0000, "PAT"}, {0x0101, "AAC Audio Program 1"}, {0x0100, "Program 1 PMT"},
                                  {0x0102, "SCTE-35 Program 1"}});
    fx.update(usage.get());
    ASSERT_EQ(fx.view.rows.size(), 4u);
    EXPECT_EQ(fx.view.rows[0].cells[0], "0x0000");
    EXPECT_EQ(fx.view.rows[1].cells[0], "0x0100");
    for (size_t i : {2u, 3u}) {
        EXPECT_EQ(fx.view.rows[i].cells.back(), "PID not transmitted");
        // The fixture's clock was never run, but a PID with no bytes still shows "0.0" and not
        // "-", as deliveryText does for zero bytes without a time.
        EXPECT_EQ(fx.view.rows[i].cells[2], "0.0");
        EXPECT_EQ(fx.view.rows[i].cells[3], "");
        EXPECT_EQ(fx.view.rows[i].priority, 1);
    }
    EXPECT_EQ(fx.view.rows[2].cells[1], "AAC Audio Program 1");
}

TEST(PidListTest, NothingTransmittedAndRefusedRows)
{
    PidListFixture fx;
    auto usage = test::makeUsage({});
    fx.update(usage.get());
    ASSERT_EQ(fx.view.rows.size(), 1u);
    // The message takes the first cell and dashes fill the other four, so the row has a cell for
    // every column.
    EXPECT_EQ(fx.view.rows[0].cells, (Strings{"No active PIDS transmitted", "-", "-", "-", "-"}));

    // A refused row is skipped and not counted: the list then says nothing was transmitted.
    PidListFixture refused;
    refused.payload(0x0000);
    // Turns away the row of the single transmitted PID, whereas the message row that follows is
    // accepted.
    refused.view.refuseRow = [](size_t index) { return index == 0; };
    refused.update(usage.get());
    ASSERT_EQ(refused.view.rows.size(), 1u);
    EXPECT_EQ(refused.view.rows[0].cells[0], "No active PIDS transmitted");

    // Without a usage map or statistics nothing at all is written.
    test::RecordingListView none;
    auto report = newPidListReport(&none, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A default input has neither source. This differs from the first case, where an empty but
    // existing map leads to the message row.
    report->update(ListReportInput{});
    EXPECT_TRUE(none.rows.empty());
}

TEST(SectionListTest, RowsOfTheSectionRecords)
{
    SectionRecordList records;
    // Builds a real long section from the arguments and adds it through an accessor while the
    // bytes are still in scope. The last two arguments are the marks for a new version and an
    // incomplete table.
    auto add = [&records](uint8_t tableId, uint16_t extension, uint8_t section, uint8_t last, uint8_t version,
                          uint16_t pid, uint8_t newVersion, uint8_t incomplete) {
        test::SectionHeader h;
        h.tableId = tableId;
        h.tableIdExtension = extension;
        h.sectionNumber = section;
        h.lastSectionNumber = last;
        h.version = version;
        const test::Bytes bytes = test::longSection(h, test::Bytes(4, 0));
        SectionAccessor accessor;
        accessor.set(bytes.data(), uint32_t(bytes.size()), 1, pid);
        records.add(newVersion, incomplete, &accessor);
    };
    add(0x02, 3, 0, 0, 1, 0x0100, 0, 0);
    add(0x70, 0, 0, 0, 0, 0x0014, 0, 0);
    // The last section number is 1 here, but the row expected below has neither a sub table nor a
    // multi-section comment: for this table those fields are not shown.
    add(0x73, 0, 0, 1, 0, 0x0014, 0, 0);
    add(0x42, 0x0401, 0, 1, 4, 0x0011, 0, 0);
    // Both marks are set. The incomplete one decides the comment and turns the row red; the next
    // section, with only the version mark, gets its comment without red.
    add(0x40, 0x3001, 0, 0, 2, 0x0010, 1, 1);
    add(0x40, 0x3001, 0, 0, 3, 0x0010, 1, 0);
    test::RecordingListView view;
    auto report = newSectionListReport(&view, &records);
    // The columns are in place before any update, so creating the report is what writes them.
    EXPECT_EQ(view.columns, (Strings{"Table", "PID", "Sub Table", "Version", "Comments"}));
    report->update(ListReportInput{});
    ASSERT_EQ(view.rows.size(), 6u);
    // The sub table cell reads extension, section number and last section number. A row without a
    // comment ends after four cells; the fifth is not added as an empty one.
    EXPECT_EQ(view.rows[0].cells, (Strings{"PMT (0x02) Program 3", "0x0100", "0x0003/0 of 0", "1"}));
    EXPECT_EQ(view.rows[1].cells, (Strings{"TDT (0x70)", "0x0014", "-", "-"}));
    EXPECT_EQ(view.rows[2].cells, (Strings{"TOT (0x73)", "0x0014", "-", "-"}));
    EXPECT_EQ(view.rows[3].cells[4], "Multi-Section Delivery");
    EXPECT_EQ(view.rows[4].cells[4], "Partial Table Delivery");
    EXPECT_EQ(view.rows[4].priority, 1);
    EXPECT_EQ(view.rows[5].cells[4], "Version Change");
    EXPECT_EQ(view.rows[5].priority, 0);

    test::RecordingListView empty;
    SectionRecordList none;
    // An empty record list leaves the view without rows, unlike the PID list, which writes a
    // message row.
    newSectionListReport(&empty, &none)->update(ListReportInput{});
    EXPECT_TRUE(empty.rows.empty());
}

// Makes a record with 12 sections and the 11 intervals that lie between them, or none when it is
// not timed. Counters and CRC errors keep their defaults for the test to fill in.
RepetitionSnapshotRecord repetition(uint16_t pid, uint8_t tableId, bool timed, uint32_t avg = 0, uint32_t max = 0)
{
    RepetitionSnapshotRecord r;
    r.pid = pid;
    r.tableId = tableId;
    r.sections = 12;
    r.timed = timed;
    r.intervals = timed ? 11 : 0;
    r.averageMs = avg;
    r.maxMs = max;
    return r;
}

TEST(RepetitionListTest, IntervalTextsAndTheCommentLadder)
{
    // The unit changes at exactly 1000 ms, from whole milliseconds to seconds with two decimals.
    EXPECT_EQ(intervalText(999), "999ms");
    EXPECT_EQ(intervalText(1000), "1.00s");
    EXPECT_EQ(intervalText(2500), "2.50s");
    EXPECT_EQ(intervalText(0), "0ms");
    struct Case {
        const char* name;
        RepetitionCounters counters;
        uint32_t crcErrors;
        const char* comment;
        bool red;
        uint32_t stoppedMs = 0;  // the table stopped this long before the end (0: it did not)
    };
    // Sets the total and two of the interval classes; the other counters keep their defaults.
    auto counters = [](uint32_t total, uint32_t over500ms, uint32_t over2s = 0) {
        RepetitionCounters c;
        c.total = total;
        c.over500ms = over500ms;
        c.over2s = over2s;
        return c;
    };
    // The first class with a count is named. If it equals the total, as 4 of 4, it stands alone;
    // if it is smaller, as 3 of 4, the total leads and the class follows after "incl.". With no
    // class the total is given by itself. The time since the last section is cut, not rounded: 599
    // ms reads 0.59 s and 12040 ms reads 12 s.
    const Case cases[] = {
        {"all in one class", counters(4, 4), 0, "4 times > 500ms", true},
        {"more than the first class", counters(4, 3, 1), 0, "4 errors, incl. 3 times > 500ms", true},
        {"no class", counters(4, 0), 0, "4 Repetition Errors", true},
        {"first class from the shortest", counters(3, 0, 3), 0, "3 times > 2sec", true},
        {"CRC errors", counters(0, 0), 5, "5 CRC errors", true},
        {"sound", counters(0, 0), 0, "", false},
        // One of the counts is the stretch from the last section to the end of the capture.
        {"stopped", counters(1, 1), 0, "1 times > 500ms, last sent 12 s before the end of the capture", true, 12040},
        {"late and stopped", counters(4, 3, 1), 0,
         "4 errors, incl. 3 times > 500ms, last sent 0.59 s before the end of the capture", true, 599},
        {"stopped, no class", counters(2, 0), 0, "2 Repetition Errors, last sent 2.5 s before the end of the capture",
         true, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepetitionSnapshotRecord r = repetition(0, 0, true);
        r.counters = c.counters;
        r.crcErrors = c.crcErrors;
        r.stoppedBeforeEnd = c.stoppedMs != 0;
        r.sinceLastMs = c.stoppedMs;
        // The function returns the text and reports red through this reference, so a fresh
        // variable is passed for each case.
        bool red = false;
        EXPECT_EQ(repetitionComment(r, red), c.comment);
        EXPECT_EQ(red, c.red);
    }
}

TEST(RepetitionListTest, RowsFromTheSnapshotWithAndWithoutTiming)
{
    test::RecordingListView view;
    test::FakeRepetitionMonitor monitor;
    StreamClock clock;
    // 1,300,000 bytes at 1,000,000 bytes a second give the 1.3 s named in the comment of the table
    // that is sent once.
    test::runClock(clock, 1000000, 1300000);
    test::RecordingSink sink;
    RepetitionSnapshotRecord pmt = repetition(0x0100, 0x02, true, 400, 600);
    pmt.referenceExtension = 3;
    pmt.counters.total = 2;
    pmt.counters.over500ms = 2;
    RepetitionSnapshotRecord eit = repetition(0x0012, 0x4E, true, 1000, 2500);
    eit.crcErrors = 1;
    // A table sent once (its sections each once) has no interval: the row says so.
    RepetitionSnapshotRecord once = repetition(0x0010, 0x40, true);
    // Still timed, but without an interval. The cells must then show "-", because an average of 0
    // would read as "0ms".
    once.intervals = 0;
    // Differs from the record before only in its PID and its two CRC errors; these take the
    // comment from "Not repeated" and make the row red.
    RepetitionSnapshotRecord onceWithCrcErrors = once;
    onceWithCrcErrors.pid = 0x0011;
    onceWithCrcErrors.crcErrors = 2;
    monitor.records = {pmt, eit, once, onceWithCrcErrors};
    // The CRC failures of each PID, whatever rows it has: 0x0013 none.
    monitor.crcErrors = 4;
    monitor.crcErrorsOf = {{0x0012, 1}, {0x0011, 2}, {0x0013, 1}};
    auto report = newRepetitionListReport(&view, &monitor, &clock, &sink);
    EXPECT_EQ(view.columns,
              (Strings{"Table", "PID", "Sections", "CRC_error", "Avg Interval", "Max Interval", "Comments"}));
    report->update(ListReportInput{});
    // All four rows have to come from a single snapshot.
    EXPECT_EQ(monitor.snapshots, 1);
    ASSERT_EQ(view.rows.size(), 4u);
    EXPECT_EQ(view.rows[0].cells,
              (Strings{"PMT (0x02) Program 3", "0x0100", "12", "0", "400ms", "600ms", "2 times > 500ms"}));
    EXPECT_EQ(view.rows[0].priority, 1);
    EXPECT_EQ(view.rows[1].cells, (Strings{"EITpf (0x4E)", "0x0012", "12", "1", "1.00s", "2.50s", "1 CRC errors"}));
    EXPECT_EQ(view.rows[2].cells,
              (Strings{"NIT (0x40)", "0x0010", "12", "0", "-", "-", "Not repeated in the 1.3 s of the capture"}));
    EXPECT_EQ(view.rows[2].priority, 0);
    EXPECT_EQ(view.rows[3].cells, (Strings{"NIT (0x40)", "0x0011", "12", "2", "-", "-", "2 CRC errors"}));
    EXPECT_EQ(view.rows[3].priority, 1);
    // One finding for each PID with CRC failures, in ascending order and not in row order. 0x0013
    // is reported although no row mentions it.
    EXPECT_EQ(sink.findings, (Strings{"Section.CRCFail|0|PID (0x0011) has section stream CRC errors 2 times",
                                      "Section.CRCFail|0|PID (0x0012) has section stream CRC errors 1 times",
                                      "Section.CRCFail|0|PID (0x0013) has section stream CRC errors 1 times"}));
    // With a clock that has no time, the length is not said.
    test::RecordingListView unknown;
    StreamClock untimedClock;
    monitor.records = {once};
    // The monitor keeps its CRC counts from above while the sink is now null, so the report has
    // findings to make and nowhere to send them.
    newRepetitionListReport(&unknown, &monitor, &untimedClock, nullptr)->update(ListReportInput{});
    ASSERT_EQ(unknown.rows.size(), 1u);
    EXPECT_EQ(unknown.rows[0].cells.back(), "Not repeated in the capture");

    // Without timing: "-" intervals, the comment on the first row only.
    test::RecordingListView untimed;
    monitor.records = {repetition(0x0000, 0x00, false), repetition(0x0011, 0x42, false)};
    newRepetitionListReport(&untimed, &monitor, nullptr, nullptr)->update(ListReportInput{});
    ASSERT_EQ(untimed.rows.size(), 2u);
    EXPECT_EQ(untimed.rows[0].cells,
              (Strings{"PAT (0x00)", "0x0000", "12", "0", "-", "-", "No Timing Source Detected in Stream"}));
    // The second row stops after the maximum interval; its comment cell is not added.
    EXPECT_EQ(untimed.rows[1].cells.size(), 6u);

    // What the list had no room for, and what the monitor had no room to time, each in a counted row
    // after the others: the first red when some of its tables had errors, the second information.
    for (const bool withErrors : {false, true}) {
        test::RecordingListView counted;
        monitor.records = {once};
        // The three numbers are the tables not listed, those of them with repetition errors, and
        // the tables not timed, as the expected texts show.
        monitor.leftOut = {12, withErrors ? 3u : 0u, 40};
        newRepetitionListReport(&counted, &monitor, &clock, nullptr)->update(ListReportInput{});
        // One listed table and the two counted rows.
        ASSERT_EQ(counted.rows.size(), 3u);
        // Without errors the last cell is still written, as an empty string, so this row has seven
        // cells where an ordinary row without a comment has six.
        EXPECT_EQ(counted.rows[1].cells, (Strings{"and 12 more tables, not listed", "-", "-", "-", "-", "-",
                                                  withErrors ? "3 of them with repetition errors" : ""}));
        EXPECT_EQ(counted.rows[1].priority, withErrors ? 1 : 0);
        EXPECT_EQ(counted.rows[2].cells, (Strings{"and 40 more tables, not timed", "-", "-", "-", "-", "-",
                                                  "at most 16384 PMTs and tables of the PIDs from 0x0020 are timed"}));
        EXPECT_EQ(counted.rows[2].priority, 0);
    }
    // Clears the counts kept from the loop, so that the snapshot below has neither records nor
    // tables left out.
    monitor.leftOut = {};

    // An empty snapshot writes no row; a missing namer shows "???".
    test::RecordingListView empty;
    monitor.records.clear();
    newRepetitionListReport(&empty, &monitor, nullptr, nullptr)->update(ListReportInput{});
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(tableCellText(nullptr, 0x42, 1, "???"), "??? (0x42)");
}

} // namespace
} // namespace orv
