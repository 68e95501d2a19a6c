// The lists that only a stream handler fills, after whole scans: with the handler's analysis
// switched off the list says "Not scanned: <analysis> is switched off in Settings" (the name the
// Settings tab gives the switch), so that it never reads as "the stream carries none"; with the
// analysis on and nothing there the list keeps its own "nothing found" row.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/CaptureNames.h"
#include "support/ScanFolder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace notscanned {

using Rows = std::vector<std::string>;

struct GatedList {
    const char* key;
    int32_t (Orvane::*setSwitch)(uint8_t);
    const char* analysis;  // as the Settings tab names it
    const char* empty;     // the row of an analysis that ran and found nothing
    size_t fillers;        // empty cells after the first
    // The cells after the first of the empty row, where they are not those empty cells.
    const char* emptyTail = nullptr;
};

const GatedList kGatedLists[] = {
    {"AUDIOLIST", &Orvane::setAudioCodec, "Scan Audio Codec", "No Audio Streams found", 6},
    {"SUBTITLES", &Orvane::setScanSubsDVB, "Scan DVB Subtitles", "No Subtitles Found", 7},
    {"TELETEXT", &Orvane::setScanTeletext, "Scan ITU Teletext System B pages", "No Teletext Pages Found", 4},
    {"VBI", &Orvane::setScanVBI, "Scan VBI Data Streams", "No VBI Data Service Found", 4},
    {"SOFTWAREUPDATE", &Orvane::setScanSSU, "Scan Software Update Carousels", "No Download Carousels", 5},
    {"METADATA", &Orvane::setBroadcastRecordLists, "Scan TV-Anytime Metadata Carousels",
     "No TV-Anytime Metadata Carousels Found", 2},
    {"MHEG5", &Orvane::setScanMHEG5, "Scan Interactive Application Carousels", "No Carousels Found", 2},
    {"GUIDEPLUSLIST", &Orvane::setScanMHEG5, "Scan Interactive Application Carousels", "No Carousels Found", 2},
    {"HBBTVLIST", &Orvane::setScanMHEG5, "Scan Interactive Application Carousels", "No Carousels Found", 2},
    // The EIT schedule and the CRIDs its events carry.
    {"EITSCHLIST", &Orvane::setScanEITSch, "Scan Digital TV Recorder (DTR) Signalling", "No Services Found", 4,
     "|-|-|-"},
    {"CRIDS", &Orvane::setScanEITSch, "Scan Digital TV Recorder (DTR) Signalling", "No CRIDs found", 4, "|-|-|-|-"},
    {"SERIESCRID", &Orvane::setScanEITSch, "Scan Digital TV Recorder (DTR) Signalling", "No CRIDs found", 4,
     "|-|-|-|-"},
    {"RECOMMENDCRID", &Orvane::setScanEITSch, "Scan Digital TV Recorder (DTR) Signalling", "No CRIDs found", 4,
     "|-|-|-|-"},
};

// One row as RowKeepingViews shows it: a first cell, empty cells, and its priority (never red).
std::string messageRow(const std::string& first, size_t fillers)
{
    return first + std::string(fillers + 1, '|') + " p0";
}

std::string emptyRow(const GatedList& list)
{
    if (list.emptyTail != nullptr)
        return std::string(list.empty) + list.emptyTail + "| p0";
    return messageRow(list.empty, list.fillers);
}

std::string notScanned(const GatedList& list)
{
    return messageRow(std::string("Not scanned: ") + list.analysis + " is switched off in Settings", list.fillers);
}

std::string notScanned(const std::string& key)
{
    for (const GatedList& list : kGatedLists)
        if (key == list.key)
            return notScanned(list);
    return "no such list " + key;
}

void everySwitch(Engine& engine, uint8_t on)
{
    for (const GatedList& list : kGatedLists)
        (engine.*list.setSwitch)(on);
}

// Program 1 with one video stream and nothing else: no component any analysis would take.
std::string writeVideoOnlyStream(ScanFolder& out)
{
    TsBuilder ts;
    for (int repeat = 0; repeat < 3; ++repeat) {
        ts.section(0x0000, pat(1, {{1, 0x0100}}));
        ts.section(0x0100, pmt(1, 0x0101, {}, {{0x02, 0x0101}}));
    }
    return ts.writeFile(out.input("video-only.ts"));
}

TEST(NotScannedRows, SwitchedOffAnalysesSayNotScannedAndRunAnalysesKeepTheirEmptyRows)
{
    ScanFolder out;
    const std::string input = writeVideoOnlyStream(out);

    everySwitch(out.engine(), 0);
    ASSERT_EQ(out.scan(input), 1);
    for (const GatedList& list : kGatedLists)
        EXPECT_EQ(out.views().rowTexts(list.key), Rows{notScanned(list)}) << list.key;
    // The conditional-access dumpers run in every scan: their list is no analysis of a switch.
    EXPECT_EQ(out.views().rowTexts("EMMECM"), Rows{messageRow("No EMM/ECM found", 4)});

    everySwitch(out.engine(), 1);
    ASSERT_EQ(out.scan(input), 1);
    for (const GatedList& list : kGatedLists)
        EXPECT_EQ(out.views().rowTexts(list.key), Rows{emptyRow(list)}) << list.key;

    // One switch decides one list (the three application carousel lists share theirs, and the
    // schedule and CRID lists the DTR switch).
    for (const GatedList& on : kGatedLists) {
        SCOPED_TRACE(on.key);
        everySwitch(out.engine(), 0);
        (out.engine().*on.setSwitch)(1);
        ASSERT_EQ(out.scan(input), 1);
        for (const GatedList& list : kGatedLists) {
            const bool ran = list.setSwitch == on.setSwitch;
            EXPECT_EQ(out.views().rowTexts(list.key), Rows{ran ? emptyRow(list) : notScanned(list)}) << list.key;
        }
    }
    // Schedule collection belongs to the process's receiver profile: left off for the next test.
    everySwitch(out.engine(), 0);
}

// BBC News with its MHEG-5 carousel on 0x1C21: not scanned while application carousels are off,
// its row once they are on; teletext, which the capture does not carry, is "not found" only when
// teletext was scanned.
TEST(NotScannedRows, TheMheg5CarouselOfBbcNews)
{
    const std::string input = capturePath("test-206.1.ts");
    if (!std::filesystem::exists(input))
        GTEST_SKIP() << "no capture at " << input;
    ScanFolder out;
    everySwitch(out.engine(), 0);
    ASSERT_EQ(out.scan(input), 1);
    EXPECT_EQ(out.views().rowTexts("MHEG5"), Rows{notScanned("MHEG5")});
    EXPECT_EQ(out.views().rowTexts("TELETEXT"), Rows{notScanned("TELETEXT")});

    out.engine().setScanMHEG5(1);
    out.engine().setScanTeletext(1);
    ASSERT_EQ(out.scan(input), 1);
    const std::vector<std::vector<std::string>> carousels = out.views().rows("MHEG5");
    ASSERT_FALSE(carousels.empty());
    EXPECT_EQ(carousels.front().at(1), "0x1C21");
    EXPECT_EQ(out.views().rowTexts("TELETEXT"), Rows{messageRow("No Teletext Pages Found", 4)});
}

// The French multiplex with the EIT schedules of five services: while the DTR switch is off the
// schedule list and the CRID lists say so, in place of five red "0 events" rows that nothing in
// the Violations list explains; once it is on, the services with their events.
TEST(NotScannedRows, TheEitSchedulesOfTheFrenchMultiplex)
{
    const std::string input = capturePath("test-184.ts");
    if (!std::filesystem::exists(input))
        GTEST_SKIP() << "no capture at " << input;
    ScanFolder out;
    out.engine().setScanEITSch(0);
    ASSERT_EQ(out.scan(input), 1);
    for (const char* key : {"EITSCHLIST", "CRIDS", "SERIESCRID", "RECOMMENDCRID"})
        EXPECT_EQ(out.views().rowTexts(key), Rows{notScanned(key)}) << key;

    out.engine().setScanEITSch(1);
    ASSERT_EQ(out.scan(input), 1);
    const Rows schedules = out.views().rowTexts("EITSCHLIST");
    for (const char* row : {"M6|6|1|59 events|| p0", "6ter|22|1|46 events|| p0"})
        EXPECT_NE(std::find(schedules.begin(), schedules.end(), row), schedules.end()) << row;
    out.engine().setScanEITSch(0);
}

}  // namespace notscanned
}  // namespace orv::test
