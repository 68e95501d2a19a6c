// "SubtitleSegments.xml" byte for byte: the handler's own buffered dump equals what the tree
// document's libxml2 writer makes of the same segments with the formats the dump describes
// (random segments of every type and length, a generated stream scanned by the engine), the
// dumps of the real captures keep their bytes, and a dump within the scan's segment dump limit is
// the whole dump cut after the last segment that fits.

#include <array>
#include <filesystem>
#include <random>

#include "SubtitleFixtures.h"
#include "engine/core/common/OutputFile.h"
#include "engine/handlers/subtitles/SubtitleSegments.h"
#include "engine/reports/tree/BufferedXmlWriter.h"
#include "engine/reports/tree/XmlTreeDoc.h"
#include "reports/XmlOutline.h"
#include "support/FileHash.h"
#include "support/ScanFolder.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"
#include "support/CaptureNames.h"

namespace orv::test {
namespace dumpbytes {

// The dump written through a tree document (libxml2's text writer), every value through its printf
// format: the reference for the handler's bytes.
class ReferenceDump {
public:
    explicit ReferenceDump(const std::string& path) : doc_(newXmlTreeDoc(path.c_str()))
    {
        doc_->startElement(0, 0, "Segments");
    }

    // The element of one segment of a packet stamped with pcr; nothing for a type not dumped.
    void segment(uint64_t pts, uint64_t pcr, const SubtitleSegment& segment)
    {
        static const std::pair<uint8_t, const char*> kNames[] = {
            {0x10, "PCS"}, {0x11, "RCS"}, {0x12, "CDS"}, {0x13, "ODS"}, {0x14, "DDS"}, {0x80, "EDS"},
        };
        const char* name = nullptr;
        for (const auto& [type, typeName] : kNames) {
            if (type == segment.type())
                name = typeName;
        }
        if (name == nullptr)
            return;
        doc_->startElement(0, 0, name);
        const uint64_t distance = pts > pcr ? pts - pcr : pcr - pts;
        const int milliseconds = int(distance / 90);
        const auto llu = [](uint64_t v) { return static_cast<unsigned long long>(v); };
        doc_->writeFormattedElement("PCR", "%llu", llu(pcr));
        if (pts > pcr)
            doc_->writeFormattedElement("PTS", "%llu (+%dms, %llu)", llu(pts), milliseconds, llu(distance));
        else
            doc_->writeFormattedElement("PTS", "%llu (-%dms, %llu) *LATE*", llu(pts), milliseconds, llu(distance));
        doc_->writeFormattedElement("Sync", "0x%X", segment.syncByte());
        doc_->writeFormattedElement("SegmentType", "0x%X", segment.type());
        doc_->writeFormattedElement("PageId", segment.type() == 0x13 ? "%d" : "0x%X", segment.pageId());
        doc_->writeFormattedElement("SegmentLength", "%d", segment.segmentLength());
        switch (segment.type()) {
        case 0x10:
            pageComposition(segment);
            break;
        case 0x11:
            regionComposition(segment);
            break;
        case 0x12:
            clutDefinition(segment);
            break;
        case 0x13:
            objectData(segment);
            break;
        case 0x14:
            displayDefinition(segment);
            break;
        default:
            break;
        }
        doc_->endElement();
    }

    void close()
    {
        doc_->endElement();
        doc_->release();
    }

private:
    static const char* depthName(uint8_t code, const char* two, const char* four, const char* eight)
    {
        return code == 1 ? two : code == 2 ? four : code == 3 ? eight : "Reserved";
    }

    void pageComposition(const SubtitleSegment& segment)
    {
        static const char* const kStates[] = {"NormalCase", "AcquisitionPoint", "ModeChange", "Reserved"};
        PageComposition pcs(segment.body());
        if (pcs.available() >= 1)
            doc_->writeFormattedElement("PageTimeout", "%d (sec)", pcs.timeOut);
        if (pcs.available() < 2)
            return;
        doc_->writeFormattedElement("PageVersion", "%d", pcs.version);
        doc_->writeFormattedElement("PageState", "%s (%d)", kStates[pcs.state & 3], pcs.state);
        doc_->startElement(0, 0, "VisibleRegions");
        PageRegionEntry entry;
        while (pcs.nextRegion(entry)) {
            doc_->startElement(0, 0, "Region");
            doc_->writeFormattedElement("RegionId", "%d", entry.regionId);
            doc_->writeFormattedElement("Horizontal", "%d", entry.horizontalAddress);
            doc_->writeFormattedElement("Vertical", "%d", entry.verticalAddress);
            doc_->endElement();
        }
        doc_->endElement();
    }

    void regionComposition(const SubtitleSegment& segment)
    {
        RegionComposition rcs(segment.body());
        const size_t n = rcs.available();
        if (n >= 1)
            doc_->writeFormattedElement("RegionId", "%d", rcs.regionId);
        if (n >= 2) {
            doc_->writeFormattedElement("RegionVersion", "%d", rcs.version);
            doc_->writeFormattedElement("RegionFillFlag", "%d", rcs.fillFlag);
        }
        if (n >= 4)
            doc_->writeFormattedElement("RegionWidth", "%d", rcs.width);
        if (n >= 6)
            doc_->writeFormattedElement("RegionWidth", "%d", rcs.height);
        if (n >= 7) {
            doc_->writeFormattedElement("RegionLOC", "%s (%d)",
                                        depthName(rcs.levelOfCompatibility, "Clut2bit", "Clut4bit", "Clut8bit"),
                                        rcs.levelOfCompatibility);
            doc_->writeFormattedElement("RegionDepth", "%s (%d)",
                                        depthName(rcs.depth, "Depth2bit", "Depth4bit", "Depth8bit"), rcs.depth);
        }
        if (n >= 8)
            doc_->writeFormattedElement("CLUT_id", "%d", rcs.clutId);
        if (n >= 9)
            doc_->writeFormattedElement("Region8BitPixelCode", "%d", rcs.pixelCode8);
        if (n < RegionComposition::kMinimumLength)
            return;
        doc_->writeFormattedElement("Region4BitPixelCode", "%d", rcs.pixelCode4);
        doc_->writeFormattedElement("Region2BitPixelCode", "%d", rcs.pixelCode2);
        doc_->startElement(0, 0, "Objects");
        RegionObjectEntry entry;
        while (rcs.nextObject(entry)) {
            doc_->startElement(0, 0, "Object");
            doc_->writeFormattedElement("ObjectId", "%d", entry.objectId);
            doc_->writeFormattedElement("ObjectType", "%d", entry.type);
            doc_->writeFormattedElement("ObjectProvider", "%d", entry.providerFlag);
            doc_->writeFormattedElement("HorizontalPosition", "%d", entry.horizontalPosition);
            doc_->writeFormattedElement("VerticalPosition", "%d", entry.verticalPosition);
            doc_->endElement();
        }
        doc_->endElement();
    }

    void clutDefinition(const SubtitleSegment& segment)
    {
        ClutDefinition cds(segment.body());
        if (!cds.complete())
            return;
        doc_->startElement(0, 0, "Colours");
        ClutEntry entry;
        while (cds.nextEntry(entry)) {
            doc_->startElement(0, 0, "Entry");
            doc_->writeFormattedElement("CLUT_entry_id", "%d", entry.entryId);
            doc_->writeFormattedElement("Flag2Bit", "%d", entry.flag2Bit ? 1 : 0);
            doc_->writeFormattedElement("Flag4Bit", "%d", entry.flag4Bit ? 1 : 0);
            doc_->writeFormattedElement("Flag8Bit", "%d", entry.flag8Bit ? 1 : 0);
            doc_->writeFormattedElement("FullRangeFlag", "%d", entry.fullRange ? 1 : 0);
            doc_->writeFormattedElement("Y", "%d", entry.y);
            doc_->writeFormattedElement("Cr", "%d", entry.cr);
            doc_->writeFormattedElement("Cb", "%d", entry.cb);
            doc_->writeFormattedElement("T", "%d", entry.t);
            doc_->endElement();
        }
        doc_->endElement();
    }

    void objectData(const SubtitleSegment& segment)
    {
        ObjectData ods(segment.body());
        const size_t n = ods.available();
        if (n >= 2)
            doc_->writeFormattedElement("ObjectId", "%d", ods.objectId);
        if (n < ObjectData::kMinimumLength)
            return;
        doc_->writeFormattedElement("ObjectVersion", "%d", ods.version);
        doc_->writeFormattedElement("ObjectCoding", "%d", ods.codingMethod);
        doc_->writeFormattedElement("NonModifyingColourFlag", "%d", ods.nonModifyingColourFlag);
        if (ods.codingMethod == ObjectData::kCodingPixels) {
            doc_->startElement(0, 0, "PixelData");
            if (n >= 5)
                doc_->writeFormattedElement("TopFieldLength", "%d", ods.topFieldLength);
            if (n >= 7)
                doc_->writeFormattedElement("BottomFieldLength", "%d", ods.bottomFieldLength);
            doc_->endElement();
        } else if (ods.codingMethod == ObjectData::kCodingCharacters) {
            doc_->startElement(0, 0, "CharacterData");
            if (n >= 4)
                doc_->writeFormattedElement("NumberOfCodes", "%d", ods.numberOfCodes);
            doc_->endElement();
        }
    }

    void displayDefinition(const SubtitleSegment& segment)
    {
        DisplayDefinition dds(segment.body());
        const size_t n = dds.available();
        if (n >= 1) {
            doc_->writeFormattedElement("Version", "%d", dds.version);
            doc_->writeFormattedElement("DisplayWindowFlag", "%d", dds.windowFlag);
        }
        if (n >= 3)
            doc_->writeFormattedElement("DisplayWidth", "%d", dds.width);
        if (n >= 5)
            doc_->writeFormattedElement("DisplayHeight", "%d", dds.height);
        if (n < DisplayDefinition::kMinimumLength)
            return;
        doc_->startElement(0, 0, "DisplayWindow");
        if (dds.windowFlag != 0) {
            const std::pair<const char*, uint16_t> window[] = {{"HorizontalMin", dds.horizontalMin},
                                                               {"HorizontalMax", dds.horizontalMax},
                                                               {"VerticalMin", dds.verticalMin},
                                                               {"VerticalMax", dds.verticalMax}};
            for (size_t i = 0; i < 4 && n >= 7 + 2 * i; ++i)
                doc_->writeFormattedElement(window[i].first, "%d", window[i].second);
        }
        doc_->endElement();
    }

    XmlTreeDoc* doc_;
};

// One PES packet of random segments, each complete and with a valid sync byte (so the handler
// dumps every one), and its PTS and PCR.
struct RandomPacket {
    std::vector<Bytes> segments;
    std::optional<uint64_t> pts;
    uint64_t pcr = 0;
};

struct RandomSegments {
    std::mt19937 random;

    unsigned below(unsigned n) { return unsigned(random() % n); }
    uint64_t value33() { return (uint64_t(random()) << 1 | (random() & 1)) & 0x1FFFFFFFFull; }

    Bytes segment()
    {
        // Every dumped type, and some that are not dumped (disparity, alternative CLUT, stuffing).
        static const uint8_t kTypes[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x80, 0x10, 0x11, 0x12, 0x13, 0x15, 0x16, 0xFF};
        const uint8_t type = kTypes[below(std::size(kTypes))];
        // Pages other than the bench's own, so nothing is drawn; extremes now and then.
        uint16_t page = uint16_t(3 + below(0x20));
        if (below(8) == 0)
            page = below(2) == 0 ? 0 : 0xFFFF;
        // Short bodies end inside the fixed fields, longer ones hold loops of entries that may end
        // inside an entry; every field takes any value.
        const unsigned pick = below(4);
        Bytes body(pick == 0 ? below(12) : pick == 1 ? 12 + below(60) : below(24));
        for (uint8_t& b : body)
            b = uint8_t(random());
        return segmentBytes(type, page, body);
    }

    RandomPacket packet()
    {
        RandomPacket p;
        for (unsigned n = 1 + below(10); n > 0; --n)
            p.segments.push_back(segment());
        if (below(6) != 0)
            p.pts = value33();
        // A PCR near the PTS most of the time, either side of it.
        p.pcr = p.pts && below(4) != 0 ? (*p.pts + 900000 - below(1800000)) & 0x1FFFFFFFFull : value33();
        return p;
    }
};

void writeReference(ReferenceDump& reference, const RandomPacket& packet)
{
    for (const Bytes& bytes : packet.segments)
        reference.segment(packet.pts.value_or(0), packet.pcr, SubtitleSegment(bytes));
}

TEST(SubtitleDumpBytes, RandomSegmentsGiveTheBytesOfTheLibxml2Writer)
{
    for (const int packets : {0, 1, 200}) {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::to_string(packets) + " packets, seed " + std::to_string(seed));
            SubtitleBench bench;
            TempFolder folder;
            const std::string referencePath = folder.path() + "/reference.xml";
            ReferenceDump reference(referencePath);
            RandomSegments random{std::mt19937(seed)};
            for (int i = 0; i < packets; ++i) {
                const RandomPacket packet = random.packet();
                FakePes pes(pesBytes(0xBD, packet.pts, subtitlePayload(packet.segments)), packet.pcr);
                bench.handler.processPacket(pes.header());
                writeReference(reference, packet);
            }
            reference.close();
            const std::string written = bench.dump();
            ASSERT_EQ(written, readFileText(referencePath));
            EXPECT_TRUE(testing::isWellFormedXml(bench.folder.path() + "/SubtitleSegments.xml"));
        }
    }
}

// ---- within the segment dump limit ----

// The top-level elements of a dump, each with its bytes.
std::vector<std::string> segmentElements(const std::string& dump)
{
    std::vector<std::string> elements;
    const std::string open = "<Segments>";
    size_t at = dump.find(open);
    if (at == std::string::npos)
        return elements;
    at += open.size();
    while (dump.compare(at, 2, "</") != 0) {
        const size_t nameEnd = dump.find('>', at);
        const std::string close = "</" + dump.substr(at + 1, nameEnd - at - 1) + ">";
        const size_t end = dump.find(close, at) + close.size();
        elements.push_back(dump.substr(at, end - at));
        at = end;
    }
    return elements;
}

// The dump of the first n elements.
std::string dumpOf(const std::vector<std::string>& elements, size_t n)
{
    std::string dump = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (n == 0)
        return dump + "<Segments/>\n";
    dump += "<Segments>";
    for (size_t i = 0; i < n; ++i)
        dump += elements[i];
    return dump + "</Segments>\n";
}

// Random packets (several flushes of the dump's buffer) dumped within limits: the dump is the
// whole dump cut after the last segment that fits, never longer than the limit, complete and
// well-formed; the segments past it are counted and the first refusal is one row. Below the room
// of the document's frame there is no dump at all.
TEST(SubtitleDumpBytes, ADumpWithinTheSegmentDumpLimitEndsAfterTheLastSegmentThatFits)
{
    std::vector<RandomPacket> packets;
    RandomSegments random{std::mt19937(11)};
    for (int i = 0; i < 300; ++i)
        packets.push_back(random.packet());
    const auto dumpWithin = [&packets](SubtitleBench& bench) {
        for (const RandomPacket& packet : packets) {
            FakePes pes(pesBytes(0xBD, packet.pts, subtitlePayload(packet.segments)), packet.pcr);
            bench.handler.processPacket(pes.header());
        }
        bench.handler.stop();
    };
    SubtitleBench unlimited;
    dumpWithin(unlimited);
    const std::string whole = readFileText(unlimited.folder.path() + "/SubtitleSegments.xml");
    const std::vector<std::string> elements = segmentElements(whole);
    ASSERT_EQ(dumpOf(elements, elements.size()), whole);
    ASSERT_GT(whole.size(), 3 * BufferedXmlWriter::kFlushAt);

    // A dump of n elements takes the frame (declaration, root element, its end) and theirs.
    const uint64_t frame = dumpOf(elements, 1).size() - elements[0].size();
    const uint64_t half = whole.size() / 2;
    struct Case {
        const char* name;
        uint64_t limit;
    };
    const Case cases[] = {
        {"the whole dump", whole.size()}, {"a byte less", whole.size() - 1}, {"half", half},
        {"the first element", frame + elements[0].size()}, {"the frame", frame}, {"less than the frame", frame - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubtitleLimits limits;
        limits.segmentDumpBytes = c.limit;
        SubtitleBudget budget(limits);
        SubtitleBench bench(&budget);
        dumpWithin(bench);
        size_t fit = 0;
        while (fit < elements.size() && dumpOf(elements, fit + 1).size() <= c.limit)
            ++fit;
        const std::string path = bench.folder.path() + "/SubtitleSegments.xml";
        const bool hasDump = std::filesystem::exists(path);
        EXPECT_EQ(hasDump, c.limit >= frame - 1) << "a dump of no segment is one byte shorter than its frame";
        if (hasDump) {
            EXPECT_EQ(readFileText(path), dumpOf(elements, fit));
            EXPECT_LE(readFileText(path).size(), c.limit);
            EXPECT_TRUE(testing::isWellFormedXml(path));
        }
        // What the limit took: the dump's bytes (a dump of no segment took its frame's room).
        EXPECT_EQ(budget.segmentDumpBytes(), !hasDump ? 0 : fit == 0 ? frame - 1 : dumpOf(elements, fit).size());
        for (const auto& entry : std::filesystem::directory_iterator(bench.folder.path()))
            EXPECT_FALSE(isTemporaryFileName(entry.path().filename().string())) << entry.path();
        EXPECT_EQ(bench.handler.getUndumpedSegmentCount(), elements.size() - fit);
        // The random segments' own rows (late arrivals) aside.
        std::vector<RecordingViolationSink::Row> rows;
        for (const auto& row : bench.sink.rows())
            if (row.ruleId == "Subtitle.OutputLimit")
                rows.push_back(row);
        if (fit == elements.size() && hasDump) {
            EXPECT_TRUE(rows.empty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].severity, 1);
        EXPECT_EQ(rows[0].text, "Program 7 (eng) DVB subtitles PID (0x0157) segments not dumped: the scan's subtitle "
                                "segment dump limit (" + std::to_string(c.limit >> 10) + " KiB) was reached");
    }
}

// ---- through the engine ----

// A generated stream: program 1 with DVB subtitles on PID 0x100 (composition page 1), its PCR on
// 0x101 given once, then a display set drawn on page 1 and random segments on other pages in
// packets whose PTS fall either side of the PCR.
struct ScannedStream {
    static constexpr uint16_t kPid = 0x0100;
    static constexpr uint16_t kPcrPid = 0x0101;
    static constexpr uint64_t kPcrBase = 4000000;

    ScannedStream();
    // Scans the stream into out; the dump, and its folder.
    std::string scan(ScanFolder& out) const;
    static std::string dumpFolder(const ScanFolder& out)
    {
        return out.streamFolder("segments.ts") + "/SUBS/program1/page0x1/eng/pid0x100";
    }
    // What the libxml2 writer makes of the stream's segments.
    std::string reference() const;

    TsBuilder ts;
    std::vector<RandomPacket> packets;
};

ScannedStream::ScannedStream()
{
    Bytes subtitling = {'e', 'n', 'g', 0x10};
    appendU16(subtitling, 1);
    appendU16(subtitling, 2);
    ts.section(0x0000, pat(1, {{1, 0x0020}}));
    ts.section(0x0020, pmt(1, kPcrPid, {}, {{0x06, kPid, descriptor(0x59, subtitling)}}));
    ts.pcrPacket(kPcrPid, kPcrBase * 300);

    RandomPacket drawn;
    drawn.pts = kPcrBase + 45000;
    drawn.pcr = kPcrBase;
    drawn.segments = {segmentBytes(0x14, 1, ddsBody(0, true, 719, 575)),
                      segmentBytes(0x10, 1, pcsBody(0, 1, {{0, 10, 20}})),
                      segmentBytes(0x11, 1, rcsBody(0, 0, 16, 4, 1, 0, {{1, 0, 0}})),
                      segmentBytes(0x12, 2, cdsBody(0, 0, {clutEntryFull(1, 0xE0, 81, 240, 90, 0)})),
                      segmentBytes(0x13, 2, odsBody(1, 0, twoBitPixels({1, 2, 3, 1}), {})),
                      segmentBytes(0x80, 1, {})};
    packets.push_back(drawn);
    RandomSegments random{std::mt19937(57)};
    for (int i = 0; i < 60; ++i) {
        RandomPacket packet = random.packet();
        packet.pts = kPcrBase + 90000 * (i % 7) - 270000;
        packet.pcr = kPcrBase;
        packets.push_back(packet);
    }
    for (const RandomPacket& packet : packets)
        ts.pes(kPid, pesBytes(0xBD, packet.pts, subtitlePayload(packet.segments)));
}

std::string ScannedStream::scan(ScanFolder& out) const
{
    const std::string input = out.input("segments.ts");
    ts.writeFile(input);
    EXPECT_EQ(out.scan(input), 1);
    return readFileText(dumpFolder(out) + "/SubtitleSegments.xml");
}

std::string ScannedStream::reference() const
{
    TempFolder referenceFolder;
    const std::string referencePath = referenceFolder.path() + "/reference.xml";
    ReferenceDump reference(referencePath);
    for (const RandomPacket& packet : packets)
        writeReference(reference, packet);
    reference.close();
    return readFileText(referencePath);
}

// The engine's dump must be the bytes the libxml2 writer makes of the same segments.
TEST(SubtitleDumpBytes, AScannedStreamGivesTheBytesOfTheLibxml2Writer)
{
    const ScannedStream stream;
    ScanFolder out([](Engine& engine) { engine.setScanSubsDVB(1); });
    const std::string written = stream.scan(out);
    EXPECT_EQ(written, stream.reference());
    const std::string folder = ScannedStream::dumpFolder(out);

    // What a user reads in it: the display set on page 1, drawn into a bitmap.
    EXPECT_NE(written.find("<PCS><PCR>4000000</PCR><PTS>4045000 (+500ms, 45000)</PTS><Sync>0xF</Sync>"
                           "<SegmentType>0x10</SegmentType><PageId>0x1</PageId>"),
              std::string::npos);
    EXPECT_NE(written.find("<PTS>3730000 (-3000ms, 270000) *LATE*</PTS>"), std::string::npos);
    bool bitmap = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        bitmap = bitmap || entry.path().extension() == ".bmp";
    EXPECT_TRUE(bitmap);
}

// The same stream scanned by an engine whose segment dump limit holds half its dump: the dump is
// the whole one cut after the last segment that fits, the SUBTITLES row counts the segments not
// dumped and one VIOLATIONS row says why; the region bitmaps are written as before.
TEST(SubtitleDumpBytes, AScannedStreamPastTheSegmentDumpLimitSaysWhatWasNotDumped)
{
    const ScannedStream stream;
    const std::string whole = stream.reference();
    const std::vector<std::string> elements = segmentElements(whole);
    EngineOptions options;
    options.subtitleLimits = SubtitleLimits{};
    options.subtitleLimits->segmentDumpBytes = whole.size() / 2;
    ScanFolder out([](Engine& engine) { engine.setScanSubsDVB(1); }, options);
    const std::string written = stream.scan(out);
    size_t fit = 0;
    while (dumpOf(elements, fit + 1).size() <= whole.size() / 2)
        ++fit;
    EXPECT_EQ(written, dumpOf(elements, fit));
    const std::string notDumped = std::to_string(elements.size() - fit) + " segments not dumped (output limit)";
    const auto subtitles = out.views().rows("SUBTITLES");
    ASSERT_EQ(subtitles.size(), 1u);
    EXPECT_NE(subtitles[0].back().find(notDumped), std::string::npos) << subtitles[0].back();
    std::vector<std::string> limitRows;
    for (const auto& row : out.views().rows("VIOLATIONS"))
        if (row.at(0) == "Subtitle.OutputLimit")
            limitRows.push_back(row.at(1));
    EXPECT_EQ(limitRows, (std::vector<std::string>{
                             "Program 1 (eng) DVB subtitles PID (0x0100) segments not dumped: the scan's subtitle "
                             "segment dump limit (" + std::to_string((whole.size() / 2) >> 10) + " KiB) was reached"}));
    bool bitmap = false;
    for (const auto& entry : std::filesystem::directory_iterator(ScannedStream::dumpFolder(out)))
        bitmap = bitmap || entry.path().extension() == ".bmp";
    EXPECT_TRUE(bitmap);
}

// ---- real captures ----

struct PinnedDump {
    const char* capture;
    const char* file;  // below the capture's demultiplexed folder
    size_t size;
    uint64_t hash;
};

// The dumps of the captures whose subtitles carry segments.
TEST(SubtitleDumpBytes, TheDumpsOfScannedCapturesKeepTheirBytes)
{
    const PinnedDump dumps[] = {
        {"test-095.1.ts", "SUBS/program8803/page0x3/fra/pid0x157/SubtitleSegments.xml", 10803, 0x77B6C8E4C12447BAull},
        {"test-206.1.ts", "SUBS/program4352/page0x1/eng/pid0x1f9/SubtitleSegments.xml", 39332, 0x135BB8D4125F00FFull},
    };
    for (const PinnedDump& pinned : dumps) {
        SCOPED_TRACE(pinned.capture);
        const std::string path = capturePath(pinned.capture);
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "no capture " << pinned.capture;
        ScanFolder out([](Engine& engine) { engine.setScanSubsDVB(1); });
        ASSERT_EQ(out.scan(path), 1);
        const std::string bytes = readFileText(out.streamFolder(pinned.capture) + "/" + pinned.file);
        EXPECT_EQ(bytes.size(), pinned.size);
        EXPECT_EQ(fnv1a(bytes), pinned.hash);
    }
}

}  // namespace dumpbytes
}  // namespace orv::test
