// The hidden-PID tracker on real captures: test-108.ts (all eight PMTs follow its first PAT) has
// one PID that no table references, the VBI PID 0x0243, whose packets carry PES (private_stream_1,
// every unit beginning 00 00 01 BD): it is listed as such and not dumped as sections; test-011.ts
// never registers, as program
// 8807 of its PAT never sends a PMT; the damaged test-143.ts, with many bit-flipped PIDs, stays
// within the dumper and open-file bounds and stops; the PES PIDs of captures whose PSI never
// completes are listed as PES all the same.

#include "core/endtoend/ScanFile.h"
#include "engine/core/common/OpenFileBudget.h"
#include "engine/core/streams/HiddenPidTracker.h"
#include "support/ScanFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace orv::test {
namespace {

auto hiddenOn()
{
    return [](Engine& engine) { engine.setHiddenPIDs(1); };
}

TEST(HiddenCaptures, Test108ListsItsOneUnreferencedPidAsPes)
{
    const std::string path = capturePath("test-108.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    ScanFolder out(hiddenOn());
    ASSERT_EQ(out.scan(path), 1);
    HiddenPidTracker& tracker = *out.engine().hiddenPidTracker();
    EXPECT_TRUE(tracker.isRegistered());
    EXPECT_EQ(tracker.dumperCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(out.streamFolder("test-108.ts") + "/HIDDEN"));
    const HiddenPidRecord* vbi = tracker.findRecord(0x0243);
    ASSERT_NE(vbi, nullptr);
    EXPECT_EQ(vbi->pesStreamId, 0xBD);
    EXPECT_FALSE(vbi->hasTables);
    std::vector<std::string> references;
    for (const std::vector<std::string>& row : out.views().rows("PIDLIST"))
        if (row.size() > 1 && row[0] == "0x0243")
            references.push_back(row[1]);
    EXPECT_EQ(references, std::vector<std::string>{"Hidden PES Stream (stream_id 0xBD)"});
    for (uint16_t pid = 0; pid < 0x2000; ++pid) {
        if (pid != 0x0243 && tracker.references().count(pid) > 0) {
            EXPECT_EQ(tracker.findRecord(pid), nullptr) << pid;
        }
    }
}

TEST(HiddenCaptures, Test011RegistersNothingAsOneProgramNeverSendsItsPmt)
{
    const std::string path = capturePath("test-011.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    ScanFolder out(hiddenOn());
    ASSERT_EQ(out.scan(path), 1);
    EXPECT_FALSE(out.engine().hiddenPidTracker()->isRegistered());
    EXPECT_EQ(out.engine().hiddenPidTracker()->dumperCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(out.streamFolder("test-011.ts") + "/HIDDEN"));
}

// Captures whose PSI never completes (test-085.ts carries no PAT; the damaged test-143.ts never
// completes its PMTs): the PIDs whose units begin as PES packets are listed as such.
TEST(HiddenCaptures, PesPidsOfCapturesWhosePsiNeverCompletesAreListedAsPes)
{
    struct Case {
        const char* capture;
        uint16_t pid;
        const char* reference;
    };
    const Case cases[] = {
        {"test-085.ts", 0x0031, "Hidden PES Stream (stream_id 0xE0)"},
        {"test-085.ts", 0x0044, "Hidden PES Stream (stream_id 0xBD)"},
        {"test-143.ts", 0x003D, "Hidden PES Stream (stream_id 0xE0)"},
        {"test-143.ts", 0x0040, "Hidden PES Stream (stream_id 0xC0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capture);
        const std::string path = capturePath(c.capture);
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "no capture at " << path;
        ScanFolder out(hiddenOn());
        ASSERT_EQ(out.scan(path), 1);
        EXPECT_FALSE(out.engine().hiddenPidTracker()->isRegistered());
        std::vector<std::string> references;
        char pid[8];
        std::snprintf(pid, sizeof pid, "0x%04X", c.pid);
        for (const std::vector<std::string>& row : out.views().rows("PIDLIST"))
            if (row.size() > 1 && row[0] == pid)
                references.push_back(row[1]);
        EXPECT_EQ(references, std::vector<std::string>{c.reference});
    }
}

TEST(HiddenCaptures, Test143StaysWithinItsBoundsAndStops)
{
    const std::string path = capturePath("test-143.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    OpenFileBudget::dumpFiles().resetPeak();
    ScanFolder out(hiddenOn());
    ASSERT_EQ(out.scan(path), 1);
    ASSERT_EQ(out.scan(path), 1);
    HiddenPidTracker& tracker = *out.engine().hiddenPidTracker();
    EXPECT_FALSE(tracker.workerRunning());
    EXPECT_LE(tracker.dumperCount(), HiddenPidTracker::kMaxDumpers);
    EXPECT_LE(OpenFileBudget::dumpFiles().peakOpen(), OpenFileBudget::kDumpFileLimit);
    EXPECT_EQ(OpenFileBudget::dumpFiles().openCount(), 0u);
}

}  // namespace
}  // namespace orv::test
