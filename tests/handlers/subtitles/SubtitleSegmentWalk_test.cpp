// How the subtitle worker cuts PES packets into segments: which packets count, where the walk ends,
// what a bad sync byte does, which segments are decoded, and that no segment is read past its bytes.

#include <regex>

#include "SubtitleFixtures.h"

namespace orv::test {
namespace {

// The names of the segment elements of a dump, in order.
std::vector<std::string> segmentElements(const std::string& xml)
{
    static const std::regex element("<(PCS|RCS|CDS|ODS|DDS|EDS)>");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

const Bytes kAcquisition = segmentBytes(0x10, 1, pcsBody(0, 1, {{0, 10, 20}}));
const Bytes kEnd = segmentBytes(0x80, 1, {});

struct WalkCase {
    const char* name;
    uint8_t streamId;
    Bytes payload;
    uint32_t pesPackets;
    uint32_t segments;
    uint32_t syncErrors;
    uint32_t pageCompositions;
    std::vector<std::string> elements;
};

std::vector<WalkCase> walkCases()
{
    Bytes badSync = segmentBytes(0x10, 1, pcsBody(0, 1), 0x0E);
    Bytes runsPast = segmentBytes(0x11, 1, Bytes(4, 0), 0x0F, 40);
    Bytes eightBytes = {0x20, 0x00, 0x0F, 0x80, 0x00, 0x01, 0x00, 0x00};
    return {
        {"padding stream is neither counted nor decoded", 0xBE, subtitlePayload({kAcquisition}), 0, 0, 0, 0, {}},
        {"an audio stream_id is neither counted nor decoded", 0xC0, subtitlePayload({kAcquisition}), 0, 0, 0, 0, {}},
        {"a payload that is not DVB subtitling counts the packet only", 0xBD, Bytes{0x21, 0x00, 0x0F, 0x80, 0, 1, 0, 0, 0xFF},
         1, 0, 0, 0, {}},
        {"a payload of 8 bytes holds no segment", 0xBD, eightBytes, 1, 0, 0, 0, {}},
        {"bad sync bytes count and are skipped by their declared length", 0xBD,
         subtitlePayload({badSync, kAcquisition, badSync, kEnd}), 1, 2, 2, 1, {"PCS", "EDS"}},
        {"a segment running past the payload ends the walk", 0xBD, subtitlePayload({kAcquisition, runsPast, kEnd}), 1, 1,
         0, 1, {"PCS"}},
        {"a page that is not the handler's is dumped and counted, not decoded", 0xBD,
         subtitlePayload({segmentBytes(0x10, 9, pcsBody(0, 1)), segmentBytes(0x14, 9, ddsBody(0, false))}), 1, 2, 0, 0,
         {"PCS", "DDS"}},
        {"the ancillary page's page composition is not applied", 0xBD, subtitlePayload({segmentBytes(0x10, 2, pcsBody(0, 1))}),
         1, 1, 0, 0, {"PCS"}},
        {"types without a decoder count, without an element", 0xBD,
         subtitlePayload({segmentBytes(0x15, 1, Bytes(3, 0)), segmentBytes(0x16, 1, Bytes(5, 0)),
                          segmentBytes(0xFF, 1, {}), kEnd}),
         1, 4, 0, 0, {"EDS"}},
    };
}

TEST(SubtitleSegmentWalk, CutsEachPacketAsTheTableSays)
{
    for (const WalkCase& c : walkCases()) {
        SCOPED_TRACE(c.name);
        SubtitleBench bench;
        bench.feedPayload(c.streamId, c.payload);
        EXPECT_EQ(bench.handler.getPesPacketCount(), c.pesPackets);
        EXPECT_EQ(bench.handler.getPesPacketTotal(), c.pesPackets);
        EXPECT_EQ(bench.handler.getSegmentCount(), c.segments);
        EXPECT_EQ(bench.handler.getSyncErrorCount(), c.syncErrors);
        EXPECT_EQ(bench.handler.getPageCompositionCount(), c.pageCompositions);
        EXPECT_EQ(bench.handler.getReservedCount(), 0u);
        EXPECT_EQ(segmentElements(bench.dump()), c.elements);
    }
}

TEST(SubtitleSegmentWalk, SyncErrorsRaiseOneDecodeErrorWithTheSyncText)
{
    SubtitleBench bench;
    const Bytes badSync = segmentBytes(0x10, 1, pcsBody(0, 1), 0xF0);
    bench.feed({badSync, kAcquisition});
    bench.feed({badSync});
    EXPECT_EQ(bench.handler.getSyncErrorCount(), 2u);
    const auto rows = bench.sink.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ruleId, "Subtitle.DecodeError");
    EXPECT_EQ(rows[0].severity, 0);
    EXPECT_EQ(rows[0].text, "Program 7 (eng) DVB subtitles have some segment sync errors");
}

// Every segment carries the PTS of its packet and is late when the PCR stamped on the packet has
// reached it (equal included).
TEST(SubtitleSegmentWalk, LateArrivalsAreCountedPerSegmentAndReportedOnce)
{
    SubtitleBench bench;
    bench.feed({kAcquisition, kEnd}, 900000, 900000);  // 2 late
    bench.feed({kEnd}, 900000, 899999);                // on time
    bench.feed({kEnd}, 900000, 900001);                // 1 late
    bench.feed({kEnd, kEnd, kEnd, kEnd}, 900000, 0);   // on time
    EXPECT_EQ(bench.handler.getSegmentCount(), 8u);
    EXPECT_EQ(bench.handler.getLatePercent(), 37);  // 3 of 8
    const auto rows = bench.sink.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ruleId, "Subtitle.LateArrival");
    EXPECT_EQ(rows[0].text, "Program 7 (eng) has DVB subtitles with late arrival packets");
}

// A packet without PTS stamped before any PCR is late (PTS 0 against PCR 0).
TEST(SubtitleSegmentWalk, APacketWithoutPtsBeforeAnyPcrIsLate)
{
    SubtitleBench bench;
    FakePes packet(pesBytes(0xBD, std::nullopt, subtitlePayload({kEnd})), 0);
    bench.handler.processPacket(packet.header());
    EXPECT_EQ(bench.handler.getLatePercent(), 100);
}

// Each decoded type one byte shorter than the fixed fields it reads: dumped as far as it goes,
// never applied, never read past (the packet ends right after the segment, so a sanitizer build
// sees any read beyond).
struct ShortCase {
    const char* name;
    Bytes segment;
    std::vector<std::string> dumpHas;
    std::vector<std::string> dumpLacks;
};

std::vector<ShortCase> shortCases()
{
    Bytes odsShort = odsBody(5, 0, {}, {});
    odsShort.resize(6);
    Bytes odsCharacters = {0x00, 0x05};  // object_id only
    Bytes rcsShort = rcsBody(0, 2, 720, 100, 1, 0);
    rcsShort.resize(9);
    Bytes ddsWindowShort = ddsBody(0, true);
    ddsWindowShort.pop_back();
    return {
        {"page composition", segmentBytes(0x10, 1, Bytes{5}), {"<PageTimeout>5 (sec)</PageTimeout>"}, {"PageState"}},
        {"region composition", segmentBytes(0x11, 1, rcsShort),
         {"<RegionId>0</RegionId>", "<Region8BitPixelCode>0</Region8BitPixelCode>"}, {"Region4BitPixelCode", "Objects"}},
        {"CLUT definition", segmentBytes(0x12, 1, Bytes{0}), {"<CDS>"}, {"Colours"}},
        {"object data", segmentBytes(0x13, 1, odsCharacters), {"<ObjectId>5</ObjectId>"}, {"ObjectVersion"}},
        {"pixel object data", segmentBytes(0x13, 1, odsShort), {"<TopFieldLength>0</TopFieldLength>"},
         {"BottomFieldLength"}},
        {"display definition", segmentBytes(0x14, 1, Bytes{0x07, 0x02, 0xCF, 0x02}), {"<DisplayWidth>719</DisplayWidth>"},
         {"DisplayHeight", "<DisplayWindow>", "<DisplayWindow/>"}},
        {"display definition with its window", segmentBytes(0x14, 1, ddsWindowShort),
         {"<HorizontalMax>700</HorizontalMax>", "<VerticalMin>20</VerticalMin>"}, {"VerticalMax"}},
    };
}

TEST(SubtitleSegmentWalk, SegmentsShorterThanTheirFixedFieldsAreNotApplied)
{
    for (const ShortCase& c : shortCases()) {
        SCOPED_TRACE(c.name);
        SubtitleBench bench;
        // A page with region 0 (2-bit, CLUT 0) holding object 5, so that every short segment had
        // something to change.
        bench.feed({kAcquisition, segmentBytes(0x11, 1, rcsBody(0, 1, 16, 4, 1, 0, {{5, 0, 0}}))});
        Bytes payload = {0x20, 0x00};
        append(payload, c.segment);
        bench.feedPayload(0xBD, payload);
        EXPECT_EQ(bench.handler.getSegmentCount(), 3u);
        EXPECT_EQ(bench.handler.getPageCompositionCount(), 1u);
        EXPECT_EQ(bench.handler.getDisplayDefinitionCount(), 0u);
        ASSERT_NE(bench.handler.page().findRegion(0), nullptr);
        EXPECT_EQ(bench.handler.page().findRegion(0)->getVersion(), 1);
        EXPECT_EQ(bench.handler.page().findClut(0)->getVersion(), SubtitleClut::kNoVersion);
        EXPECT_TRUE(bench.bitmapFiles().empty());
        const std::string xml = bench.dump();
        for (const std::string& text : c.dumpHas)
            EXPECT_NE(xml.find(text), std::string::npos) << text;
        const std::string last = xml.substr(xml.rfind("<SegmentType>"));
        for (const std::string& text : c.dumpLacks)
            EXPECT_EQ(last.find(text), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// A real display set damaged at random (bytes changed, cut short, lengths bent): whatever the
// bytes, nothing is read or written outside them (a sanitizer build checks) and the counts stay
// consistent.
TEST(SubtitleSegmentWalk, RandomlyDamagedDisplaySetsAreHandledSafely)
{
    const std::vector<Bytes> displaySet = {
        segmentBytes(0x14, 1, ddsBody(0, true)),
        segmentBytes(0x10, 1, pcsBody(1, 2, {{0, 10, 20}, {1, 10, 60}})),
        segmentBytes(0x11, 1, rcsBody(0, 1, 64, 8, 1, 0, {{5, 0, 0}, {6, 30, 2}})),
        segmentBytes(0x11, 1, rcsBody(1, 1, 32, 4, 2, 1, {{5, 1, 1}})),
        segmentBytes(0x12, 1, cdsBody(0, 1, {clutEntryFull(1, kFlag2Bit, 200, 90, 80, 0),
                                              clutEntryShort(2, kFlag4Bit, 30, 5, 6, 1)})),
        segmentBytes(0x13, 1, odsBody(5, 0, twoBitPixels({1, 2, 3, 1, 2, 3}), fourBitPixels({4, 5, 6}))),
        segmentBytes(0x13, 2, odsBody(6, 0, fourBitPixels({7, 8, 9}), {})),
        segmentBytes(0x80, 1, {}),
    };
    Bytes clean;
    for (const Bytes& s : displaySet)
        append(clean, s);
    uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    SubtitleBench bench;
    for (int round = 0; round < 400; ++round) {
        Bytes payload = {0x20, 0x00};
        append(payload, clean);
        const int changes = 1 + int(next() % 6);
        for (int i = 0; i < changes; ++i)
            payload[2 + next() % (payload.size() - 2)] = uint8_t(next());
        payload.resize(2 + next() % (payload.size() - 1));
        bench.feedPayload(0xBD, payload, 1000 + uint64_t(round), 0);
    }
    EXPECT_EQ(bench.handler.getPesPacketCount(), 400u);
    EXPECT_GT(bench.handler.getSegmentCount(), 0u);
    EXPECT_NE(bench.dump().find("</Segments>"), std::string::npos);
}

}  // namespace
}  // namespace orv::test
