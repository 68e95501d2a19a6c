// The allowance of the work at the end of an input: every item until the abort, then items that
// weigh at most the allowance in all, and nothing from the first item refused on.

#include "engine/core/engine/WorkAfterAbort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine/StopAllowance.h"

namespace orv {
namespace {

TEST(WorkAfterAbort, ItemsDoneAfterTheAbortWeighAtMostTheAllowance)
{
    // Each step: the item's weight, whether it is weighed before (next) or counted once done
    // (count), and whether the scan is aborted by then.
    struct Step {
        uint64_t weight;
        bool counted;
        bool aborted;
    };
    struct Case {
        const char* name;
        uint64_t allowance;
        std::vector<Step> steps;
        std::string done;  // per step asked with next(): '+' done, '-' refused
        uint64_t afterAbort;
    };
    const Case cases[] = {
        {"never aborted: every item, whatever it weighs", 0, {{1, false, false}, {1000, false, false}}, "++", 0},
        {"aborted: the allowance to the item", 3,
         {{1, false, false}, {1, false, true}, {1, false, true}, {1, false, true}, {1, false, true}},
         "++++-", 3},
        {"no allowance: nothing after the abort", 0, {{1, false, true}, {1, false, true}}, "--", 0},
        {"an item heavier than what is left is refused, and so is every later one", 5,
         {{4, false, true}, {2, false, true}, {1, false, true}}, "+--", 4},
        {"what a done item weighed counts, down to nothing left", 10,
         {{1, false, true}, {20, true, true}, {1, false, true}}, "+-", 10},
        {"counted before the abort: nothing taken", 2, {{50, true, false}, {1, false, true}, {1, false, true}},
         "++", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool aborted = false;
        WorkAfterAbort work([&aborted] { return aborted; }, c.allowance);
        std::string done;
        for (const Step& step : c.steps) {
            aborted = step.aborted;
            if (step.counted)
                work.count(step.weight);
            else
                done += work.next(step.weight) ? '+' : '-';
        }
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(work.stopped(), c.done.find('-') != std::string::npos);
        EXPECT_EQ(work.itemsAfterAbort(), c.afterAbort);
    }
    // Without an allowance object a loop goes on; a default one never stops.
    EXPECT_TRUE(nextItem(nullptr, 1000));
    EXPECT_FALSE(workStopped(nullptr));
    WorkAfterAbort unbounded;
    EXPECT_TRUE(unbounded.next(uint64_t(1) << 40));
}

// A share is made once and restarted for each stretch of work: whole again, and counting only
// from the abort on, whatever the last stretch spent; the shares of one allowance are each their
// own, so one spent never empties another.
TEST(WorkAfterAbort, ARestartedShareIsWholeAgainAndSharesAreEachTheirOwn)
{
    bool aborted = true;
    WorkAfterAbort work([&aborted] { return aborted; }, 2);
    EXPECT_TRUE(work.next(2));
    EXPECT_FALSE(work.next());
    work.restart([&aborted] { return aborted; }, 3);
    EXPECT_FALSE(work.stopped());
    EXPECT_EQ(work.itemsLeft(), 3u);
    EXPECT_EQ(work.allowance(), 3u);
    aborted = false;
    work.restart([&aborted] { return aborted; }, 1);
    EXPECT_TRUE(work.next(100));
    aborted = true;
    EXPECT_TRUE(work.next(1));
    EXPECT_FALSE(work.next(1));

    StopAllowance allowance;
    StopAllowance::Shares shares;
    shares.tables = 1;
    shares.endOfInput = 1;
    shares.model = 2;
    shares.list = 2;
    allowance.begin([] { return true; }, shares);
    WorkAfterAbort& first = allowance.nextList();
    EXPECT_FALSE(first.next(3));
    EXPECT_TRUE(allowance.lastList().stopped());
    // The next list has its whole share, and no other share was charged.
    WorkAfterAbort& second = allowance.nextList();
    EXPECT_FALSE(second.stopped());
    EXPECT_TRUE(second.next(2));
    EXPECT_EQ(allowance.endOfInput().itemsLeft(), 1u);
    EXPECT_EQ(allowance.tables().itemsLeft(), 1u);
    EXPECT_TRUE(allowance.nextModel().next(2));
    EXPECT_TRUE(allowance.nextModel().next(2));
}

}  // namespace
}  // namespace orv
