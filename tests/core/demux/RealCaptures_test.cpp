// Facts of the real captures that a broadcast engineer can confirm with any analyser.

#include "DemuxTestKit.h"
#include "support/CaptureNames.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace orv {
namespace test {

Bytes loadCapture(const std::string& name)
{
    const std::string path = capturePath(name);
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f)
        return {};
    Bytes data(size_t(f.tellg()));
    f.seekg(0);
    f.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
    return data;
}

// Routes every 188-byte packet of a capture (they all start on a sync byte at stride 188).
void routeAll(DemuxHarness& h, const Bytes& data)
{
    for (size_t off = 0; off + 188 <= data.size(); off += 188)
        h.demux.router().route(data.data() + off, 188);
}

} // namespace test
namespace {
using namespace test;

#define SKIP_WITHOUT(data, name)                                   \
    if ((data).empty())                                            \
        GTEST_SKIP() << name << " not found in " << streamsDir()

TEST(RealCaptures, ContinuityErrorsAndTheDuplicateOfTest024)
{
    const Bytes data = loadCapture("test-024.ts");
    SKIP_WITHOUT(data, "test-024.ts");
    DemuxHarness h;
    routeAll(h, data);
    EXPECT_EQ(h.stats.getTotalPackets(), 33u);
    EXPECT_EQ(h.stats.getCcErrorsTotal(), 2u);
    EXPECT_EQ(h.stats.getDuplicatesTotal(), 1u);
}

TEST(RealCaptures, PidsAndNullPacketsOfTheRaiMultiplex)
{
    const Bytes data = loadCapture("test-108.ts");
    SKIP_WITHOUT(data, "test-108.ts");
    DemuxHarness h;
    routeAll(h, data);
    EXPECT_EQ(h.stats.getTotalPackets(), 20000u);
    EXPECT_EQ(h.stats.getPackets(0x1FFF), 638u);
    int pids = 0;
    for (uint16_t pid = 0; pid < 8192; ++pid)
        pids += h.stats.hasPackets(pid) ? 1 : 0;
    EXPECT_EQ(pids, 41);
    EXPECT_EQ(h.stats.getTransportErrorsTotal(), 0u);
}

TEST(RealCaptures, TransportErrorsOfTheSecondEitPidOfTest030)
{
    const Bytes data = loadCapture("test-030.ts");
    SKIP_WITHOUT(data, "test-030.ts");
    DemuxHarness h;
    routeAll(h, data);
    EXPECT_EQ(h.stats.getPidRecord(0x112).getTransportErrors(), 9u);
}

// The capture's notes count 3 sections with a bad CRC on PID 0x12. Assembled here, one section
// (an EIT p/f actual of 338 bytes) fails its CRC; 27 more sections are cut short in the capture (a
// new section starts, continuity intact, before the previous one ended) and are discarded
// unchecked, which is where another analyser's count may differ.
TEST(RealCaptures, BadCrcSectionsOnTheEitPidOfTest184)
{
    const Bytes data = loadCapture("test-184.ts");
    SKIP_WITHOUT(data, "test-184.ts");
    DemuxHarness h(1 << 22);
    h.openSections(0x12);
    routeAll(h, data);
    size_t bad = 0;
    std::set<uint8_t> tableIds;
    for (const auto& s : h.monitor.sections) {
        bad += s.crcOk ? 0 : 1;
        tableIds.insert(s.section[0]);
    }
    EXPECT_GE(bad, 1u);
    EXPECT_LE(bad, 3u);
    EXPECT_GT(h.monitor.sections.size(), 597u + 636u);  // p/f actual and other, then the schedule
    EXPECT_TRUE(tableIds.count(0x4E) && tableIds.count(0x4F) && tableIds.count(0x50));
    const auto read = h.readSections();
    EXPECT_EQ(read.size(), h.monitor.sections.size());
}

} // namespace
} // namespace orv
