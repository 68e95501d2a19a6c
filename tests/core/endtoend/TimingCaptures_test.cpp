// What the PCR analyser and the table repetition monitor measure on real captures scanned through
// the whole engine: facts a broadcast engineer can confirm on the captures of the streams folder.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "RecordingTableListener.h"
#include "ScanFile.h"
#include "ScanTiming.h"
#include "core/engine/TempFolder.h"
#include "engine/core/common/StreamClock.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/model/timing/PcrAnalyser.h"
#include "engine/model/timing/TableRepetitionMonitor.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

// One scan of a capture with the engine's timing monitors, dump files into a temporary folder.
struct TimingScan {
    TempFolder out;
    RecordingViewManager views;
    RecordingTableListener listener;
    std::optional<Engine> engine;
    std::optional<TempFile> link;

    // False (the test skips) when the capture is missing.
    bool run(const char* file, const char* scanAs = nullptr)
    {
        std::string path = capturePath(file);
        if (!std::filesystem::exists(path))
            return false;
        if (scanAs != nullptr) {
            link.emplace(std::string(file) + scanAs);
            std::filesystem::create_symlink(std::filesystem::absolute(path), link->path());
            path = link->path();
        }
        EngineOptions options;
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        options.tableListeners[0] = &listener;
        engine.emplace(&views, options);
        engine->setDemultiplexedFolder(out.path().c_str());
        EXPECT_EQ(engine->addInputFile(path.c_str()), 0);
        ScanEventListener events;
        FastScanTiming fast;
        EXPECT_EQ(engine->doScan(&events), 1);
        return true;
    }
    PcrAnalyser& pcr() { return *engine->pcrAnalyser(); }
    TableRepetitionMonitor& monitor() { return *engine->repetitionMonitor(); }
    std::string dumpPath(const char* file, uint16_t pid) const
    {
        char tail[64];
        std::snprintf(tail, sizeof tail, "/PCR/pid0x%x/pcrs.txt", pid);
        return out.path() + "/" + file + tail;
    }
};

#define SCAN_OR_SKIP(scan, ...)                        \
    if (!(scan).run(__VA_ARGS__))                      \
    GTEST_SKIP() << "capture missing"

const PcrSummary* summaryOf(PcrAnalyser& pcr, uint16_t pid)
{
    pcr.collect();
    for (int i = 0; const PcrSummary* s = pcr.getRecord(i); ++i)
        if (s->pid == pid)
            return s;
    return nullptr;
}

size_t rowsOf(const std::string& dump)
{
    std::ifstream in(dump);
    size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines >= 4 ? lines - 4 : 0;  // three header lines and an empty one
}

TEST(TimingCaptures, Test025CarriesItsPcrOnAPidOfItsOwnWithGapsUpTo46ms)
{
    TimingScan scan;
    SCAN_OR_SKIP(scan, "test-025.ts");
    const PcrSummary* s = summaryOf(scan.pcr(), 0x100);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->maxIntervalMs, 46u);
    EXPECT_GE(s->minIntervalMs, 30u);
    EXPECT_EQ(s->intervalErrors, 0u);
    EXPECT_EQ(scan.pcr().getTotalIntervalErrors(), 0u);
    EXPECT_EQ(rowsOf(scan.dumpPath("test-025.ts", 0x100)), s->pcrCount - 1);
}

TEST(TimingCaptures, Test064SendsAPcrEvery100ms)
{
    TimingScan scan;
    SCAN_OR_SKIP(scan, "test-064.ts");
    const PcrSummary* s = summaryOf(scan.pcr(), 0x100);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->modalIntervalMs, 100u);
    auto histogram = scan.pcr().getIntervalHistogram(0x100);
    ASSERT_NE(histogram, nullptr);
    uint32_t near100 = 0, all = 0;
    for (int i = 0; i < histogram->getBinCount(); ++i) {
        const uint32_t first = histogram->getLower() + uint32_t(i) * histogram->getBinWidth();
        all += histogram->getBin(i);
        if (first <= 100 && first + histogram->getBinWidth() > 90)
            near100 += histogram->getBin(i);
    }
    EXPECT_GE(near100 * 10, all * 9) << "most intervals lie in the column of 100 ms";
}

TEST(TimingCaptures, Test143PcrGoingBackwardsAndJumpingCountsDiscontinuities)
{
    TimingScan scan;
    SCAN_OR_SKIP(scan, "test-143.ts");
    const PcrSummary* s = summaryOf(scan.pcr(), 0x3D);
    ASSERT_NE(s, nullptr);
    EXPECT_GT(s->intervalErrors, 0u);
    EXPECT_GE(scan.pcr().getTotalIntervalErrors(), s->intervalErrors);
    EXPECT_FALSE(std::isnan(s->deviationMs));
}

// The PCR errors of the captures as their bytes hold them, to the tick of the 27 MHz clock, and
// the adaptation fields whose length runs past their packet: no PCR is read from those.
TEST(TimingCaptures, PcrErrorsAndOverlongAdaptationFieldsAsTheBytesHoldThem)
{
    struct Case {
        const char* file;
        uint16_t pid;
        uint32_t pcrs;
        uint32_t intervalErrors;    // more than 100 ms apart without discontinuity_indicator
        uint32_t repetitionErrors;  // more than 40 ms apart, of the PID's spacing
        uint32_t fieldErrors;       // adaptation_field_length over 183
    };
    const Case cases[] = {
        {"test-025.ts", 0x0100, 87, 0, 5, 0},    // 40.309, 46.325, 42.114 twice, 43.618 ms
        {"test-064.ts", 0x0100, 101, 0, 99, 0},  // 98 intervals of 100.000 ms, one of 66.7 ms
        {"test-108.ts", 0x028F, 56, 0, 1, 0},    // one of 42.714 ms
        {"test-108.ts", 0x02B9, 31, 0, 22, 0},
        // 212, 255, 215 and 238: three of them with PCR_flag set. The six steps over 100 ms are
        // the clock jumping and going back, no spacing.
        {"test-143.ts", 0x003D, 44, 6, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TimingScan scan;
        if (!scan.run(c.file))
            continue;
        const std::optional<PcrSummary> s = scan.pcr().summarize(c.pid);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->pcrCount, c.pcrs);
        EXPECT_EQ(s->intervalErrors, c.intervalErrors);
        EXPECT_EQ(s->repetitionErrors, c.repetitionErrors);
        EXPECT_EQ(scan.engine->pidStatistics()->getPidRecord(c.pid).getAdaptationFieldErrors(), c.fieldErrors);
        EXPECT_EQ(scan.engine->pidStatistics()->getAdaptationFieldErrorsTotal(), c.fieldErrors);
    }
}

TEST(TimingCaptures, Test184HasNoPcrAndOneSectionWithABadCrc)
{
    TimingScan scan;
    SCAN_OR_SKIP(scan, "test-184.ts");
    EXPECT_EQ(scan.pcr().collect(), 0);
    EXPECT_EQ(scan.engine->streamClock()->referencePid(), std::nullopt) << "nothing times the stream";
    EXPECT_EQ(scan.monitor().getCrcErrorCount(), 1u);
    EXPECT_FALSE(scan.monitor().isTdtMissing());
    EXPECT_FALSE(scan.monitor().isEitPfActualMissing());
}

TEST(TimingCaptures, Test108WritesADumpForEachPcrPid)
{
    TimingScan scan;
    SCAN_OR_SKIP(scan, "test-108.ts");
    ASSERT_EQ(scan.pcr().collect(), 9);
    for (int i = 0; const PcrSummary* s = scan.pcr().getRecord(i); ++i) {
        SCOPED_TRACE(s->pid);
        EXPECT_EQ(rowsOf(scan.dumpPath("test-108.ts", s->pid)), s->pcrCount - 1);
    }
    EXPECT_EQ(scan.monitor().getSnapshotRecord(0), nullptr) << "no snapshot before the REPETITION list asks";
    // The capture is shorter than the stream clock waits before it chooses: its sections are timed
    // once the input ends, as the coordinator (which this scan leaves out) ends it.
    scan.monitor().endInput();
    EXPECT_GT(scan.monitor().takeSnapshot(), 0);
    EXPECT_TRUE(scan.monitor().getSnapshotRecord(0)->timed);
}

TEST(TimingCaptures, TransportCountersOfDamagedAndFramedCaptures)
{
    struct Case {
        const char* file;
        const char* scanAs;
        uint32_t transportErrors;
        uint16_t errorPid;
        uint32_t syncLosses;  // at least
        uint8_t packetSize;
    };
    const Case cases[] = {
        {"test-030.ts", nullptr, 9, 0x112, 0, 188},
        {"test-142.ts", nullptr, 0, 0, 2, 188},
        {"test-171.11.ts", nullptr, 0, 0, 0, 204},
        {"test-071.1.ts", nullptr, 0, 0, 0, 204},
        {"exiftool-M2TS.mts", ".m2ts", 0, 0, 0, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TimingScan scan;
        if (!scan.run(c.file, c.scanAs))
            continue;
        EXPECT_EQ(scan.monitor().getTransportErrorCount(), c.transportErrors);
        if (c.errorPid != 0) {
            EXPECT_EQ(scan.monitor().streamInfoPidValue(c.errorPid), c.transportErrors);
        }
        EXPECT_GE(scan.monitor().getSyncLossCount(), c.syncLosses);
        EXPECT_EQ(scan.monitor().getPacketSize(), c.packetSize);
    }
}

}  // namespace
}  // namespace orv::test
