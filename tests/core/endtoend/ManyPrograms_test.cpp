// Multiplexes of many programs, generated and written to a file, scanned through the whole engine:
// every program's PMT reaches the listener exactly once, however the PMTs are laid out, also with
// far more PMT PIDs than the demultiplexer has filter ids.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingTableListener.h"
#include "ScanFile.h"
#include "ScanTiming.h"
#include "support/PsiProbe.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

constexpr uint16_t kFirstPmtPid = 0x100;

struct Layout {
    const char* name;
    uint16_t programs;
    uint16_t pmtPids;  // programs share this many PMT PIDs, in turn
    bool packed;       // PMT sections back to back in the packets of a PID
};

constexpr Layout kLayouts[] = {
    {"OnePidPerProgram", 120, 120, false},
    {"EightSharedPids", 120, 8, false},
    {"OnePidPacked", 120, 1, true},
    // Eight times the filter ids the demultiplexer has: filters of collected PMTs go to the PIDs
    // that wait for one.
    {"TwoThousandOwnPids", 2000, 2000, false},
};

uint16_t pmtPidOf(const Layout& layout, uint16_t program)
{
    return uint16_t(kFirstPmtPid + (program - 1) % layout.pmtPids);
}

// The PMTs once before any PAT (a receiver cannot use them yet), then the PAT and the PMTs twice
// (the repetition must not be delivered again), then the PAT once more.
TsBuilder multiplex(const Layout& layout)
{
    std::vector<PatEntry> entries{{0, 0x0010}};
    std::vector<std::vector<Bytes>> pmtsOnPid(layout.pmtPids);
    for (uint16_t program = 1; program <= layout.programs; ++program) {
        const uint16_t pid = pmtPidOf(layout, program);
        entries.push_back({program, pid});
        const uint16_t video = uint16_t(0x1000 + program);
        pmtsOnPid[pid - kFirstPmtPid].push_back(pmt(program, video, {}, {{0x02, video}, {0x04, uint16_t(video + 0x200)}}));
    }
    // Large program lists take several sections.
    const std::vector<Bytes> patSubTable = patSections(0x0456, entries, SectionHeader{.version = 5});

    TsBuilder ts;
    auto allPmts = [&] {
        for (uint16_t i = 0; i < layout.pmtPids; ++i)
            ts.sections(uint16_t(kFirstPmtPid + i), pmtsOnPid[i], layout.packed);
    };
    allPmts();
    ts.sections(0x0000, patSubTable);
    allPmts();
    ts.nullPackets(3);
    allPmts();
    ts.sections(0x0000, patSubTable);
    return ts;
}

class ManyPrograms : public testing::TestWithParam<Layout> {};

TEST_P(ManyPrograms, EveryPmtArrivesOnce)
{
    const Layout& layout = GetParam();
    const TsBuilder stream = multiplex(layout);

    // The test's own reading of the fixture agrees with what it was built to hold.
    const PsiProbe probe = probePsi(stream.bytes());
    ASSERT_EQ(probe.pats.size(), 1u);
    ASSERT_EQ(probe.pats[0].entries.size(), layout.programs + 1u);
    ASSERT_EQ(probe.pmtsRequired.size(), layout.programs);

    TempFile file(std::string("many-programs-") + layout.name + ".ts");
    stream.writeFile(file.path());
    RecordingTableListener listener;
    {
        FastScanTiming fast;
        ASSERT_EQ(scanFile(file.path(), listener), 1);
    }

    ASSERT_EQ(listener.pats.size(), 1u);
    EXPECT_EQ(listener.pats[0].transportStreamId, 0x0456);
    EXPECT_EQ(listener.pats[0].version, 5);
    EXPECT_EQ(listener.pats[0].entries, probe.pats[0].entries);
    EXPECT_EQ(listener.pmts.size(), layout.programs);
    for (uint16_t program = 1; program <= layout.programs; ++program)
        EXPECT_EQ(listener.pmts[program], 1) << "program " << program;
}

INSTANTIATE_TEST_SUITE_P(Layouts, ManyPrograms, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::test
