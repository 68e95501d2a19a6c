// The transport stream health check: its lines, flags and findings from the monitor's and the
// analyser's counts and the stream clock's time.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "TimingListFakes.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/reports/lists/StreamHealthReport.h"
#include "model/RecordingViews.h"
#include "support/TsBuilder.h"

namespace orv {
namespace {

using Strings = std::vector<std::string>;

// A capture of 60 s at 5,000,000 bytes per second, unless a test runs its clock otherwise.
struct HealthFixture {
    test::RecordingListView view;
    test::RecordingSink sink;
    test::FakePcrAnalyser pcr;
    test::FakeRepetitionMonitor monitor;
    PidStatistics statistics;
    StreamClock clock;
    // The report is handed the addresses of the members above it, so it has to stay declared last:
    // members are built in order and destroyed in reverse, which keeps those objects alive as long
    // as the report is.
    std::unique_ptr<ListReport> report = newStreamHealthReport(&view, &sink, &pcr, &monitor, &statistics, &clock);

    // 300,000,000 bytes at 5,000,000 a second make 60 s, longer than the TDT's 30 s, the longest
    // period tested here. A test that only sets a missing flag therefore gets the full error and
    // not the wording of a short capture.
    HealthFixture() { test::runClock(clock, 5000000, 300000000); }

    // Runs one update and returns the first cell of each row, in order. The rows and the findings
    // stay in view and sink, where flagged() and the tests read them, so this has to be called
    // first.
    Strings lines(const PidUsageMap* usage = nullptr)
    {
        // A whole path goes in, but the first line is expected to hold the file name alone:
        // "Stream: clean.ts".
        report->setStreamName("/captures/clean.ts");
        ListReportInput input;
        input.pidUsage = usage;
        report->update(input);
        Strings out;
        for (const test::RecordedRow& row : view.rows)
            out.push_back(row.cells.at(0));
        return out;
    }
    // Finds the first row with exactly this text, a trailing newline included, and tells whether
    // its priority is 1.
    bool flagged(const std::string& text) const
    {
        for (const test::RecordedRow& row : view.rows)
            if (row.cells.at(0) == text)
                return row.priority == 1;
        // An absent line fails the test here. Returning false alone would let an EXPECT_FALSE on
        // flagged() pass for a line that is misspelt or gone.
        ADD_FAILURE() << "no line " << text;
        return false;
    }
};

// The whole list is compared row by row, so a line added, dropped or moved fails here even where a
// test that searches for a single line still passes.
TEST(StreamHealthTest, ACleanStreamWritesEveryShortLineAndNoFinding)
{
    HealthFixture fx;
    // Replaces the constructor's 60 s: 60,000,000 / 5,000,000 gives the 12 seconds expected below,
    // and 5,000,000 * 8 the 40000000 bps.
    test::runClock(fx.clock, 5000000, 60000000);
    // Checked before the first update: the column is set when the report is built.
    EXPECT_EQ(fx.view.columns, (Strings{"Transport Stream Health Check"}));
    // Headings, underlines and blank lines are rows like the measurements. The first five texts
    // end in a newline of their own, which a search for one of them must include.
    const Strings expected = {
        "Stream: clean.ts\n",
        "Bit Rate: 40000000 bps\n",
        "Duration: 12 seconds\n",
        "TS packet size: 188 bytes\n",
        "0 bytes without sync\n",
        "",
        "DVB Measurement guidelines (TR 101 290):",
        "",
        "1st Priority:",
        "============",
        "TS sync Loss: 0",
        "PAT_error: 0",
        "Continuity_count_error: 0",
        "PMT_error: 0",
        "PID_error: 0",
        "",
        "2nd Priority:",
        "============",
        "Transport_error: 0",
        "CRC_error: 0",
        "PCR_repetition_error: 0",
        "PCR_discontinuity_indicator_error: 0",
        "PCR_accuracy_error: not measured",
        "PTS_error: 0",
        "CAT_error: 0",
        "",
        "3rd Priority:",
        "============",
        "NIT_actual_error: 0",
        "NIT_other_error: 0",
        "SI_repetition_error: 0",
        "Unreferenced_PID: 0",
        "SDT_actual_error: 0",
        "SDT_other_error: 0",
        "EIT_actual_error: 0",
        "EIT_other_error: 0",
        "EIT_PF_error: 0",
        "TDT_error: 0",
        "",
        "MPEG-2 Conformance Testing:",
        "===========================",
        "PES_Packet_Partial_Delivery: 0",
        "Duplicated_TS_Packets: 0",
        "Adaptation_field_length_error: 0",
        "PSI pointer_field error: 0",
    };
    EXPECT_EQ(fx.lines(), expected);
    for (const test::RecordedRow& row : fx.view.rows)
        EXPECT_EQ(row.priority, 0) << row.cells[0];
    EXPECT_TRUE(fx.sink.findings.empty());
}

// Each case sets up one fault and checks three things: its long line is in the list, that line is
// flagged, and the findings are exactly those named, in that order.
TEST(StreamHealthTest, ANonZeroMeasurementIsItsLongLineFlaggedWithItsFinding)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below must not capture anything; their auto
        // parameters take their types from this signature.
        void (*set)(test::FakeRepetitionMonitor&, test::FakePcrAnalyser&);
        const char* line;
        // Each is written as code|number|text. The number is 0 for an error and 1 for what a short
        // or untimed capture reports as information.
        Strings findings;
    };
    // Sync loss, PTS, SDT other and the EIT p/f mismatches are flagged but leave no finding. Texts
    // are matched exactly, and a line may differ from its finding: "outside of DVB specified
    // limits" in the list is "outside of specified DVB limits" in the finding. In the "no NIT"
    // case the missing flag wins over a count of 3.
    const Case cases[] = {
        {"PAT", [](auto& m, auto&) { m.pat = 2; },
         "PAT_error_2: 2 times PAT sections did not occur within 0.5s",
         {"PAT.Error|0|2 times PAT sections did not occur within 0.5s"}},
        {"sync", [](auto& m, auto&) { m.syncLoss = 2; }, "TS sync Loss: 2", {}},
        {"PMT", [](auto& m, auto&) { m.pmt = 1; }, "PMT_error: 1 times PMT sections did not occur within 0.5s",
         {"PMT.Error|0|1 times PMT sections did not occur within 0.5s"}},
        {"CRC", [](auto& m, auto&) { m.crcErrors = 1; }, "CRC_error: 1 ",
         {"Table.CRCError|0|1 times CRC error occured in tables"}},
        {"transport errors per PID",
         [](auto& m, auto&) {
             // The total is set apart from the counts per PID and has to agree with them: 9 = 7 +
             // 2. The PCR cases set no total; their 99 is 90 + 9 over two PIDs.
             m.transportErrors = 9;
             // Given with the higher PID first, while the finding for 0x0012 is expected before
             // the one for 0x0112.
             m.transportErrorsOf = {{0x0112, 7}, {0x0012, 2}};
         },
         "Transport_error: 9 times transport_error_indicator in the TS-Header is set to 1",
         {"Transport.Error|0|9 times Transport_error_indicator in the TS-Header is set to 1",
          "Transport.Error|0|PID 0x0012 Transport_error_indicator set in TS-Header 2 times",
          "Transport.Error|0|PID 0x0112 Transport_error_indicator set in TS-Header 7 times"}},
        {"PCR discontinuities per PID",
         [](auto&, auto& p) { p.intervalErrors = {{0x0100, 3}}; },
         "PCR_discontinuity_indicator_error: 3 times difference between consecutive PCRs exceed 100ms without "
         "indicator",
         {"PCR.DiscontinuityError|0|3 times difference between consecutive PCRs exceed 100ms without indicator",
          "PCR.DiscontinuityError|0|PCR PID (0x0100) has PCR Discontinuity error (>100ms) 3 times"}},
        {"PCR repetition per PID",
         [](auto&, auto& p) { p.repetitionErrors = {{0x0200, 9}, {0x0100, 90}}; },
         "PCR_repetition_error: 99 times PCR interval more than 40 ms without discontinuity indicator",
         {"PCR.RepetitionError|0|99 times PCR interval more than 40 ms without discontinuity indicator",
          "PCR.RepetitionError|0|PCR PID (0x0100) has PCR repetition error (>40ms) 90 times",
          "PCR.RepetitionError|0|PCR PID (0x0200) has PCR repetition error (>40ms) 9 times"}},
        {"PTS", [](auto& m, auto&) { m.ptsErrors = 4; }, "PTS_error: 4 times PTS repetition period more than 700 ms",
         {}},
        {"CAT", [](auto& m, auto&) { m.catMissing = 2; },
         "CAT_error: 2 PIDS found with scrambling bits not 00 yet no CAT present",
         {"CAT.Error|0|2 PIDS found with scrambling bits not 00 yet no CAT present"}},
        {"NIT actual", [](auto& m, auto&) { m.nitActual = 1; },
         "NIT_actual_error: 1 times NIT actual sections did not occur within 10s",
         {"NIT.Error|0|1 times NIT actual sections did not occur within 10s"}},
        {"no NIT", [](auto& m, auto&) { m.nitMissing = true, m.nitActual = 3; },
         "NIT_actual_error: no NIT sections found on expected pid for 10sec",
         {"NIT.Error|0|no NIT sections found on expected pid for 10sec"}},
        {"no EIT p/f", [](auto& m, auto&) { m.eitPfActualMissing = true; },
         "EIT_actual_error: no EITpf sections found on expected pid for 2sec",
         {"EITpf.Error|0|no EITpf sections found on expected pid for 2sec"}},
        {"no TDT", [](auto& m, auto&) { m.tdtMissing = true; }, "TDT_error: no TDT sections on expected pid for 30sec",
         {"TDT.Error|0|no TDT sections on expected pid for 30sec"}},
        {"SI repetition", [](auto& m, auto&) { m.total = 5; },
         "SI_repetition_error: 5 times Repetition rate of SI tables outside of DVB specified limits",
         {"SI.RepetitionError|0|5 times Repetition rate of SI tables outside of specified DVB limits"}},
        {"SDT other", [](auto& m, auto&) { m.sdtOther = 1; },
         "SDT_other_error: 1 times SDT other sections did not occur within 10s", {}},
        {"EIT p/f mismatches", [](auto& m, auto&) { m.eitPfErrors = 6; },
         "EIT_PF_error: 6 times EITpf sections did not have matching present/following event", {}},
        {"partial PES", [](auto& m, auto&) { m.partialTotal = 2; },
         "PES_Packet_Partial_Delivery: 2 times PES packets partially delivered before next PES arrival (lost "
         "packets)",
         {"PES.DroppedPackets|0|2 times PES packets partially delivered before next PES arrival (lost packets)"}},
        {"pointer_field", [](auto& m, auto&) { m.pointerFieldErrors = 1; },
         "PSI pointer_field error: 1 times PSI sections have pointer_field invalid (dropped sections)",
         {"Section.pointer_field|0|1 times PSI sections have pointer_field invalid (dropped sections)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, since counts left by the case before would add lines and
        // findings of their own.
        HealthFixture fx;
        c.set(fx.monitor, fx.pcr);
        const Strings lines = fx.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
        EXPECT_TRUE(fx.flagged(c.line));
        // Equality and not a search, so a finding too many fails as well. The one with the total
        // comes first, those per PID after it.
        EXPECT_EQ(fx.sink.findings, c.findings);
        // The accuracy of the PCRs is not measured: the line says so and is never flagged.
        if (fx.pcr.repetitionErrors.empty()) {
            // Asked only where the case sets no repetition errors. With them the line reads "99
            // times", and flagged() would fail the test for want of the line with 0.
            EXPECT_FALSE(fx.flagged("PCR_repetition_error: 0"));
        }
        EXPECT_FALSE(fx.flagged("PCR_accuracy_error: not measured"));
    }
}

// Packets are counted by PidStatistics itself and not by a fake. PID 0x0200 gets one duplicate;
// 0x0100 gets one gap in its continuity counter and one duplicate.
TEST(StreamHealthTest, ContinuityAndDuplicateFindingsPerPidInAscendingOrder)
{
    HealthFixture fx;
    test::TsBuilder ts;
    auto payload = [&ts](uint16_t pid) {
        test::PacketFields f;
        f.pid = pid;
        // With the 4 header bytes, 184 bytes of payload fill a packet of 188, so no adaptation
        // field is needed.
        f.payload = test::Bytes(184, 1);
        ts.packet(f);
    };
    payload(0x0200);
    ts.duplicateLast();
    payload(0x0100);
    // Makes the next packet of 0x0100 arrive out of sequence, the one continuity error expected.
    // The packet after that follows on normally and adds none.
    ts.skipContinuity(0x0100, 2);
    payload(0x0100);
    payload(0x0100);
    ts.duplicateLast();
    // A PID has 13 bits: the low 5 of byte 1 and all of byte 2. The mask drops the three flag bits
    // above them, so bytes 0x42 0x00 give 0x0200 just as 0x02 0x00 do.
    for (const test::Packet& p : ts.packets())
        fx.statistics.countPacket(uint16_t(((p[1] & 0x1F) << 8) | p[2]), p.data(), 188);
    const Strings lines = fx.lines();
    const std::string cc =
        "Continuity_count_error: 1 times incorrect TS packet order or duplicates occur more than twice (lost packets)";
    EXPECT_TRUE(fx.flagged(cc));
    EXPECT_TRUE(fx.flagged("Duplicated_TS_Packets: 2 times duplicated TS packets"));
    // Continuity errors have a finding with the total and one per PID; duplicates have only those
    // per PID, their total of 2 standing in the list alone. PID 0x0200 was repeated first, yet it
    // comes after 0x0100.
    EXPECT_EQ(fx.sink.findings,
              (Strings{"Transport.CCError|0|1 times incorrect TS packet order or duplicates occur more than twice "
                       "(lost packets)",
                       "Transport.CCError|0|PID (0x0100) has stream continuity errors 1 times",
                       "Transport.Duplicate|0|PID (0x0100) has duplicate TS packets 1 times",
                       "Transport.Duplicate|0|PID (0x0200) has duplicate TS packets 1 times"}));

    // Duplicates alone: their findings follow the continuity line all the same.
    HealthFixture dup;
    test::TsBuilder once;
    test::PacketFields f;
    f.pid = 0x0300;
    f.payload = test::Bytes(184, 1);
    once.packet(f).duplicateLast();
    for (const test::Packet& p : once.packets())
        dup.statistics.countPacket(0x0300, p.data(), 188);
    dup.lines();
    // A packet sent twice is a duplicate and no continuity error, so no Transport.CCError may
    // appear here.
    EXPECT_EQ(dup.sink.findings, (Strings{"Transport.Duplicate|0|PID (0x0300) has duplicate TS packets 1 times"}));
}

// An adaptation field longer than its packet is counted, per PID as well; a field that just fills
// the packet is sound.
TEST(StreamHealthTest, AdaptationFieldsLongerThanThePacketAreCountedPerPid)
{
    HealthFixture fx;
    test::TsBuilder ts;
    // The length is set after the packet is built, so the field can claim up to 255 bytes while
    // countPacket() is still given 188.
    auto adaptation = [&ts](uint16_t pid, uint8_t length, bool payload) {
        test::PacketFields f;
        f.pid = pid;
        f.hasPayload = payload;
        f.adaptationField = true;
        ts.packet(f).adaptationFieldLengthOfLast(length);
    };
    // The largest length that fits: 4 header bytes, the length byte and 183 more make 188.
    adaptation(0x0300, 183, false);  // fills the packet
    adaptation(0x0300, 200, true);
    adaptation(0x0300, 255, false);
    // The smallest length that is too long, by one byte: 4 + 1 + 184 = 189.
    adaptation(0x0100, 184, true);
    for (const test::Packet& p : ts.packets())
        fx.statistics.countPacket(uint16_t(((p[1] & 0x1F) << 8) | p[2]), p.data(), 188);
    fx.lines();
    EXPECT_TRUE(fx.flagged("Adaptation_field_length_error: 3 times adaptation field longer than the TS packet (not read)"));
    // The total of 3 is one packet of 0x0100 and two of 0x0300; the 183 on 0x0300 is not among
    // them. PIDs come in ascending order, though 0x0300 was counted first.
    EXPECT_EQ(fx.sink.findings,
              (Strings{"Transport.AdaptationFieldError|0|3 times adaptation field longer than the TS packet (not read)",
                       "Transport.AdaptationFieldError|0|PID (0x0100) has adaptation field longer than the TS packet "
                       "1 times",
                       "Transport.AdaptationFieldError|0|PID (0x0300) has adaptation field longer than the TS packet "
                       "2 times"}));
}

// Without a time from the stream (no clock, or one no PCR timed) the rate and the duration are
// unknown, never 0.
TEST(StreamHealthTest, BitRateAndDurationWithoutATime)
{
    HealthFixture fx;
    // Drops the 60 s run by the constructor, leaving a clock that is present but has no time.
    fx.clock.reset();
    const Strings lines = fx.lines();
    EXPECT_EQ(lines[1], "Bit Rate: - bps\n");
    EXPECT_EQ(lines[2], "Duration: -\n");
    test::RecordingListView view;
    test::FakeRepetitionMonitor monitor;
    monitor.packetSize = 204;
    // Only the view and the monitor are given. The report has to accept null for the sink, the PCR
    // analyser, the statistics and the clock, and still write its lines.
    auto report = newStreamHealthReport(&view, nullptr, nullptr, &monitor, nullptr, nullptr);
    report->update(ListReportInput{});
    // An ASSERT, because it ends the test when rows are lacking; the indexes up to 3 below would
    // otherwise run past the end.
    ASSERT_GE(view.rows.size(), 4u);
    EXPECT_EQ(view.rows[1].cells[0], "Bit Rate: - bps\n");
    EXPECT_EQ(view.rows[2].cells[0], "Duration: -\n");
    EXPECT_EQ(view.rows[3].cells[0], "TS packet size: 204 bytes\n");
    // Without a monitor nothing is written.
    test::RecordingListView none;
    newStreamHealthReport(&none, nullptr, nullptr, nullptr, nullptr, nullptr)->update(ListReportInput{});
    EXPECT_TRUE(none.rows.empty());
}

// The bit rate and the duration are those of the whole capture by the stream's time: its bytes as
// routed over the time its PCRs give them, however the rate varied along it.
TEST(StreamHealthTest, BitRateAndDurationOfTheWholeStream)
{
    struct Case {
        const char* name;
        std::vector<uint64_t> bytesPer40ms;  // the stream, PCR interval by PCR interval
        const char* bitRate;
        const char* duration;
    };
    const std::vector<uint64_t> steady(300, 200000);  // 5,000,000 bytes a second for 12 s
    // 25 intervals of 40 ms make one second: 25 * 160,000 = 4,000,000 bytes, then 25 * 240,000 =
    // 6,000,000. Over both seconds that is 10,000,000 bytes, again 40000000 bps; the last second
    // alone would give 48000000.
    std::vector<uint64_t> varying(25, 160000);        // 1 s at 4,000,000 bytes a second...
    varying.insert(varying.end(), 25, 240000);        // ...and 1 s at 6,000,000
    // The short capture lasts 0.04 s. Its duration shows as 0 seconds, yet its rate is still
    // 200,000 * 8 / 0.04 = 40000000 bps, so the rate must not be worked out from the whole seconds
    // shown.
    const Case cases[] = {
        {"steady", steady, "Bit Rate: 40000000 bps\n", "Duration: 12 seconds\n"},
        {"varying", varying, "Bit Rate: 40000000 bps\n", "Duration: 2 seconds\n"},
        {"short", {200000}, "Bit Rate: 40000000 bps\n", "Duration: 0 seconds\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HealthFixture fx;
        fx.clock.reset();
        uint64_t position = 0;
        // The first PCR, at byte 0 and time 0, is the point the later ones are measured from.
        fx.clock.onPcr(position, 0x0100, 0, false);
        // Interval i ends at (i + 1) * 40 ms, and position is moved on before it is passed, so
        // each PCR stands at the end of the bytes its interval carried.
        for (size_t i = 0; i < c.bytesPer40ms.size(); ++i)
            fx.clock.onPcr(position += c.bytesPer40ms[i], 0x0100, (i + 1) * 40 * StreamClock::kTicksPerMs, false);
        // The capture ends exactly at its last PCR, so no bytes lie beyond the time the PCRs
        // cover.
        fx.clock.setPosition(position);
        const Strings lines = fx.lines();
        EXPECT_EQ(lines.at(1), c.bitRate);
        EXPECT_EQ(lines.at(2), c.duration);
    }
}

// Bytes the reader stepped over without sync are counted in a line of their own, flagged when any.
// A file in which no three packets came in a row holds no transport stream: the report says so,
// in the list and as a finding, and measures nothing more.
TEST(StreamHealthTest, BytesWithoutSyncAndAFileWithoutATransportStream)
{
    HealthFixture damaged;
    damaged.monitor.bytesWithoutSync = 1316;
    damaged.lines();
    EXPECT_TRUE(damaged.flagged("1316 bytes without sync\n"));
    // Lost bytes are flagged in the list but leave no finding.
    EXPECT_TRUE(damaged.sink.findings.empty());

    HealthFixture none;
    // Without this the constructor's clock would still supply a bit rate and a duration.
    none.clock.reset();
    none.monitor.streamFound = false;
    none.monitor.bytesWithoutSync = 2000000;
    // Missing tables are set on purpose: with no stream found they must add neither a line nor a
    // finding.
    none.monitor.nitMissing = true;
    none.monitor.tdtMissing = true;
    none.monitor.syncLoss = 0;
    // The complete list, six rows: the sections by priority are left out, and the packet size is a
    // dash because there are no packets to take it from.
    EXPECT_EQ(none.lines(), (Strings{"Stream: clean.ts\n", "Bit Rate: - bps\n", "Duration: -\n", "TS packet size: -\n",
                                     "2000000 bytes without sync\n",
                                     "No transport stream found: never three packets in a row\n"}));
    EXPECT_TRUE(none.flagged("No transport stream found: never three packets in a row\n"));
    // The same text as the line, but without its trailing newline.
    EXPECT_EQ(none.sink.findings,
              (Strings{"Transport.NoStream|0|No transport stream found: never three packets in a row"}));
}

// A table never seen is missing, an error, only when the capture ran the table's period; a shorter
// capture says how long the table was looked for, and one whose length the stream does not give
// that the table was not seen, both as information. So for the PAT, and for the CAT of a stream
// with scrambled packets: over their period they count as before.
TEST(StreamHealthTest, AMissingTableIsAnErrorOnlyWhenTheCaptureRanItsPeriod)
{
    struct Case {
        // The byte count gives the length directly: 400,000 is 0.4 s and 30,000,000 is 30 s.
        std::optional<uint64_t> bytes;  // of a capture at 1,000,000 bytes a second; none: not timed
        Strings lines;                   // "  [red]" for a flagged line
        Strings findings;
    };
    // Puts together the wording for a short capture, such as "NIT_actual_error: no NIT sections
    // found on expected pid for the 0.4 s of the capture". With an empty name it gives the text of
    // the finding.
    const auto shortLine = [](const char* name, const char* finding, const char* seconds) {
        return std::string(name) + finding + "the " + seconds + " s of the capture";
    };
    const char* nit = "no NIT sections found on expected pid for ";
    const char* eit = "no EITpf sections found on expected pid for ";
    const char* tdt = "no TDT sections on expected pid for ";
    const char* pat = "no PAT sections found on expected pid for ";
    const char* cat = "no CAT sections found on expected pid for ";
    // At 0.4 s all five tables are still within their periods. At 5 s the PAT (0.5 s), the CAT and
    // the EIT p/f (2 s) are errors, while the NIT (10 s) and the TDT (30 s) are not yet. At 30 s
    // the TDT is one too: a capture exactly as long as the period counts as having run it.
    const Case cases[] = {
        {400000,
         {shortLine("PAT_error: ", pat, "0.4"), shortLine("CAT_error: 2 PIDS found with scrambling bits not 00, ", cat, "0.4"),
          shortLine("NIT_actual_error: ", nit, "0.4"), shortLine("EIT_actual_error: ", eit, "0.4"),
          shortLine("TDT_error: ", tdt, "0.4")},
         {"PAT.ShortCapture|1|" + shortLine("", pat, "0.4"), "CAT.ShortCapture|1|" + shortLine("", cat, "0.4"),
          "NIT.ShortCapture|1|" + shortLine("", nit, "0.4"), "EITpf.ShortCapture|1|" + shortLine("", eit, "0.4"),
          "TDT.ShortCapture|1|" + shortLine("", tdt, "0.4")}},
        {5000000,
         {"PAT_error_2: 1 times PAT sections did not occur within 0.5s  [red]",
          "CAT_error: 2 PIDS found with scrambling bits not 00 yet no CAT present  [red]",
          shortLine("NIT_actual_error: ", nit, "5"), "EIT_actual_error: " + std::string(eit) + "2sec  [red]",
          shortLine("TDT_error: ", tdt, "5")},
         {"PAT.Error|0|1 times PAT sections did not occur within 0.5s",
          "CAT.Error|0|2 PIDS found with scrambling bits not 00 yet no CAT present",
          "NIT.ShortCapture|1|" + shortLine("", nit, "5"), "EITpf.Error|0|" + std::string(eit) + "2sec",
          "TDT.ShortCapture|1|" + shortLine("", tdt, "5")}},
        {30000000,  // exactly the TDT's period
         {"NIT_actual_error: " + std::string(nit) + "10sec  [red]", "TDT_error: " + std::string(tdt) + "30sec  [red]"},
         {"NIT.Error|0|" + std::string(nit) + "10sec", "TDT.Error|0|" + std::string(tdt) + "30sec"}},
        {std::nullopt,
         {"PAT_error: PAT sections not seen in the capture (length unknown)",
          "CAT_error: 2 PIDS found with scrambling bits not 00, CAT sections not seen in the capture (length unknown)",
          "NIT_actual_error: NIT sections not seen in the capture (length unknown)",
          "EIT_actual_error: EITpf sections not seen in the capture (length unknown)",
          "TDT_error: TDT sections not seen in the capture (length unknown)"},
         {"PAT.NotSeen|1|PAT sections not seen in the capture (length unknown)",
          "CAT.NotSeen|1|CAT sections not seen in the capture (length unknown)",
          "NIT.NotSeen|1|NIT sections not seen in the capture (length unknown)",
          "EITpf.NotSeen|1|EITpf sections not seen in the capture (length unknown)",
          "TDT.NotSeen|1|TDT sections not seen in the capture (length unknown)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes ? std::to_string(*c.bytes) : "not timed");
        HealthFixture fx;
        // The else branch is needed because the constructor has already timed the clock.
        if (c.bytes)
            test::runClock(fx.clock, 1000000, *c.bytes);
        else
            fx.clock.reset();
        fx.monitor.patMissing = true;
        // The count shows only once the period has run, as "1 times"; at 0.4 s or with no length
        // known, the missing flag decides the wording.
        fx.monitor.pat = 1;  // as the monitor counts a PAT that never came
        fx.monitor.catMissing = 2;
        fx.monitor.nitMissing = fx.monitor.eitPfActualMissing = fx.monitor.tdtMissing = true;
        fx.lines();
        // Built again from the view because lines() returns the text without the priority. With
        // the mark appended, one comparison checks both, and a line expected without it must not
        // be flagged.
        Strings lines;
        for (const test::RecordedRow& row : fx.view.rows)
            lines.push_back(row.cells.at(0) + (row.priority != 0 ? "  [red]" : ""));
        for (const std::string& line : c.lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        for (const std::string& finding : c.findings)
            EXPECT_NE(std::find(fx.sink.findings.begin(), fx.sink.findings.end(), finding), fx.sink.findings.end())
                << finding;
        // Five tables are missing, so there are five findings in each case. The 30 s case names
        // only the NIT's and the TDT's; the 3 added stand for those of the PAT, the CAT and the
        // EIT p/f.
        EXPECT_EQ(fx.sink.findings.size(), c.findings.size() + (c.bytes == 30000000 ? 3u : 0u))
            << ::testing::PrintToString(fx.sink.findings);
    }
}

// The usage map and the counted packets are compared both ways. 0x0101 and 0x0102 are in the map
// but carried nothing, which gives 2; 0x0333 carried a packet but is not in the map, which gives
// 1.
TEST(StreamHealthTest, PidsOfTheUsageMapWithoutPacketsAndPidsNoTableAnnounces)
{
    HealthFixture fx;
    test::TsBuilder ts;
    for (uint16_t pid : {0x0000, 0x0100, 0x0333}) {
        test::PacketFields f;
        f.pid = pid;
        f.payload = test::Bytes(184, 1);
        ts.packet(f);
    }
    for (const test::Packet& p : ts.packets())
        fx.statistics.countPacket(uint16_t(((p[1] & 0x1F) << 8) | p[2]), p.data(), 188);
    auto usage = test::makeUsage({{0x0000, "PAT"}, {0x0100, "Program 1 PMT"}, {0x0101, "Video"}, {0x0102, "Audio"}});
    fx.lines(usage.get());
    EXPECT_TRUE(fx.flagged("PID_error: 2 PIDs occur without a data stream (e.g. multiplexing error)"));
    EXPECT_TRUE(fx.flagged("Unreferenced_PID: 1 PIDs not referenced by PMT or CAT"));
    // The unreferenced PID is flagged in the list only; it leaves no finding.
    EXPECT_EQ(fx.sink.findings, (Strings{"PID.Error|0|2 PIDs occur without a data stream (e.g. multiplexing error)"}));
}

// Referenced PIDs that carried no packet are an error only once the capture ran 10 s (the CA PIDs'
// cycle, the sparsest streams a multiplex keeps supplied); a shorter capture, or one of unknown
// length, says what it held, as information.
TEST(StreamHealthTest, PidsWithoutPacketsAreAnErrorOnlyOnceTheCaptureRanTheirPeriod)
{
    struct Case {
        std::optional<uint64_t> bytes;  // of a capture at 1,000,000 bytes a second; none: not timed
        const char* line;
        bool red;
        const char* finding;
    };
    // 9,990,000 bytes are 9.99 s, shown as 9.9: the figure is cut and not rounded, so a capture
    // just under the limit does not read as 10 s. Exactly 10 s is already an error.
    const Case cases[] = {
        {120000, "PID_error: 2 PIDs occur without a data stream in the 0.12 s of the capture", false,
         "PID.ShortCapture|1|2 PIDs occur without a data stream in the 0.12 s of the capture"},
        {9990000, "PID_error: 2 PIDs occur without a data stream in the 9.9 s of the capture", false,
         "PID.ShortCapture|1|2 PIDs occur without a data stream in the 9.9 s of the capture"},
        {10000000, "PID_error: 2 PIDs occur without a data stream (e.g. multiplexing error)", true,
         "PID.Error|0|2 PIDs occur without a data stream (e.g. multiplexing error)"},
        {std::nullopt, "PID_error: 2 PIDs occur without a data stream in the capture (length unknown)", false,
         "PID.NotSeen|1|2 PIDs occur without a data stream in the capture (length unknown)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HealthFixture fx;
        if (c.bytes)
            test::runClock(fx.clock, 1000000, *c.bytes);
        else
            fx.clock.reset();
        // No packets are counted in this test, so both PIDs of the map are without any.
        auto usage = test::makeUsage({{0x0100, "Program 1 PMT"}, {0x0101, "Video"}});
        fx.lines(usage.get());
        // Where red is false this still proves that the line is there, since flagged() fails the
        // test for an absent one.
        EXPECT_EQ(fx.flagged(c.line), c.red);
        EXPECT_NE(std::find(fx.sink.findings.begin(), fx.sink.findings.end(), c.finding), fx.sink.findings.end())
            << ::testing::PrintToString(fx.sink.findings);
    }
    // None without a packet: the short line, whatever the length.
    HealthFixture none;
    test::runClock(none.clock, 1000000, 120000);
    // No usage map is passed, so no PID is expected to carry packets and the 0.12 s do not matter.
    none.lines();
    EXPECT_FALSE(none.flagged("PID_error: 0"));
}

} // namespace
} // namespace orv
