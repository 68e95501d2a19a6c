// AUDIOLIST, SUBTITLES, TELETEXT and VBI: the rows each report writes for the values of its
// components, with the cells, comments, error marks and empty-list rows of each list.

#include "engine/reports/lists/HandlerListReports.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/demux/PidStatistics.h"
#include "engine/reports/lists/ListColumns.h"
#include "model/RecordingViews.h"
#include "support/TsBuilder.h"

namespace orv {
namespace {

using Cells = std::vector<std::string>;

// Counts one transport packet for the PID in the statistics. The reports read these counts to tell
// a PID that carried packets from one that did not, so a test that never calls this describes a
// PID absent from the recording.
void sendPacket(PidStatistics& statistics, uint16_t pid, uint8_t scrambling = 0)
{
    test::PacketFields fields;
    fields.pid = pid;
    // Zero means the packet is in the clear. The scrambled audio cases pass 2, which sets the
    // transport_scrambling_control bits of the packet header.
    fields.scrambling = scrambling;
    const test::Packet packet = test::makePacket(fields);
    // 188 is the size in bytes of an MPEG transport stream packet.
    statistics.countPacket(pid, packet.data(), 188);
}

// ---- AUDIOLIST ----

AudioComponentValues stereoLayer2(uint32_t frames = 500)
{
    // A component with nothing to report: its row has an empty comment and priority 0. Each audio
    // case starts from it and changes only the values it is about, so a new value here shifts the
    // expected cells of the whole table. The bit rate is in bits per second and is shown in
    // thousands, 192000 as "192".
    AudioComponentValues v;
    v.name = "Program 3401 (ita)";
    v.pid = 0x28A;
    v.pesPackets = 120;
    v.frames = frames;
    v.codec = "layer II";
    v.sampleRate = 48000;
    v.bitRate = 192000;
    return v;
}

// One row of the audio table: the component, what its PID carried, and the row expected for both.
// The last two members have defaults, so a case about a clear PID can end its initialiser at the
// priority.
struct AudioCase {
    const char* name;
    AudioComponentValues values;
    bool pidCarriedPackets;
    Cells cells;
    int priority;
    bool pidScrambled = false;  // one of the PID's packets had transport_scrambling_control 2
    int icon = 0;
};

// The values with one change made to them.
template <class Values>
Values with(Values v, std::type_identity_t<void (*)(Values&)> change)
{
    // The parameter type is wrapped in type_identity_t so that Values is deduced from the first
    // argument alone. A generic lambda is not a function pointer, and deduction from it would
    // fail; once Values is known, the lambda converts. That conversion needs a lambda without
    // captures.
    change(v);
    return v;
}

class AudioListRows : public ::testing::TestWithParam<AudioCase> {};

// Writes a list of one component and compares the whole row. The statistics start empty for each
// case, so the two flags of the case fully decide what the report can learn about the PID.
TEST_P(AudioListRows, CellsCommentAndMark)
{
    const AudioCase& c = GetParam();
    test::RecordingListView view;
    PidStatistics statistics;
    if (c.pidCarriedPackets)
        sendPacket(statistics, c.values.pid);
    // Independent of the clear packet above: ScrambledNoPes sends this one alone, while
    // ScrambledSomePesNoFrames sends both, so its PID is a mix of clear and scrambled packets.
    if (c.pidScrambled)
        sendPacket(statistics, c.values.pid, 2);
    // The report gets the addresses of the view and the statistics, so both are declared before it
    // and outlive it.
    AudioListReport report(&view, &statistics);
    report.writeRows({c.values});
    // An assertion, not an expectation: the checks below index the first row and must not run when
    // there is none.
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0].cells, c.cells);
    EXPECT_EQ(view.rows[0].priority, c.priority);
    EXPECT_EQ(view.rows[0].icon, c.icon);
}

// The cells are name, PID, frames, codec, sample rate, bit rate and comment. Without frames, codec
// and rates read "-" even though the values still hold "layer II", 48000 and 192000. The cases
// also fix which comment wins: "Scrambled" comes before the missing PES packets, those come before
// an unrecognised coding, and a stopped scan comes before it too. Late frames and PTS errors do
// not exclude each other and are joined by a comma without a space. The case name becomes part of
// the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, AudioListRows,
    ::testing::Values(
        AudioCase{"StereoLayerII", stereoLayer2(), true,
                  {"Program 3401 (ita)", "0x028A", "500", "layer II", "48.0KHz", "192", ""}, 0},
        AudioCase{"At44k1", with(stereoLayer2(), [](auto& v) { v.sampleRate = 44100; }), true,
                  {"Program 3401 (ita)", "0x028A", "500", "layer II", "44.1KHz", "192", ""}, 0},
        AudioCase{"At22k05", with(stereoLayer2(), [](auto& v) { v.sampleRate = 22050; }), true,
                  {"Program 3401 (ita)", "0x028A", "500", "layer II", "22.1KHz", "192", ""}, 0},
        AudioCase{"NoBitRate", with(stereoLayer2(), [](auto& v) { v.codec = "EAC-3", v.bitRate = 0; }), true,
                  {"Program 3401 (ita)", "0x028A", "500", "EAC-3", "48.0KHz", "-", ""}, 0},
        AudioCase{"NoPesButPackets", with(stereoLayer2(0), [](auto& v) { v.pesPackets = 0; }), true,
                  {"Program 3401 (ita)", "0x028A", "0", "-", "-", "-", "No PES packets found"}, 1},
        AudioCase{"PidNotTransmitted", with(stereoLayer2(0), [](auto& v) { v.pesPackets = 0; }), false,
                  {"Program 3401 (ita)", "0x028A", "0", "-", "-", "-", "PID not transmitted"}, 1},
        AudioCase{"NoFrames", stereoLayer2(0), true,
                  {"Program 3401 (ita)", "0x028A", "0", "-", "-", "-", "No Audio Frames"}, 1},
        AudioCase{"PtsErrors", with(stereoLayer2(), [](auto& v) { v.ptsErrors = 50; }), true,
                  {"Program 3401 (ita)", "0x028A", "500", "layer II", "48.0KHz", "192", "50 PTS errors"}, 1},
        AudioCase{"LateAndPtsErrors",
                  with(stereoLayer2(), [](auto& v) { v.ptsErrors = 3, v.latePercent = 12; }), true,
                  {"Program 3401 (ita)", "0x028A", "500", "layer II", "48.0KHz", "192",
                   "Late Arrival Frames(12%),3 PTS errors"},
                  1},
        // Cipher text is not analysed: a scrambled PID without frames is information, whether
        // some PES packets came in the clear or none did; with frames its row is theirs.
        AudioCase{"ScrambledNoPes", with(stereoLayer2(0), [](auto& v) { v.pesPackets = 0; }), false,
                  {"Program 3401 (ita)", "0x028A", "0", "-", "-", "-", "Scrambled"}, 0, true, 14},
        AudioCase{"ScrambledSomePesNoFrames", stereoLayer2(0), true,
                  {"Program 3401 (ita)", "0x028A", "0", "-", "-", "-", "Scrambled"}, 0, true, 14},
        AudioCase{"ScrambledAtTimesWithFrames", stereoLayer2(), true,
                  {"Program 3401 (ita)", "0x028A", "500", "layer II", "48.0KHz", "192", ""}, 0, true, 0},
        // A coding the PMT does not name: the coding found from its frames, or a plain row when
        // the handler found none it knows; a PID without PES packets stays an error.
        AudioCase{"CodingNotRecognised", with(stereoLayer2(0), [](auto& v) { v.codingNamed = false; }), true,
                  {"Program 3401 (ita)", "0x028A", "0", "-", "-", "-", "coding not recognised"}, 0},
        AudioCase{"CodingFoundFromItsFrames",
                  with(stereoLayer2(), [](auto& v) { v.codingNamed = false, v.codec = "DTS", v.bitRate = 0; }),
                  true, {"Program 3401 (ita)", "0x028A", "500", "DTS", "48.0KHz", "-", ""}, 0},
        // A stopped scan: frames, or the coding, may be in the packets the Stop kept from the
        // analysis; the frames found are only fewer.
        AudioCase{"NoFramesNotAllDecoded", with(stereoLayer2(0), [](auto& v) { v.notDecoded = 30; }), true,
                  {"Program 3401 (ita)", "0x028A", "0", "-", "-", "-", "120 PES packets, 30 not decoded (scan stopped)"},
                  0},
        AudioCase{"CodingNotNamedNotAllDecoded",
                  with(stereoLayer2(0), [](auto& v) { v.codingNamed = false, v.notDecoded = 120; }), true,
                  {"Program 3401 (ita)", "0x028A", "0", "-", "-", "-", "120 PES packets, 120 not decoded (scan stopped)"},
                  0},
        AudioCase{"FramesNotAllDecoded", with(stereoLayer2(), [](auto& v) { v.notDecoded = 30; }), true,
                  {"Program 3401 (ita)", "0x028A", "500", "layer II", "48.0KHz", "192", ""}, 0},
        AudioCase{"CodingNotNamedNoPes",
                  with(stereoLayer2(0), [](auto& v) { v.codingNamed = false, v.pesPackets = 0; }), true,
                  {"Program 3401 (ita)", "0x028A", "0", "-", "-", "-", "No PES packets found"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers what the table cannot: the column titles, the message row of an empty list, and reports
// built without statistics or without a view.
TEST(AudioList, ColumnsEmptyListAndNoView)
{
    test::RecordingListView view;
    AudioListReport report(&view, nullptr);
    // Checked before any row is written, so the constructor itself must have set the columns.
    EXPECT_EQ(view.columns, Cells(std::begin(listcolumns::kAudio), std::end(listcolumns::kAudio)));
    report.writeRows({});
    ASSERT_EQ(view.rows.size(), 1u);
    // The message stands in the first cell and the other six are blank, which keeps the row as
    // wide as the seven columns.
    EXPECT_EQ(view.rows[0].cells, (Cells{"No Audio Streams found", "", "", "", "", "", ""}));
    EXPECT_EQ(view.rows[0].priority, 0);
    // Without statistics a component without packets reads as not transmitted.
    report.writeRows({with(stereoLayer2(0), [](auto& v) { v.pesPackets = 0; })});
    // The component is at index 1 because the second writeRows call adds to the view and leaves
    // the message row in place.
    EXPECT_EQ(view.rows[1].cells.back(), "PID not transmitted");
    // With no view there is nothing to write to: writeRows must return without using the null
    // pointer, and update answers -1.
    AudioListReport none(nullptr, nullptr);
    none.writeRows({stereoLayer2()});
    EXPECT_EQ(none.update({}), -1);
}

// Two components give two rows in the order they were passed in. Both have PES packets and frames,
// so the missing statistics play no part.
TEST(AudioList, RowsFollowTheComponentsOrder)
{
    test::RecordingListView view;
    AudioListReport report(&view, nullptr);
    AudioComponentValues second = stereoLayer2();
    second.name = "Program 3401 (eng)";
    second.pid = 0x2BB;
    report.writeRows({stereoLayer2(), second});
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.rows[0].cells[1], "0x028A");
    EXPECT_EQ(view.rows[1].cells[1], "0x02BB");
}

// ---- SUBTITLES ----

SubtitleComponentValues goodSubtitles()
{
    // A component whose row has an empty comment when its PID carried packets. The counts differ
    // where a comment quotes them, 40 PES packets and 12 pages, so a text that used the wrong
    // counter would fail. Twelve pages with six page starts also count as healthy.
    SubtitleComponentValues v;
    v.name = "Program 8803 (fra)";
    v.pid = 0x157;
    v.compositionPageId = 3;
    v.pesPackets = 40;
    v.pageCompositions = 12;
    v.segments = 80;
    v.displayDefinitions = 12;
    v.pageStarts = 6;
    v.clutDepth = 4;
    return v;
}

// Holds only the two cells that need an expected text, the CLUT depth and the comment. The test
// works out the remaining cells from the values.
struct SubtitleCase {
    const char* name;
    SubtitleComponentValues values;
    bool pidCarriedPackets;
    const char* clut;
    const char* comment;
    bool finding = true;  // a comment marks the row as an error
};

// Does for subtitles what the template above does for any values type. The parameter type is fixed
// here, so a captureless generic lambda converts without help from type deduction.
SubtitleComponentValues changed(SubtitleComponentValues v, void (*change)(SubtitleComponentValues&))
{
    change(v);
    return v;
}

class SubtitleListRows : public ::testing::TestWithParam<SubtitleCase> {};

// Writes one component and checks its eight cells: name, PID, page id, pages, segments, CLUT,
// display definitions and comment.
TEST_P(SubtitleListRows, CommentLadder)
{
    const SubtitleCase& c = GetParam();
    test::RecordingListView view;
    PidStatistics statistics;
    if (c.pidCarriedPackets)
        sendPacket(statistics, c.values.pid);
    SubtitleListReport report(&view, &statistics);
    report.writeRows({c.values});
    ASSERT_EQ(view.rows.size(), 1u);
    const Cells& cells = view.rows[0].cells;
    // Must hold before the next lines, which take the first five cells by iterator and index up to
    // cell 7.
    ASSERT_EQ(cells.size(), 8u);
    // The PID and page id are literals because no case changes them; a case that did would need
    // its own expected texts here. The counts are read from the case, so a changed value is
    // followed automatically.
    EXPECT_EQ(Cells(cells.begin(), cells.begin() + 5), (Cells{c.values.name, "0x0157", "3",
                                                             std::to_string(c.values.pageCompositions),
                                                             std::to_string(c.values.segments)}));
    EXPECT_EQ(cells[5], c.clut);
    EXPECT_EQ(cells[6], std::to_string(c.values.displayDefinitions));
    EXPECT_EQ(cells[7], c.comment);
    // The conditional applies to the whole "and" expression. An empty comment gives 0 although
    // finding defaults to true, "2 Segment Sync Errors" gives 1, and "9 padding PES packets only"
    // gives 0 because its case sets finding to false.
    EXPECT_EQ(view.rows[0].priority, *c.comment != '\0' && c.finding ? 1 : 0);
}

// The stream's own comment is a ladder where the first match wins: no PES packets, no pages, no
// display sets, late arrival, sync errors. The Late case has two sync errors as well and shows
// only the 7%, unlike the audio list, which joins both. Texts about the scan's limits are then
// appended with commas, and they make the row an error even after a stopped-scan text. CLUT depths
// 4 and 8 are named; 0 and 3 read "-".
INSTANTIATE_TEST_SUITE_P(
    Table, SubtitleListRows,
    ::testing::Values(
        SubtitleCase{"Good", goodSubtitles(), true, "4-bit", ""},
        SubtitleCase{"Clut8", changed(goodSubtitles(), [](auto& v) { v.clutDepth = 8; }), true, "8-bit", ""},
        SubtitleCase{"NoClut", changed(goodSubtitles(), [](auto& v) { v.clutDepth = 0; }), true, "-", ""},
        SubtitleCase{"OddClut", changed(goodSubtitles(), [](auto& v) { v.clutDepth = 3; }), true, "-", ""},
        SubtitleCase{"NoPesButPackets", changed(goodSubtitles(), [](auto& v) { v.pesPackets = 0; }), true, "4-bit",
                     "No PES packets found"},
        SubtitleCase{"PidNotTransmitted", changed(goodSubtitles(), [](auto& v) { v.pesPackets = 0; }), false,
                     "4-bit", "PID not transmitted"},
        // Padding is what a PID with no subtitle to show carries: said, not a finding.
        SubtitleCase{"PaddingOnly", changed(goodSubtitles(), [](auto& v) { v.pesPackets = 0, v.paddingPes = 9; }),
                     true, "4-bit", "9 padding PES packets only", false},
        SubtitleCase{"PaddingBesideSubtitles", changed(goodSubtitles(), [](auto& v) { v.paddingPes = 9; }), true,
                     "4-bit", ""},
        SubtitleCase{"NoSegments", changed(goodSubtitles(), [](auto& v) { v.segments = 0; }), true, "4-bit",
                     "40 PES packets but no subtitle pages"},
        SubtitleCase{"NoPages", changed(goodSubtitles(), [](auto& v) { v.pageCompositions = 0; }), true, "4-bit",
                     "40 PES packets but no subtitle pages"},
        SubtitleCase{"NoDisplaySets", changed(goodSubtitles(), [](auto& v) { v.pageStarts = 0; }), true, "4-bit",
                     "12 pages but no display sets"},
        SubtitleCase{"Late", changed(goodSubtitles(), [](auto& v) { v.latePercent = 7, v.syncErrors = 2; }), true,
                     "4-bit", "Late Arrival subtitles(7%)"},
        SubtitleCase{"SyncErrors", changed(goodSubtitles(), [](auto& v) { v.syncErrors = 2; }), true, "4-bit",
                     "2 Segment Sync Errors"},
        // What the scan's limits refused comes besides the stream's own finding.
        SubtitleCase{"BitmapsNotWritten", changed(goodSubtitles(), [](auto& v) { v.refusedBitmaps = 300; }), true,
                     "4-bit", "300 region bitmaps not written (output limit)"},
        SubtitleCase{"RefusedAndSyncErrors",
                     changed(goodSubtitles(), [](auto& v) { v.syncErrors = 2, v.refusedBitmaps = 1, v.undrawnRegions = 120; }),
                     true, "4-bit",
                     "2 Segment Sync Errors,1 region bitmaps not written (output limit),120 regions not drawn (memory "
                     "limit)"},
        // A stopped scan: pages and display sets may be in the packets the Stop kept from the
        // decoding; what the decoded ones showed, and the scan's limits, are still findings.
        SubtitleCase{"NoPagesNotAllDecoded", changed(goodSubtitles(), [](auto& v) { v.pageCompositions = 0, v.notDecoded = 6; }),
                     true, "4-bit", "40 PES packets, 6 not decoded (scan stopped)", false},
        SubtitleCase{"NoDisplaySetsNotAllDecoded", changed(goodSubtitles(), [](auto& v) { v.pageStarts = 0, v.notDecoded = 6; }),
                     true, "4-bit", "40 PES packets, 6 not decoded (scan stopped)", false},
        SubtitleCase{"NotAllDecodedAndABitmapNotWritten",
                     changed(goodSubtitles(), [](auto& v) { v.segments = 0, v.notDecoded = 6, v.refusedBitmaps = 1; }),
                     true, "4-bit", "40 PES packets, 6 not decoded (scan stopped),1 region bitmaps not written (output limit)"},
        SubtitleCase{"SyncErrorsNotAllDecoded", changed(goodSubtitles(), [](auto& v) { v.syncErrors = 2, v.notDecoded = 6; }),
                     true, "4-bit", "2 Segment Sync Errors"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty list gives one message row as wide as the eight columns, seven of its cells blank. The
// columns are compared before writeRows, so they come from the constructor.
TEST(SubtitleList, EmptyList)
{
    test::RecordingListView view;
    SubtitleListReport report(&view, nullptr);
    EXPECT_EQ(view.columns, Cells(std::begin(listcolumns::kSubtitles), std::end(listcolumns::kSubtitles)));
    report.writeRows({});
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0].cells, (Cells{"No Subtitles Found", "", "", "", "", "", "", ""}));
}

// ---- TELETEXT ----

TeletextComponentValues teletextEntry(uint8_t magazine, uint8_t page, uint32_t units, std::vector<uint16_t> lines,
                                      bool parallel = false)
{
    // Magazine and page are kept as coded in the stream. The page number is shown as the magazine
    // digit followed by the two hex digits of the page: 1 and 0x00 give "100". A coded magazine of
    // 0 stands for 8, so 0 and 0x88 give "888".
    TeletextComponentValues v;
    v.name = "Program 3401 (ita)";
    v.pid = 0x240;
    v.magazine = magazine;
    v.page = page;
    v.teletextUnits = units;
    v.parallelMode = parallel;
    v.teletextLines = std::move(lines);
    return v;
}

// A subtitle page whose units came as units02 of type 0x02 and units03 of type 0x03, on a PID
// that carried onPid EBU units in all.
TeletextComponentValues subtitlePage(uint32_t units02, uint32_t units03, uint32_t onPid)
{
    TeletextComponentValues v = teletextEntry(7, 0x77, units02 + units03, {});
    v.name = "Program 3401 Subtitles (ita)";
    // A page that was not received has no lines either, so the line cell of the cases with zero
    // units reads "-".
    if (v.teletextUnits != 0)
        v.teletextLines = {7, 18};
    v.subtitlePage = true;
    v.unitsOf02 = units02;
    v.unitsOf03 = units03;
    // Counts the whole PID, not just this page. With no unit of the page, 804 here gives "Page not
    // sent" without an error, while 0 gives "No Teletext Pages" with one.
    v.ebuUnitsOnPid = onPid;
    return v;
}

// One row of the teletext table. It has no packet flag as the audio and subtitle cases do, because
// this report takes no PID statistics; what the PID carried is part of the values.
struct TeletextCase {
    const char* name;
    TeletextComponentValues values;
    Cells cells;
    int priority;
};

class TeletextListRows : public ::testing::TestWithParam<TeletextCase> {};

// Writes a single page and compares the complete row and its priority.
TEST_P(TeletextListRows, Cells)
{
    test::RecordingListView view;
    TeletextListReport report(&view);
    report.writeRows({GetParam().values});
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0].cells, GetParam().cells);
    EXPECT_EQ(view.rows[0].priority, GetParam().priority);
}

// The cells are name, PID, page, lines, mode, units and comment. The line cell shows the first and
// last line only, so 7, 8, 9 and 18 read "7 - 18". Without units both lines and mode read "-",
// even though the parallel flag has a value. A stopped scan takes precedence over both "Page not
// sent" and "No Teletext Pages", and its row is not an error.
INSTANTIATE_TEST_SUITE_P(
    Table, TeletextListRows,
    ::testing::Values(
        TeletextCase{"Page100Serial", teletextEntry(1, 0x00, 400, {7, 8, 9, 18}),
                     {"Program 3401 (ita)", "0x0240", "100", "7 - 18", "Serial", "400", ""}, 0},
        TeletextCase{"Magazine8CodedZero", teletextEntry(0, 0x88, 20, {21}, true),
                     {"Program 3401 (ita)", "0x0240", "888", "21", "Parallel", "20", ""}, 0},
        TeletextCase{"Page777NoUnits", teletextEntry(7, 0x77, 0, {}),
                     {"Program 3401 (ita)", "0x0240", "777", "-", "-", "0", "No Teletext Pages"}, 1},
        // A page that is not a subtitle page names no unit type, whatever carried it.
        TeletextCase{"Page100In02Units", with(teletextEntry(1, 0x00, 400, {7, 18}), [](auto& v) { v.unitsOf02 = 400; }),
                     {"Program 3401 (ita)", "0x0240", "100", "7 - 18", "Serial", "400", ""}, 0},
        // A subtitle page: the units of type 0x02 that carried it are named; subtitle units alone
        // need no word.
        TeletextCase{"SubtitlePageIn02Units", subtitlePage(72, 0, 804),
                     {"Program 3401 Subtitles (ita)", "0x0240", "777", "7 - 18", "Serial", "72",
                      "Page in data units 0x02"},
                     0},
        TeletextCase{"SubtitlePageInBothTypes", subtitlePage(10, 5, 804),
                     {"Program 3401 Subtitles (ita)", "0x0240", "777", "7 - 18", "Serial", "15",
                      "Page in data units 0x02 and 0x03"},
                     0},
        TeletextCase{"SubtitlePageIn03Units", subtitlePage(0, 50, 50),
                     {"Program 3401 Subtitles (ita)", "0x0240", "777", "7 - 18", "Serial", "50", ""}, 0},
        // No unit of the page: not an error while the PID carries teletext, an error when not.
        TeletextCase{"SubtitlePageNotSent", subtitlePage(0, 0, 804),
                     {"Program 3401 Subtitles (ita)", "0x0240", "777", "-", "-", "0", "Page not sent"}, 0},
        TeletextCase{"SubtitlePageWithoutTeletext", subtitlePage(0, 0, 0),
                     {"Program 3401 Subtitles (ita)", "0x0240", "777", "-", "-", "0", "No Teletext Pages"}, 1},
        // A stopped scan: the page may be in the packets the Stop kept from the decoding.
        TeletextCase{"NoUnitsNotAllDecoded",
                     with(teletextEntry(7, 0x77, 0, {}), [](auto& v) { v.pesPackets = 30, v.notDecoded = 4; }),
                     {"Program 3401 (ita)", "0x0240", "777", "-", "-", "0", "30 PES packets, 4 not decoded (scan stopped)"},
                     0},
        TeletextCase{"SubtitlePageNotAllDecoded",
                     with(subtitlePage(0, 0, 804), [](auto& v) { v.pesPackets = 30, v.notDecoded = 4; }),
                     {"Program 3401 Subtitles (ita)", "0x0240", "777", "-", "-", "0",
                      "30 PES packets, 4 not decoded (scan stopped)"},
                     0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TeletextList, EmptyList)
{
    test::RecordingListView view;
    TeletextListReport report(&view);
    EXPECT_EQ(view.columns, Cells(std::begin(listcolumns::kTeletext), std::end(listcolumns::kTeletext)));
    report.writeRows({});
    ASSERT_EQ(view.rows.size(), 1u);
    // The message row has five cells here, fewer than the seven of a page's row. The comparison
    // covers the whole vector, so a change in the padding fails the test.
    EXPECT_EQ(view.rows[0].cells, (Cells{"No Teletext Pages Found", "", "", "", ""}));
}

// ---- VBI ----

TeletextComponentValues vbiEntry(const char* name, uint16_t pid, uint32_t vps, uint32_t wss)
{
    // A component with up to two VBI services, whose units are counted separately. Passing 0 for
    // both describes a PID on which neither was found.
    TeletextComponentValues v;
    v.name = name;
    v.pid = pid;
    v.vpsUnits = vps;
    v.wssUnits = wss;
    if (vps != 0)
        v.vpsLines = {16};
    if (wss != 0)
        v.wssLines = {23};
    return v;
}

// The list has a row for each service, not for each component. The first argument holds the
// teletext components and the second the VBI ones.
TEST(VbiList, VpsBeforeWssAndTeletextBeforeVbi)
{
    test::RecordingListView view;
    VbiListReport report(&view);
    report.writeRows({vbiEntry("Program 1 (deu)", 0x240, 25, 25), vbiEntry("Program 2 (deu)", 0x241, 0, 0)},
                     {vbiEntry("Program 1", 0x243, 0, 10)});
    // Three components give 2 + 0 + 1 rows: the first has both services, the second has none and
    // is left out, and the third has WSS only. The service name is appended to the component's
    // name.
    ASSERT_EQ(view.rows.size(), 3u);
    EXPECT_EQ(view.rows[0].cells, (Cells{"Program 1 (deu) - VPS", "0x0240", "16", "25"}));
    EXPECT_EQ(view.rows[1].cells, (Cells{"Program 1 (deu) - WSS", "0x0240", "23", "25"}));
    EXPECT_EQ(view.rows[2].cells, (Cells{"Program 1 - WSS", "0x0243", "23", "10"}));
}

// A component without units does not count as a service, so a list that is not empty still ends in
// the message row, and that row is not an error.
TEST(VbiList, NoServiceGivesTheMessageRow)
{
    test::RecordingListView view;
    VbiListReport report(&view);
    EXPECT_EQ(view.columns, Cells(std::begin(listcolumns::kVbi), std::end(listcolumns::kVbi)));
    report.writeRows({vbiEntry("Program 1 (ita)", 0x240, 0, 0)}, {});
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0].cells, (Cells{"No VBI Data Service Found", "", "", "", ""}));
    EXPECT_EQ(view.rows[0].priority, 0);
}

// A stopped scan: a service may be in the packets the Stop kept from the decoding. Without a
// service row, each PID whose packets were not all decoded says so in place of the message row;
// with one, the list shows what was found.
TEST(VbiList, PidsNotAllDecodedStandForTheMessageRow)
{
    // Adds the counts of a stopped scan to a component. It takes the values by copy, so a
    // temporary from vbiEntry can be passed straight in.
    const auto notAllDecoded = [](TeletextComponentValues v, uint32_t pes, uint32_t notDecoded) {
        v.pesPackets = pes;
        v.notDecoded = notDecoded;
        return v;
    };
    test::RecordingListView view;
    VbiListReport report(&view);
    // Three components without a service: 4 of 30 packets not decoded, all decoded, and 8 of 8 not
    // decoded. The middle one has nothing left open and gets no row.
    report.writeRows({notAllDecoded(vbiEntry("Program 1 (ita)", 0x240, 0, 0), 30, 4), vbiEntry("Program 2 (ita)", 0x241, 0, 0)},
                     {notAllDecoded(vbiEntry("Program 1", 0x243, 0, 0), 8, 8)});
    EXPECT_EQ(view.rows.size(), 2u);
    for (const test::RecordedRow& row : view.rows)
        EXPECT_EQ(row.priority, 0);
    // The name carries no service suffix, since no service is known, and the line and unit cells
    // read "-". Because the row count above is only an expectation, at() is used: it throws on a
    // missing row where plain indexing would be undefined.
    EXPECT_EQ(view.rows.at(0).cells, (Cells{"Program 1 (ita)", "0x0240", "-", "-", "30 PES packets, 4 not decoded (scan stopped)"}));
    EXPECT_EQ(view.rows.at(1).cells, (Cells{"Program 1", "0x0243", "-", "-", "8 PES packets, 8 not decoded (scan stopped)"}));

    // A fresh view and report, because rows already written stay in the first view and would upset
    // the count.
    test::RecordingListView found;
    VbiListReport foundReport(&found);
    // VPS was found, so its row is the only one, although 4 of the 30 packets were not decoded.
    // The unfinished scan is not mentioned once the list has a service.
    foundReport.writeRows({notAllDecoded(vbiEntry("Program 1 (ita)", 0x240, 25, 0), 30, 4)}, {});
    ASSERT_EQ(found.rows.size(), 1u);
    EXPECT_EQ(found.rows[0].cells, (Cells{"Program 1 (ita) - VPS", "0x0240", "16", "25"}));
}

// The name is cut to 255 characters before the suffix is added, so the full cell is 261 characters
// long and the service stays readable. Cutting the finished text instead would lose the " - VPS"
// that tells the rows of one component apart.
TEST(VbiList, LongNamesAreCutBeforeTheService)
{
    test::RecordingListView view;
    VbiListReport report(&view);
    // The temporary string lives until the end of this full statement, so the pointer from c_str()
    // is valid while vbiEntry and writeRows run.
    report.writeRows({}, {vbiEntry(std::string(300, 'n').c_str(), 0x243, 1, 0)});
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0].cells[0], std::string(255, 'n') + " - VPS");
}

// Checks the two text helpers directly, including inputs that the tables do not reach.
TEST(LineAndRateTexts, AsTheListsShowThem)
{
    // No line gives a dash, one line stands alone, and two are joined as a range, so the helper
    // must not assume that a first or last line exists.
    EXPECT_EQ(lineRangeText({}), "-");
    EXPECT_EQ(lineRangeText({7}), "7");
    EXPECT_EQ(lineRangeText({7, 10}), "7 - 10");
    EXPECT_EQ(sampleRateText(48000), "48.0KHz");
    EXPECT_EQ(sampleRateText(44100), "44.1KHz");
    EXPECT_EQ(sampleRateText(22050), "22.1KHz");
    EXPECT_EQ(sampleRateText(32000), "32.0KHz");
    EXPECT_EQ(sampleRateText(48010), "48.10KHz");
    // A rate of zero is still formatted as a number. The "-" in the audio rows without frames is
    // therefore not this helper's answer to a zero rate.
    EXPECT_EQ(sampleRateText(0), "0.0KHz");
}

}  // namespace
}  // namespace orv
