// A scan of a file gives the same listener calls, in the same order and with the same tables, on
// every run, whatever the speed of the consumer.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "RecordingTableListener.h"
#include "ScanFile.h"
#include "ScanTiming.h"
#include "engine/core/runtime/Timing.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

std::vector<std::string> scanCalls(const std::string& path, std::chrono::milliseconds delay)
{
    RecordingTableListener listener(delay);
    FastScanTiming fast;
    EXPECT_EQ(scanFile(path, listener), 1);
    return listener.calls();
}

// Captures with many kinds of tables, version changes, damage or late PMTs.
constexpr const char* kCaptures[] = {
    "test-108.ts",  // full multiplex: PAT, 8 PMTs, NIT, SDT actual and other, EIT p/f, AIT
    "test-011.ts",  // BAT, NIT, CAT, EIT p/f, a late PAT
    "test-103.ts",  // PAT, NIT and SDT versions
    "test-184.ts",  // EIT p/f and schedule, TDT, TOT, bad CRCs
    "test-143.ts",  // heavily damaged
    "test-018.ts",  // PMTs in the packets right after the PAT
};

class SameCalls : public testing::TestWithParam<const char*> {};

TEST_P(SameCalls, TwoScansOfTheSameFileMakeTheSameCalls)
{
    const std::string path = capturePath(GetParam());
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    const std::vector<std::string> first = scanCalls(path, std::chrono::milliseconds(0));
    const std::vector<std::string> second = scanCalls(path, std::chrono::milliseconds(0));
    ASSERT_GT(first.size(), 4u);
    EXPECT_EQ(first, second);
}

INSTANTIATE_TEST_SUITE_P(Streams, SameCalls, testing::ValuesIn(kCaptures),
                         [](const testing::TestParamInfo<const char*>& info) { return caseName(info.param); });

// A consumer that takes 50 ms over every table holds the demultiplexer back; nothing is lost or
// reordered for it.
TEST(SlowListener, SeesTheSameCallsAsAFastOne)
{
    const std::string path = capturePath("test-018.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    const std::vector<std::string> fast = scanCalls(path, std::chrono::milliseconds(0));
    const std::vector<std::string> slow = scanCalls(path, std::chrono::milliseconds(50));
    ASSERT_GT(fast.size(), 8u);
    EXPECT_EQ(fast, slow);
}

// A small file is in the packet ring whole as soon as it is read, and the reader then waits for
// the ring to drain, with a safety net for a demultiplexer that takes no packet any more. A
// demultiplexer held, in step, by a consumer still busy with the tables of the last sections is
// not stuck: the safety net must not end the input under it and lose the rest of the file's
// tables. The safety net here is 300 ms (a first wait and five steps of 50 ms, for 6 s in
// production) and the consumer takes 400 ms over each table, longer than the whole net. Nothing
// else is shortened: the waits the test relies on are far apart and far above what a loaded
// machine delays a thread by (a scale of all waits to a thousandth made this test depend on the
// machine's speed: a demultiplexer merely kept off the processor for 6 ms was taken as stuck).
TEST(SlowListener, LosesNothingWhenSlowerThanTheDrainSafetyNet)
{
    // PAT, then the PMTs of its two programs: the reader is at the end of the file, waiting for the
    // drain, long before the slow consumer has taken the PAT.
    TsBuilder ts;
    ts.section(0x0000, pat(0x0018, {{1, 0x0100}, {2, 0x0200}}));
    ts.section(0x0100, pmt(1, 0x0101, {}, {{0x02, 0x0101}}));
    ts.section(0x0200, pmt(2, 0x0201, {}, {{0x02, 0x0201}}));
    ts.nullPackets(8);
    TempFile file("slow-listener.ts");
    ts.writeFile(file.path());

    RecordingTableListener listener(std::chrono::milliseconds(400));
    timing::readerDrainFirst.set(std::chrono::milliseconds(50));
    timing::readerDrainStep.set(std::chrono::milliseconds(50));
    const int result = scanFile(file.path(), listener);
    timing::readerDrainFirst.restore();
    timing::readerDrainStep.restore();
    ASSERT_EQ(result, 1);
    EXPECT_EQ(listener.pmts[1], 1);
    EXPECT_EQ(listener.pmts[2], 1);
    EXPECT_EQ(listener.pats.size(), 1u);
}

}  // namespace
}  // namespace orv::test
