// Rows that the stream handlers report from threads of their own reach the violation list in one
// order on every run: each handler's rows together, the handlers in the order of their components
// (the order the PMT lists the streams), whatever order the threads found them in. The scan
// progress still counts every error as it is found.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "WholeRoad.h"
#include "core/engine/TempFolder.h"
#include "engine/model/components/ComponentRegistry.h"
#include "handlers/audio/AudioTestKit.h"
#include "support/HostileCarouselStreams.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

struct AudioTrack {
    uint16_t pid;
    const char* language;
    int jumpAt;  // the frame whose PTS jumps one second
};

// Program 1 with four layer II tracks, listed in the PMT in this order; each track's PTS jumps
// once, the last-listed track's first in the stream.
const AudioTrack kTracks[] = {{0x0104, "eng", 40}, {0x0101, "fra", 30}, {0x0103, "deu", 20}, {0x0102, "ita", 10}};

std::string writeStream(const std::string& folder)
{
    TsBuilder ts;
    std::vector<PmtStream> streams;
    for (const AudioTrack& t : kTracks)
        streams.push_back({0x03, t.pid,
                           descriptor(0x0A, Bytes{uint8_t(t.language[0]), uint8_t(t.language[1]),
                                                  uint8_t(t.language[2]), 0})});
    for (int repeat = 0; repeat < 3; ++repeat) {
        ts.section(0x0000, pat(1, {{1, 0x0100}}));
        ts.section(0x0100, pmt(1, kTracks[0].pid, {}, streams));
    }
    std::vector<uint64_t> pts(std::size(kTracks), 900000);
    for (int frame = 0; frame < 60; ++frame)
        for (size_t i = 0; i < std::size(kTracks); ++i) {
            pts[i] += frame == kTracks[i].jumpAt ? 90000 : 2160;
            ts.pes(kTracks[i].pid, audioPes(layer2Frame(), pts[i]));
        }
    return ts.writeFile(folder + "/four-tracks.ts");
}

std::vector<std::string> rowsOf(const std::vector<std::string>& rows, const std::string& rule)
{
    std::vector<std::string> out;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(out),
                 [&rule](const std::string& row) { return row.rfind(rule + "|", 0) == 0; });
    return out;
}

TEST(HandlerRowOrder, AudioRowsComeInTheOrderOfTheComponentsOnEveryScan)
{
    TempFolder inputs;
    const std::string input = writeStream(inputs.path());
    WholeRoad road;
    std::vector<std::string> first;
    for (int scan = 1; scan <= 3; ++scan) {
        SCOPED_TRACE(::testing::Message() << "scan " << scan);
        ASSERT_EQ(road.scan(input), 1);
        const std::vector<std::string> violations = road.lists()["VIOLATIONS"];
        EXPECT_EQ(rowsOf(violations, "Audio.PTS_Error"),
                  (std::vector<std::string>{
                      "Audio.PTS_Error|Program 1 (eng) pid 0x104 audio has PTS repetition period exceeding 700 ms| p1 i0 k0",
                      "Audio.PTS_Error|Program 1 (fra) pid 0x101 audio has PTS repetition period exceeding 700 ms| p1 i0 k0",
                      "Audio.PTS_Error|Program 1 (deu) pid 0x103 audio has PTS repetition period exceeding 700 ms| p1 i0 k0",
                      "Audio.PTS_Error|Program 1 (ita) pid 0x102 audio has PTS repetition period exceeding 700 ms| p1 i0 k0"}));
        if (scan == 1)
            first = violations;
        else
            EXPECT_EQ(violations, first);
        // Every red row was counted in the scan progress, the held ones included.
        const long red = std::count_if(violations.begin(), violations.end(),
                                       [](const std::string& row) { return row.find("| p1 ") != std::string::npos; });
        EXPECT_EQ(road.engine().scanProgress()->state().violations, red);
    }
}

// Rows of one rule from many handlers meet in the violation list under one bound: program 1
// lists four carousels whose every DII names 510 taps that lead nowhere, and each carousel's
// handler reports "Carousel.TapError" for every one of them; in the last case eight programs list
// the same four (32 handlers, each reading the sections of its carousel's PID). The list shows the
// first rows of the rule up to the bound, in the order the components were made, and then one row
// whose count is every finding past them, whether each handler found more than the bound or only
// all of them together; the same rows on every scan, and every finding counted in the scan. The
// rows that wait for the handlers to stop never pass the bound, whatever number of handlers
// report the rule (where each handler's sink once held a bound of its own).
TEST(HandlerRowOrder, RowsOfOneRuleFromManyHandlersPassOneBound)
{
    constexpr size_t kCarousels = 4;
    constexpr uint32_t kDiis = 2;
    constexpr size_t kTapsPerModule = 34;
    constexpr size_t kTapsPerDii = 15 * kTapsPerModule;
    struct Case {
        const char* name;
        uint16_t programs;
        size_t rowsPerRule;
    };
    const Case cases[] = {
        {"each handler past the bound", 1, 100},
        {"only all handlers together past it", 1, 1500},
        {"eight programs listing the four carousels", 8, 100},
    };
    TempFolder inputs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t findings = c.programs * kCarousels * kDiis * kTapsPerDii;
        const std::string input = inputs.path() + "/" + std::to_string(c.programs) + "-programs-four-carousels.ts";
        const std::vector<uint8_t> bytes = carouselMessageFlood(kDiis, false, kCarousels, c.programs);
        std::ofstream(input, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        EngineOptions options;
        options.rowsPerRule = c.rowsPerRule;
        WholeRoad road({}, options);
        std::vector<std::string> first;
        for (int scan = 1; scan <= 2; ++scan) {
            SCOPED_TRACE(::testing::Message() << "scan " << scan);
            ASSERT_EQ(road.scan(input), 1);
            const std::vector<std::string> violations = road.lists()["VIOLATIONS"];
            const std::vector<std::string> taps = rowsOf(violations, "Carousel.TapError");
            ASSERT_EQ(taps.size(), c.rowsPerRule + 1);
            // Program 1's carousels were made first: their rows, in the order they found them (each
            // module's taps 0 to 33 in turn).
            for (size_t i = 0; i < c.rowsPerRule; ++i)
                EXPECT_EQ(taps[i], "Carousel.TapError|Program 1 carousel unresolved Tap ID(" +
                                       std::to_string(i % kTapsPerModule) + "), use=0x17, tag(" +
                                       std::to_string(0x0A00 + i % kTapsPerModule) + ")| p1 i0 k0");
            EXPECT_EQ(taps.back(), "Carousel.TapError|and " + std::to_string(findings - c.rowsPerRule) +
                                       " more of this rule, not listed| p1 i0 k0");
            if (scan == 1)
                first = violations;
            else
                EXPECT_EQ(violations, first);
            // Every finding was counted in the scan progress: a red row is one, or as many as it
            // says it stands for.
            int64_t red = 0;
            for (const std::string& row : violations) {
                if (row.find("| p1 ") == std::string::npos)
                    continue;
                const size_t more = row.find("|and ");
                red += more == std::string::npos ? 1 : std::stoll(row.substr(more + 5));
            }
            EXPECT_EQ(road.engine().scanProgress()->state().violations, red);
            EXPECT_GE(red, int64_t(findings));
            // The handlers report the flooded rule only; no more of its rows waited at any time
            // than the bound.
            const HeldRowStore& held = road.engine().componentRegistry()->heldRows();
            EXPECT_LE(held.peakHeldRows(), c.rowsPerRule);
            EXPECT_EQ(held.heldRows(), 0u);
        }
    }
}

}  // namespace
}  // namespace orv::test
