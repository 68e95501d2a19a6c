// The hidden-PID tracker on real captures: test-108.ts (all eight PMTs follow its first PAT) has
// one PID that no table references, the VBI PID 0x0243; test-011.ts never registers, as program
// 8807 of its PAT never sends a PMT; the damaged test-143.ts, with many bit-flipped PIDs, stays
// within the dumper and open-file bounds and stops.

#include "core/endtoend/ScanFile.h"
#include "engine/core/common/OpenFileBudget.h"
#include "engine/core/streams/HiddenPidTracker.h"
#include "support/ScanFolder.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

auto hiddenOn()
{
    return [](Engine& engine) { engine.setHiddenPIDs(1); };
}

TEST(HiddenCaptures, Test108DumpsItsOneUnreferencedPid)
{
    const std::string path = capturePath("test-108.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    ScanFolder out(hiddenOn());
    ASSERT_EQ(out.scan(path), 1);
    HiddenPidTracker& tracker = *out.engine().hiddenPidTracker();
    EXPECT_TRUE(tracker.isRegistered());
    EXPECT_EQ(tracker.dumperCount(), 1u);
    EXPECT_EQ(namesIn(out.streamFolder("test-108.ts") + "/HIDDEN"), std::set<std::string>{"pid0x243"});
    EXPECT_NE(tracker.findRecord(0x0243), nullptr);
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
