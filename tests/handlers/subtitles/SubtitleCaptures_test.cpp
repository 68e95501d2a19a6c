// Subtitle handlers over real captures, through the engine's filter stack: the dump, the region
// bitmaps and the counts the SUBTITLES list shows; a worker slower than the input still gets every
// PES packet and writes the same files.

#include <chrono>
#include <cstdio>
#include <thread>

#include "SubtitleFixtures.h"
#include "reports/XmlOutline.h"
#include "support/CaptureFeed.h"
#include "support/CaptureNames.h"
#include "support/TextCounts.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

struct SubtitleEntry {
    uint16_t pid;
    uint16_t compositionPage;
    uint16_t ancillaryPage;
};

struct SubtitleProgram {
    uint16_t programNumber;
    uint16_t pcrPid;
    const char* language;
};

// What one handler left behind after its input.
struct HandlerResult {
    uint32_t pesPackets = 0;
    uint32_t paddingPes = 0;
    uint32_t pesTotal = 0;
    uint32_t pages = 0;
    uint32_t pageStarts = 0;
    uint32_t segments = 0;
    uint32_t displayDefinitions = 0;
    uint32_t syncErrors = 0;
    uint8_t clutDepth = 0;
    uint8_t latePercent = 0;
    std::string dump;
    std::map<std::string, std::string> bitmaps;  // file name -> bytes
    std::vector<RecordingViolationSink::Row> rows;
    int items = 0;
    bool wellFormed = false;
};

// Runs one handler per entry over the stream through the filter stack; the results in entry order.
std::vector<HandlerResult> runHandlers(const std::vector<uint8_t>& stream, const SubtitleProgram& program,
                                       const std::vector<SubtitleEntry>& entries,
                                       std::chrono::microseconds delayPerSegment = {})
{
    CaptureFeed feed;
    std::vector<std::unique_ptr<TempFolder>> folders;
    std::vector<std::unique_ptr<RecordingViolationSink>> sinks;
    std::vector<std::unique_ptr<SubtitleHandler>> handlers;
    for (const SubtitleEntry& entry : entries) {
        folders.push_back(std::make_unique<TempFolder>());
        sinks.push_back(std::make_unique<RecordingViolationSink>());
        auto handler = newSubtitleHandler(sinks.back().get(), folders.back()->path(), feed.facility(),
                                          program.programNumber, program.language);
        handler->setPid(entry.pid);
        handler->setCompositionPageId(entry.compositionPage);
        handler->setAncillaryPageId(entry.ancillaryPage);
        handler->setPcrPid(program.pcrPid);
        if (delayPerSegment.count() > 0)
            handler->setSegmentObserver([delayPerSegment] { std::this_thread::sleep_for(delayPerSegment); });
        EXPECT_EQ(handler->start(), 0);
        handlers.push_back(std::move(handler));
    }
    EXPECT_TRUE(feed.feed(stream));
    std::vector<HandlerResult> results;
    for (size_t i = 0; i < handlers.size(); ++i) {
        SubtitleHandler& h = *handlers[i];
        EXPECT_EQ(h.stop(), 0);
        HandlerResult r;
        r.pesPackets = h.getPesPacketCount();
        r.paddingPes = h.getPaddingPesCount();
        r.pesTotal = h.getPesPacketTotal();
        r.pages = h.getPageCompositionCount();
        r.pageStarts = h.getPageStartCount();
        r.segments = h.getSegmentCount();
        r.displayDefinitions = h.getDisplayDefinitionCount();
        r.syncErrors = h.getSyncErrorCount();
        r.clutDepth = h.getClutDepth();
        r.latePercent = h.getLatePercent();
        const std::string dumpPath = folders[i]->path() + "/SubtitleSegments.xml";
        r.dump = SubtitleBench::readText(dumpPath);
        r.wellFormed = testing::xmllintStatus(dumpPath) != 1;
        for (const auto& file : std::filesystem::directory_iterator(folders[i]->path())) {
            const std::string name = file.path().filename().string();
            if (name.ends_with(".bmp"))
                r.bitmaps[name] = SubtitleBench::readText(file.path().string());
        }
        r.rows = sinks[i]->rows();
        r.items = sinks[i]->items();
        results.push_back(std::move(r));
    }
    return results;
}

struct BmpSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The size a BMP file declares, checked against its length; zero when the file is not a BMP.
BmpSize bmpSize(const std::string& b)
{
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0)
        return {};
    const auto le32 = [&b](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    if (le32(2) != b.size() || le32(10) + le32(34) != b.size())
        return {};
    return {le32(18), le32(22)};
}

// What the system's own file type reader says of a file ("" without one).
std::string fileDescription(const std::string& bytes)
{
    if (std::system("command -v file >/dev/null 2>&1") != 0)
        return "";
    TempFolder folder;
    const std::string path = folder.path() + "/region.bmp";
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    std::string text;
    if (FILE* pipe = popen(("file -b '" + path + "'").c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe) != nullptr)
            text += line;
        pclose(pipe);
    }
    return text;
}

TEST(SubtitleCaptures, CanalPlusCinemaClearSubtitlesDrawTheirRegions)
{
    const auto stream = readFileBytes(capturePath("test-095.1.ts"));
    if (stream.empty())
        GTEST_SKIP() << "no capture";
    // CANAL+ CINEMA (program 8803, PCR on 0x136): its French subtitles (type 0x20) on 0x157, page 3.
    const auto results = runHandlers(stream, {8803, 0x136, "fra"}, {{0x157, 3, 4}});
    const HandlerResult& r = results[0];
    EXPECT_EQ(r.pesPackets, 1u);
    EXPECT_EQ(r.pesTotal, 1u);
    EXPECT_EQ(r.segments, 11u);
    EXPECT_EQ(r.pages, 1u);
    EXPECT_EQ(r.pageStarts, 1u);
    EXPECT_EQ(r.displayDefinitions, 1u);
    EXPECT_EQ(r.syncErrors, 0u);
    EXPECT_NE(r.clutDepth, 0);
    EXPECT_EQ(r.items, 1);
    EXPECT_TRUE(r.wellFormed);
    EXPECT_EQ(countOf(r.dump, "<PCS>"), 1u);
    EXPECT_EQ(countOf(r.dump, "<RCS>"), 4u);
    EXPECT_EQ(countOf(r.dump, "<CDS>"), 2u);
    EXPECT_EQ(countOf(r.dump, "<ODS>"), 2u);
    EXPECT_EQ(countOf(r.dump, "<DDS>"), 1u);
    EXPECT_EQ(countOf(r.dump, "<EDS>"), 1u);
    // Four regions of 600 x 42 pixels at 4 bits; the objects are drawn into some of them.
    EXPECT_EQ(countOf(r.dump, "<RegionWidth>600</RegionWidth><RegionWidth>42</RegionWidth>"), 4u);
    ASSERT_FALSE(r.bitmaps.empty());
    for (const auto& [name, bytes] : r.bitmaps) {
        SCOPED_TRACE(name);
        const BmpSize size = bmpSize(bytes);
        EXPECT_EQ(size.width, 600u);
        EXPECT_EQ(size.height, 42u);
        const std::string described = fileDescription(bytes);
        if (!described.empty()) {
            EXPECT_NE(described.find("600 x 42"), std::string::npos) << described;
        }
    }
}

TEST(SubtitleCaptures, BbcNewsEnglishSubtitles)
{
    const auto stream = readFileBytes(capturePath("test-206.1.ts"));
    if (stream.empty())
        GTEST_SKIP() << "no capture";
    const auto results = runHandlers(stream, {4352, 0x1F5, "eng"}, {{0x1F9, 1, 1}});
    const HandlerResult& r = results[0];
    // Twelve complete display sets (the thirteenth PES packet is cut off by the end of the slice),
    // two of them with four regions, two CLUTs and two objects, the others with two regions and one
    // object; every region is 720 x 36 at 4 bits.
    EXPECT_EQ(r.pesPackets, 12u);
    EXPECT_EQ(r.pages, 12u);
    EXPECT_EQ(r.segments, 70u);
    EXPECT_EQ(r.clutDepth, 4);
    EXPECT_TRUE(r.wellFormed);
    for (const char* element : {"<PCS>", "<RCS>", "<CDS>", "<ODS>", "<EDS>"})
        EXPECT_GT(countOf(r.dump, element), 0u) << element;
    ASSERT_FALSE(r.bitmaps.empty());
    for (const auto& [name, bytes] : r.bitmaps) {
        SCOPED_TRACE(name);
        const BmpSize size = bmpSize(bytes);
        EXPECT_EQ(size.width, 720u);
        EXPECT_EQ(size.height, 36u);
    }
}

// France 2's subtitle PIDs carry only padding PES packets in this excerpt: one on 0x008C, three on
// 0x008E (a walk of the capture's PES starts finds no other stream_id there).
TEST(SubtitleCaptures, PaddingOnlyPidsGiveNoPesPackets)
{
    const auto stream = readFileBytes(capturePath("test-026.ts"));
    if (stream.empty())
        GTEST_SKIP() << "no capture";
    const auto results = runHandlers(stream, {257, 0x78, "fra"}, {{0x8C, 1, 1}, {0x8E, 1, 1}});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].paddingPes, 1u);
    EXPECT_EQ(results[1].paddingPes, 3u);
    for (const HandlerResult& r : results) {
        EXPECT_EQ(r.pesPackets, 0u);
        EXPECT_EQ(r.segments, 0u);
        EXPECT_TRUE(r.wellFormed);
        EXPECT_TRUE(r.bitmaps.empty());
        EXPECT_TRUE(r.rows.empty());
    }
}

// A heavily damaged capture: every subtitle PID of its PMT, decoded without a fault.
TEST(SubtitleCaptures, DamagedCaptureIsDecodedSafely)
{
    const auto stream = readFileBytes(capturePath("test-143.ts"));
    if (stream.empty())
        GTEST_SKIP() << "no capture";
    std::vector<SubtitleEntry> entries;
    for (uint16_t pid : {0x3F, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x53C, 0x53D, 0x53E, 0x53F,
                         0x540})
        entries.push_back({pid, 2, 2});
    const auto results = runHandlers(stream, {60, 0x3D, "swe"}, entries);
    uint32_t segments = 0;
    for (const HandlerResult& r : results) {
        EXPECT_TRUE(r.wellFormed);
        segments += r.segments;
    }
    EXPECT_GT(segments, 0u);
}

void expectSameResults(const HandlerResult& slow, const HandlerResult& fast)
{
    EXPECT_EQ(slow.pesPackets, fast.pesPackets);
    EXPECT_EQ(slow.segments, fast.segments);
    EXPECT_EQ(slow.pages, fast.pages);
    EXPECT_EQ(slow.dump, fast.dump);
    EXPECT_EQ(slow.bitmaps, fast.bitmaps);
}

TEST(SubtitleBackPressure, ASlowWorkerStillGetsEveryPacketOfTheCapture)
{
    const auto stream = readFileBytes(capturePath("test-095.1.ts"));
    if (stream.empty())
        GTEST_SKIP() << "no capture";
    const SubtitleProgram program = {8803, 0x136, "fra"};
    const std::vector<SubtitleEntry> entries = {{0x157, 3, 4}, {0x156, 1, 2}};
    const auto fast = runHandlers(stream, program, entries);
    const auto slow = runHandlers(stream, program, entries, std::chrono::milliseconds(20));
    for (size_t i = 0; i < entries.size(); ++i)
        expectSameResults(slow[i], fast[i]);
    EXPECT_EQ(slow[0].pesPackets, 1u);
}

// Many times the filter's buffer of subtitle data on one PID: the input waits for the slow worker,
// and nothing is dropped.
TEST(SubtitleBackPressure, ASlowWorkerHoldsTheInputBackAndLosesNothing)
{
    constexpr int kPackets = 300;
    constexpr int kSegmentsPerPacket = 12;
    TsBuilder ts;
    for (int i = 0; i < kPackets; ++i) {
        std::vector<Bytes> segments = {segmentBytes(0x10, 1, pcsBody(uint8_t(i & 15), 2, {{0, 0, 0}})),
                                       segmentBytes(0x11, 1, rcsBody(0, uint8_t(i & 15), 64, 4, 1, 0, {{5, 0, 0}})),
                                       segmentBytes(0x13, 1, odsBody(5, 0, twoBitPixels({1, 2, 3}), {}))};
        while (segments.size() < kSegmentsPerPacket)
            segments.push_back(segmentBytes(0x15, 1, Bytes(40, uint8_t(i))));
        ts.pcrPacket(0x101, uint64_t(i) * 27000 * 40);
        ts.pes(0x100, pesBytes(0xBD, uint64_t(i) * 3600 + 90000, subtitlePayload(segments)));
    }
    const SubtitleProgram program = {1, 0x101, "deu"};
    const auto slow = runHandlers(ts.bytes(), program, {{0x100, 1, 1}}, std::chrono::microseconds(150));
    const auto fast = runHandlers(ts.bytes(), program, {{0x100, 1, 1}});
    EXPECT_EQ(slow[0].pesPackets, uint32_t(kPackets));
    EXPECT_EQ(slow[0].segments, uint32_t(kPackets * kSegmentsPerPacket));
    EXPECT_EQ(slow[0].bitmaps.size(), size_t(kPackets));
    EXPECT_EQ(slow[0].latePercent, 0);
    expectSameResults(slow[0], fast[0]);
}

}  // namespace
}  // namespace orv::test
