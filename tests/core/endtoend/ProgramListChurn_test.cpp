// A PAT whose program list changes with every version closes and opens PMT filters over and over.
// The filters closed are given back during the scan, once nothing can reach them any more, so the
// memory of a long capture with an unstable PAT (or a hostile one) stays flat; before, each closed
// filter was held to the end of the scan (about 1 GiB for 120,000 versions).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "IgnoringTableListener.h"
#include "ScanFile.h"
#include "ScanTiming.h"
#include "engine/core/filters/DeferredFreeList.h"
#include "support/PeakRss.h"
#include "support/Sanitizers.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

// Counts the PATs and the PMTs, and samples the blocks still held for deferred freeing.
class ChurnListener final : public IgnoringTableListener {
public:
    int onPAT(PatTable*) override
    {
        ++pats;
        mostHeld = std::max(mostHeld, DeferredFreeList::instance().count());
        return 0;
    }
    int onPMT(PmtTable*) override { return ++pmts, 0; }

    int pats = 0;
    int pmts = 0;
    size_t mostHeld = 0;
};

// changes PATs; with changing, each version lists another program on another PMT PID (so the
// previous program's request and filter go), else the version stays and the PAT is the first.
TsBuilder patChurn(int changes, bool changing)
{
    TsBuilder ts;
    for (int i = 0; i < changes; ++i) {
        const int turn = changing ? i % 2 : 0;
        const uint16_t program = uint16_t(1 + turn);
        SectionHeader header;
        header.version = changing ? uint8_t(i % 32) : 0;
        ts.section(0x0000, pat(0x0777, {{program, uint16_t(0x100 + turn)}}, header));
        // The program's PMT, so its filter has something to deliver as well.
        ts.section(uint16_t(0x100 + turn), pmt(program, 0x200, {}, {{0x02, 0x200}}));
    }
    return ts;
}

TEST(ProgramListChurn, ClosedFiltersAreGivenBackDuringTheScan)
{
    constexpr int kChanges = 10000;
    TempFile control("churn-control.ts");
    patChurn(kChanges, false).writeFile(control.path());
    TempFile churn("churn.ts");
    patChurn(kChanges, true).writeFile(churn.path());
    FastScanTiming fast;

    ChurnListener still;
    ASSERT_EQ(scanFile(control.path(), still), 1);
    EXPECT_EQ(still.pats, 1);
    const long controlPeak = long(peakRssBytes() / 1024);

    ChurnListener moving;
    ASSERT_EQ(scanFile(churn.path(), moving), 1);
    const long churnPeak = long(peakRssBytes() / 1024);
    // Every version reached the listener; the filters of the programs that left did not pile up.
    EXPECT_EQ(moving.pats, kChanges);
    EXPECT_GE(moving.pmts, kChanges / 2);
    // Only filters released since their consumer last came back for a message are held.
    EXPECT_LE(moving.mostHeld, 64u);
    if (!kSanitized && controlPeak > 0) {
        EXPECT_LE(churnPeak - controlPeak, 8 * 1024) << "peak grew from " << controlPeak << " KiB to " << churnPeak;
    }
    std::printf("peak resident: control %ld KiB, churn %ld KiB, most blocks held %zu\n", controlPeak, churnPeak,
                moving.mostHeld);
}

}  // namespace
}  // namespace orv::test
