// One engine scans inputs of different strides one after the other: each input finds its own
// stride, so a 188-byte capture gives the same calls alone as after a 192- or 204-byte one (the
// old stride made the second packet, here the only PAT, go missing).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "RecordingTableListener.h"
#include "ScanFile.h"
#include "ScanTiming.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

// A null packet, then the only PAT, then the PMT of its one program.
TsBuilder captureOfStride(size_t stride, uint16_t transportStreamId)
{
    TsBuilder ts(stride);
    ts.nullPackets(1);
    ts.section(0x0000, pat(transportStreamId, {{1, 0x0100}}));
    ts.section(0x0100, pmt(1, 0x0101, {}, {{0x02, 0x0101}}));
    ts.nullPackets(4);
    return ts;
}

TEST(StrideBetweenInputs, A188ByteCaptureGivesTheSameCallsWhateverWasScannedBefore)
{
    const TsBuilder plain = captureOfStride(188, 0x0188);
    ASSERT_EQ(plain.packets()[1][1] & 0x1F, 0x00);  // the PAT is the second packet
    TempFile file188("stride-188.ts");
    plain.writeFile(file188.path());
    TempFile file192("stride-192.ts");
    captureOfStride(192, 0x0192).writeFile(file192.path());
    TempFile file204("stride-204.ts");
    captureOfStride(204, 0x0204).writeFile(file204.path());

    RecordingTableListener listener;
    ListeningEngine engine(listener);
    FastScanTiming fast;
    // The calls one scan of path makes.
    auto scan = [&](const std::string& path) {
        const std::size_t before = listener.calls().size();
        EXPECT_EQ(engine.scan(path), 1);
        const std::vector<std::string> all = listener.calls();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    };

    const std::vector<std::string> alone = scan(file188.path());
    ASSERT_EQ(listener.pats.size(), 1u);
    EXPECT_EQ(listener.pats[0].transportStreamId, 0x0188);
    EXPECT_EQ(listener.pmts[1], 1);
    for (const std::string& other : {file192.path(), file204.path(), file192.path()}) {
        SCOPED_TRACE(other);
        const std::vector<std::string> otherCalls = scan(other);
        EXPECT_NE(otherCalls, alone);  // its own PAT came through
        EXPECT_EQ(scan(file188.path()), alone);
    }
}

}  // namespace
}  // namespace orv::test
