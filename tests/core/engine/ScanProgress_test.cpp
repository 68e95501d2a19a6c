/*
 * Drives ScanProgress with calls a scan would make and checks what comes out on two sides: the
 * state it keeps and the events it queues in a ScanEventListener. Most tests go through Fixture,
 * which ties the two together, then call reset() with the number of inputs, make changes and poll
 * the queue until it is empty. The queue is part of what is tested, so a change that posts one
 * event too many or too few fails just as a wrong percent does. Two tests leave the usual path,
 * one completing without a reset and one running with no listener.
 */
#include "engine/core/engine/ScanProgress.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine/ScanEventListener.h"

namespace orv {
namespace {

// The listener is declared before progress, so it is built first and destroyed last; progress is
// given its address and must not outlive it. For the same reason a Fixture should not be copied:
// the copy's progress would be handed the address of the first one's listener.
struct Fixture {
    ScanEventListener listener;
    ScanProgress progress;
    Fixture() { progress.setListener(&listener); }

    // The events posted since the last call, as their percents.
    std::vector<int> postedPercents()
    {
        // Polling takes events off the queue until it returns null, so a second call straight
        // after returns an empty vector.
        std::vector<int> out;
        while (OrvaneScanEvent* e = listener.pollEvent())
            out.push_back(e->getPercent());
        return out;
    }
};

TEST(ScanProgress, ResetToZeroInputsCountsOneAndPostsNothing)
{
    Fixture f;
    f.progress.reset(0);
    const ScanProgress::State s = f.progress.state();
    // Zero inputs count as one, which keeps the share of each input at 100 / 1 = 100.
    EXPECT_EQ(s.filesTotal, 1);
    EXPECT_EQ(s.percentPerFile, 100);
    EXPECT_TRUE(f.postedPercents().empty());
}

// Shares are whole numbers: with three inputs each is worth 100 / 3 = 33. Half of the second input
// gives 33 + 16 = 49, and the third, held to 100%, gives 66 + 33 = 99. Only finishing the last
// input brings the percent to 100, making up for the rounding.
TEST(ScanProgress, PercentStepsThroughSeveralInputs)
{
    struct Step {
        const char* what;
        std::function<void(ScanProgress&)> change;
        int percent;     // percent after the change
        bool posts;      // one event posted
    };
    struct Case {
        int32_t inputs;
        std::vector<Step> steps;
    };
    // The percent is captured by value because the returned function runs long after this call has
    // ended.
    const auto fileProgress = [](int32_t p) { return [p](ScanProgress& s) { s.setFileProgress(p); }; };
    const auto nextFile = [](ScanProgress& s) { s.nextFile(); };
    const Case cases[] = {
        {3,
         {{"50% of input 1", fileProgress(50), 16, true},
          {"input 1 done", nextFile, 33, true},
          {"50% of input 2", fileProgress(50), 49, true},
          {"input 2 done", nextFile, 66, true},
          {"250% of input 3", fileProgress(250), 99, true},
          {"input 3 done", nextFile, 100, true},
          {"read after the last input", fileProgress(50), 100, false},
          {"next after the last input", nextFile, 100, false}}},
        {1,
         {{"40% of the input", fileProgress(40), 40, true},
          {"250% counts as 100", fileProgress(250), 100, true},
          {"input done", nextFile, 100, true},
          {"nothing after the last input", fileProgress(10), 100, false}}},
        // Aborted at 40 %: the input ends there, and so does the scan.
        {1,
         {{"40% of the input", fileProgress(40), 40, true},
          {"aborted", [](ScanProgress& s) { s.setAborted(); }, 40, false},
          {"the stopped input ends where it was", fileProgress(40), 40, true},
          {"input done", nextFile, 40, true},
          {"scan complete", [](ScanProgress& s) { s.complete(); }, 40, true}}},
    };
    for (const Case& c : cases) {
        // Steps build on the ones before them, but each case starts with fresh counters and an
        // empty queue.
        Fixture f;
        f.progress.reset(c.inputs);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::to_string(c.inputs) + " inputs: " + step.what);
            step.change(f.progress);
            EXPECT_EQ(f.progress.getPercent(), step.percent);
            // Drained after every step, even one expected to post nothing, so that a stray event
            // is blamed on the step that caused it.
            const std::vector<int> posted = f.postedPercents();
            if (step.posts)
                EXPECT_EQ(posted, std::vector<int>{step.percent});
            else
                EXPECT_TRUE(posted.empty());
        }
    }
}

TEST(ScanProgress, CompletionCarriesTheReasonOfTheMarks)
{
    struct Case {
        const char* what;
        std::function<void(ScanProgress&)> mark;
        OrvaneScanCompleteReason reason;
        int percent;  // of the final event
    };
    // An aborted scan ends at the percent it reached (here none), the others at 100.
    const Case cases[] = {
        {"completed", [](ScanProgress&) {}, OrvaneScanCompleteReason::Completed, 100},
        {"aborted", [](ScanProgress& p) { p.setAborted(); }, OrvaneScanCompleteReason::Aborted, 0},
        {"disk full", [](ScanProgress& p) { p.setDiskFull(); }, OrvaneScanCompleteReason::LowDiskSpace, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.progress.reset(1);
        c.mark(f.progress);
        EXPECT_EQ(f.listener.pendingCount(), 0) << "marks post nothing";
        f.progress.complete();
        // Stops the test here if nothing was posted, as the event is dereferenced below.
        ASSERT_EQ(f.listener.pendingCount(), 1);
        OrvaneScanEvent* e = f.listener.pollEvent();
        EXPECT_EQ(e->isFinished(), 1);
        EXPECT_EQ(e->getPercent(), c.percent);
        // Holds for the aborted scan too: its percent stays where it was, yet its inputs all count
        // as done.
        EXPECT_EQ(e->getFileCount(), e->getFileTotal());
        EXPECT_EQ(e->getCompleteReason(), c.reason);
    }
}

TEST(ScanProgress, ResetClearsCountersAndMarksButKeepsTheName)
{
    Fixture f;
    f.progress.reset(2);
    f.progress.setFileName("C:/in/a.ts");
    f.progress.addItem();
    f.progress.addItem();
    f.progress.addViolation();
    f.progress.setSaving();
    f.progress.setAborted();
    f.progress.complete();
    OrvaneScanEvent* last = nullptr;
    // Keeps the newest event, which is read after the poll that returned null; it has to stay
    // readable past an empty poll.
    while (OrvaneScanEvent* e = f.listener.pollEvent())
        last = e;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getItemsScanned(), 2);
    EXPECT_EQ(last->getViolations(), 1);
    EXPECT_EQ(last->isSaving(), 0) << "completion ends the saving";

    f.progress.reset(1);
    const ScanProgress::State s = f.progress.state();
    EXPECT_EQ(s.itemsScanned, 0);
    EXPECT_EQ(s.violations, 0);
    EXPECT_EQ(s.aborted, 0);
    EXPECT_EQ(s.finished, 0);
    EXPECT_EQ(s.percent, 0);
    EXPECT_EQ(s.fileName, "C:/in/a.ts");
}

TEST(ScanProgress, EachCountedChangePostsTheWholeState)
{
    Fixture f;
    f.progress.reset(1);
    f.progress.setFileName("a.ts");
    f.progress.addItem();
    f.progress.addViolation();
    f.progress.setSaving();
    f.progress.setViolationsTo1000();
    EXPECT_EQ(f.listener.pendingCount(), 5);
    OrvaneScanEvent* e = nullptr;
    // Steps to the fifth event, which must carry what the four earlier changes set; the violation
    // count of 1 has by then been replaced by 1000.
    for (int i = 0; i < 5; ++i)
        e = f.listener.pollEvent();
    EXPECT_STREQ(e->getFilename(), "a.ts");
    EXPECT_EQ(e->getItemsScanned(), 1);
    EXPECT_EQ(e->getViolations(), 1000);
    EXPECT_EQ(e->isSaving(), 1);
}

TEST(ScanProgress, LongFileNamesAreKeptTo511AndPostedTo255)
{
    Fixture f;
    f.progress.reset(1);
    const std::string name(600, 'x');
    f.progress.setFileName(name.c_str());
    f.progress.setFileName(nullptr);  // ignored: no event
    EXPECT_EQ(f.progress.state().fileName.size(), 511u);
    ASSERT_EQ(f.listener.pendingCount(), 1);
    EXPECT_EQ(std::string(f.listener.pollEvent()->getFilename()).size(), 255u);
}

// The folder a scan waits for is part of the whole state: each event says it until the wait is
// over, and the next scan starts waiting for none.
TEST(ScanProgress, TheFolderWaitedForGoesWithEveryEventUntilTheWaitEnds)
{
    Fixture f;
    f.progress.reset(1);
    f.progress.setWaitingFolder("/save/si");
    f.progress.addItem();
    f.progress.setWaitingFolder("");
    f.progress.setFileName("a.ts");
    f.progress.setWaitingFolder("/save/report");
    std::vector<std::string> folders;
    // Copies the text into a string, so the comparison below does not depend on how long an event
    // lives.
    while (OrvaneScanEvent* e = f.listener.pollEvent())
        folders.emplace_back(e->getWaitingFolder());
    EXPECT_EQ(folders, (std::vector<std::string>{"/save/si", "/save/si", "", "", "/save/report"}));

    // The scan was still waiting for the last folder, so the empty name afterwards comes from the
    // reset.
    f.progress.reset(1);
    EXPECT_EQ(f.progress.state().waitingFolder, "");
    f.progress.complete();
    ASSERT_EQ(f.listener.pendingCount(), 1);
    EXPECT_STREQ(f.listener.pollEvent()->getWaitingFolder(), "");
}

// With no input count set there is no share to add up, so completion reports 0, where a scan reset
// to one input and not aborted reports 100.
TEST(ScanProgress, CompleteBeforeAnyResetLeavesPercentZero)
{
    Fixture f;
    f.progress.complete();
    OrvaneScanEvent* e = f.listener.pollEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getPercent(), 0);
    EXPECT_EQ(e->isFinished(), 1);
}

TEST(ScanProgress, RescaleSpreadsTheRemainingInputs)
{
    Fixture f;
    f.progress.reset(2);
    f.progress.nextFile();
    // Both counts are doubled: 1 of 2 inputs done becomes 2 of 4, still half, and each share drops
    // to 100 / 4 = 25.
    f.progress.rescale(2);
    const ScanProgress::State s = f.progress.state();
    EXPECT_EQ(s.filesTotal, 4);
    EXPECT_EQ(s.filesDone, 2);
    EXPECT_EQ(s.percentPerFile, 25);
}

TEST(ScanProgress, WithoutAListenerCountersStillChange)
{
    ScanProgress p;
    p.reset(1);
    p.addItem();
    p.setFileProgress(30);
    EXPECT_EQ(p.state().itemsScanned, 1);
    EXPECT_EQ(p.getPercent(), 30);
}

} // namespace
} // namespace orv
