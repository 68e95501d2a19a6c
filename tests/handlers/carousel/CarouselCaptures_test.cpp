// End-to-end facts of the carousels in the real captures of ../shared/streams: one handler per
// carousel PID, made as the stream handler factory makes it, over the engine's real filter stack.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "CarouselCaptureRun.h"
#include "CarouselFuzzInput.h"
#include "reports/XmlOutline.h"
#include "support/FileHash.h"

namespace orv::test {
namespace {

#define SKIP_WITHOUT(name)                                                  \
    if (!std::filesystem::exists(capturePath(name)))                       \
    GTEST_SKIP() << "capture " << name << " not found in " << streamsDir()

std::vector<std::string> below(const std::vector<std::string>& files, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& f : files) {
        if (f.rfind(prefix, 0) == 0 && f.size() > prefix.size())
            out.push_back(f.substr(prefix.size()));
    }
    return out;
}

// Lines of the outline that are exactly line.
uint32_t countLines(const std::string& outline, const std::string& line)
{
    uint32_t n = 0;
    for (size_t at = outline.find("\n" + line + "\n"); at != std::string::npos;
         at = outline.find("\n" + line + "\n", at + 1))
        ++n;
    return n;
}

size_t countIf(const std::vector<std::string>& entries, bool folders)
{
    return size_t(std::count_if(entries.begin(), entries.end(),
                                [folders](const std::string& e) { return (e.back() == '/') == folders; }));
}

// Every file below the folder with a digest of its bytes.
std::map<std::string, uint64_t> digests(const std::string& folder)
{
    std::map<std::string, uint64_t> out;
    for (const std::string& entry : listTree(folder)) {
        if (entry.back() == '/')
            continue;
        out[entry] = fnv1a(readFile(folder + "/" + entry));
    }
    return out;
}

// What every carousel run must leave: its two documents well-formed, and nothing outside the
// carousel's module folder, its documents and its object tree below "SRG". (The files of the object
// tree are the broadcaster's bytes, whatever their names.)
void expectDocumentsAndFolders(const std::string& folder)
{
    EXPECT_EQ(strayOutput(folder), "");
    for (const char* document : {"UserNetworkMessages.xml", "StreamEvents.xml"}) {
        const std::string path = folder + "/carousel/" + document;
        EXPECT_TRUE(orv::testing::isWellFormedXml(path)) << path;
        EXPECT_NE(orv::testing::xmllintStatus(path), 1) << path;
    }
}

TEST(CarouselCaptures, Test203ObjectCarouselWithoutPsiGivesItsThreeModulesAndFiles)
{
    SKIP_WITHOUT("test-203.1.ts");
    TempFolder out;
    const CarouselScan scan = runCarousel("test-203.1.ts", 0x076A, 2, out.path());
    // 97 DSI, 97 DII and 299 DDB sections; one DSI and one DII version.
    EXPECT_EQ(scan.sections, 493u);
    EXPECT_EQ(scan.dsis, 1u);
    EXPECT_EQ(scan.diis, 1u);
    EXPECT_EQ(scan.blocks, 299u);
    // Three compressed modules of download 0xa, each its original_size once inflated.
    const std::string modules = out.path() + "/carousel/DataCarousel/downloadId.0xa/modules/";
    EXPECT_EQ(scan.moduleFiles, 3u);
    EXPECT_EQ(readFile(modules + "module1.ver125.bin").size(), 294u);
    EXPECT_EQ(readFile(modules + "module2.ver125.bin").size(), 756113u);
    EXPECT_EQ(readFile(modules + "module3.ver125.bin").size(), 31946u);

    EXPECT_EQ(below(scan.files, "carousel/ObjectCarousel/"),
              (std::vector<std::string>{"SRG/", "SRG/deja.ttf", "SRG/index.html", "SRG/rj45.gif"}));
    const std::string srg = out.path() + "/carousel/ObjectCarousel/SRG/";
    const Bytes font = readFile(srg + "deja.ttf");
    ASSERT_GE(font.size(), 12u);
    EXPECT_EQ(Bytes(font.begin(), font.begin() + 4), (Bytes{0x00, 0x01, 0x00, 0x00}));  // TrueType sfnt version
    const std::string page = readText(srg + "index.html");
    EXPECT_NE(page.find("<html"), std::string::npos);
    EXPECT_NE(page.find("</html>"), std::string::npos);
    const std::string gif = readText(srg + "rj45.gif");
    EXPECT_EQ(gif.substr(0, 6), "GIF89a");
    EXPECT_EQ(uint8_t(gif.back()), 0x3B);  // GIF trailer
    EXPECT_EQ(scan.objects, 4u);
    // Without a PMT no association tag resolves: each tap is reported where a message carries it.
    EXPECT_FALSE(scan.violations.empty());
    for (const std::string& row : scan.violations)
        EXPECT_EQ(row.rfind("Carousel.TapError|0|Program 1 carousel unresolved Tap ID(0), use=0x1", 0), 0u) << row;
    expectDocumentsAndFolders(out.path());
}

TEST(CarouselCaptures, OpenCasterCarouselCompletesItsFourModulesAndItsTree)
{
    SKIP_WITHOUT("opencaster-ocdir1.ts");
    TempFolder out;
    const CarouselScan scan = runCarousel("opencaster-ocdir1.ts", 0x07D3, 2, out.path());
    // The capture holds one cycle, which starts with blocks sent before the DII.
    EXPECT_EQ(scan.moduleFiles, 4u);
    for (const char* name : {"module1.ver5.bin", "module2.ver5.bin", "module3.ver5.bin", "module4.ver5.bin"})
        EXPECT_TRUE(std::filesystem::exists(out.path() + "/carousel/DataCarousel/downloadId.0x1/modules/" + name)) << name;
    const auto tree = below(scan.files, "carousel/ObjectCarousel/SRG/");
    EXPECT_EQ(countIf(tree, true), 7u);
    EXPECT_EQ(countIf(tree, false), 54u);
    // The 61 objects below the service gateway and the gateway's own folder.
    EXPECT_EQ(scan.objects, 62u);
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "tv/cineca/parser/sax/"), 1);
    expectDocumentsAndFolders(out.path());
}

TEST(CarouselCaptures, Test206Mheg5CarouselCompletesTheModulesTheCaptureHoldsWhole)
{
    SKIP_WITHOUT("test-206.1.ts");
    TempFolder out;
    const CarouselScan scan = runCarousel("test-206.1.ts", 0x1C21, 4, out.path());
    // 128 modules announced; 49 have all their blocks in the 5 s slice.
    EXPECT_EQ(scan.moduleFiles, 49u);
    EXPECT_EQ(below(scan.files, "carousel/DataCarousel/downloadId.0x1/modules/").size(), 49u);
    EXPECT_EQ(scan.refusedModules, 0u);
    // The program's PMT resolves every tap.
    EXPECT_TRUE(scan.violations.empty());
    const auto tree = below(scan.files, "carousel/ObjectCarousel/");
    const size_t scenes = size_t(std::count_if(tree.begin(), tree.end(), [](const std::string& e) {
        return e.size() > 4 && e.compare(e.size() - 4, 4, ".mhg") == 0;
    }));
    EXPECT_GT(scenes, 0u);
    for (const std::string& entry : scan.files) {
        EXPECT_TRUE(entry == "carousel/" || entry == "carousel/UserNetworkMessages.xml" ||
                    entry == "carousel/StreamEvents.xml" || entry.rfind("carousel/DataCarousel/", 0) == 0 ||
                    entry.rfind("carousel/ObjectCarousel/", 0) == 0 || entry.rfind("carousel/(asn1)/", 0) == 0)
            << entry;
    }
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "SRG/a"), 1);
    // Its two largest directories keep every file they bind (517 and 491, far past 255), and
    // nothing is lost.
    for (const auto& [folder, count] : {std::pair<std::string, size_t>{"SRG/d/r/sp/", 517}, {"SRG/d/r/ne/", 491}}) {
        const auto inside = below(tree, folder);
        EXPECT_EQ(size_t(std::count_if(inside.begin(), inside.end(),
                                       [](const std::string& e) { return e.find('/') == std::string::npos; })),
                  count)
            << folder;
    }
    EXPECT_EQ(scan.notExported, 0u);
    EXPECT_EQ(scan.refusedPaths, 0u);

    // With the application carousel option on, every exported MHEG-5 scene has its text tree at the
    // same place in the "(asn1)" tree beside the object carousel (a scene bound but never received
    // is an empty file and an empty tree).
    const auto texts = below(scan.files, "carousel/(asn1)/");
    size_t decoded = 0;
    for (const std::string& entry : tree) {
        if (entry.size() <= 4 || entry.compare(entry.size() - 4, 4, ".mhg") != 0)
            continue;
        const std::string text = entry + ".txt";
        EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 1) << text;
        if (readFile(out.path() + "/carousel/ObjectCarousel/" + entry).empty())
            continue;
        EXPECT_EQ(readText(out.path() + "/carousel/(asn1)/" + text).rfind("<InterchangedObject>\n", 0), 0u) << text;
        ++decoded;
    }
    EXPECT_GT(decoded, 0u);
    EXPECT_EQ(std::count_if(tree.begin(), tree.end(),
                            [](const std::string& e) { return e.find("(asn1)") != std::string::npos; }),
              0);

    // The messages document is well-formed and holds each DDB once: the slice repeats some blocks.
    const std::string messages = out.path() + "/carousel/UserNetworkMessages.xml";
    EXPECT_NE(orv::testing::xmllintStatus(messages), 1);
    const std::string outline = orv::testing::xmlOutline(messages);
    EXPECT_EQ(countLines(outline, "  DSI"), scan.dsis);
    EXPECT_EQ(countLines(outline, "  DII"), scan.diis);
    std::set<std::string> blocks;
    size_t ddbs = 0;
    for (size_t at = outline.find("\n  DDB\n"); at != std::string::npos; at = outline.find("\n  DDB\n", at + 1)) {
        const size_t end = outline.find("DataBytes", at);
        blocks.insert(outline.substr(outline.find("DownloadId", at), end - outline.find("DownloadId", at)));
        ++ddbs;
    }
    EXPECT_EQ(blocks.size(), ddbs);
    EXPECT_GT(ddbs, 100u);
    EXPECT_LT(ddbs, scan.blocks);
    expectDocumentsAndFolders(out.path());
}

TEST(CarouselCaptures, Test206GivesTheSameFilesOnEveryRunAndWithASlowWorker)
{
    SKIP_WITHOUT("test-206.1.ts");
    // Eight copies: the carousel's sections (about 8 MB) pass its filter's 5 MiB and its queue's
    // 1536 notifications, so a slow worker makes the input wait.
    constexpr int kCopies = 8;
    TempFolder first;
    TempFolder second;
    TempFolder slow;
    const CarouselScan a = runCarousel("test-206.1.ts", 0x1C21, 4, first.path(), {}, kCopies);
    const CarouselScan b = runCarousel("test-206.1.ts", 0x1C21, 4, second.path(), {}, kCopies);
    // Each section takes the worker 1 ms more: the input waits for it, nothing is lost.
    const CarouselScan c = runCarousel("test-206.1.ts", 0x1C21, 4, slow.path(), std::chrono::milliseconds(1), kCopies);
    EXPECT_EQ(a.sections, 248u * kCopies);
    EXPECT_EQ(a.moduleFiles, 49u);
    EXPECT_EQ(a.files, b.files);
    EXPECT_EQ(a.files, c.files);
    EXPECT_EQ(digests(first.path()), digests(second.path()));
    EXPECT_EQ(digests(first.path()), digests(slow.path()));
    for (const CarouselScan* s : {&b, &c}) {
        EXPECT_EQ(s->sections, a.sections);
        EXPECT_EQ(s->blocks, a.blocks);
        EXPECT_EQ(s->moduleFiles, a.moduleFiles);
        EXPECT_EQ(s->objects, a.objects);
    }
}

TEST(CarouselCaptures, Test108MhpCarouselThatNeverCompletesWritesNothingButCounts)
{
    SKIP_WITHOUT("test-108.ts");
    TempFolder out;
    const CarouselScan scan = runCarousel("test-108.ts", 0x0BB9, 2, out.path());
    EXPECT_GT(scan.sections, 0u);
    EXPECT_GT(scan.blocks, 0u);
    EXPECT_EQ(scan.dsis, 1u);
    EXPECT_EQ(scan.diis, 1u);
    EXPECT_EQ(scan.moduleFiles, 0u);
    EXPECT_EQ(scan.objects, 0u);
    EXPECT_FALSE(std::filesystem::exists(out.path() + "/carousel/ObjectCarousel"));
    EXPECT_FALSE(std::filesystem::exists(out.path() + "/carousel/DataCarousel"));
    expectDocumentsAndFolders(out.path());
}

// The HbbTV stream event captures: each of their stream descriptor sections carries one stream
// event descriptor (tag 0x1A) and a do-it-now table_id_extension (event 1 or 2). The monitor writes
// a section when its version differs from the previous section's on the PID: of versions 0, 0, 1, 2
// three, and of 0, 0, 1, 1, 2, 3, 4, 5, 6 (extensions 1 and 2 interleaved) seven.
TEST(CarouselCaptures, StreamEventCapturesGiveOneSectionElementPerNewVersion)
{
    struct Case {
        const char* capture;
        uint16_t pid;
        std::vector<int> versions;  // of the capture's stream descriptor sections, in stream order
        size_t sections;
    };
    const Case cases[] = {{"test-032.1.ts", 0x0194, {0, 0, 1, 2}, 3},
                          {"test-032.2.ts", 0x0FA2, {0, 0, 1, 1, 2, 3, 4, 5, 6}, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capture);
        ORV_SKIP_WITHOUT_CAPTURE(c.capture);
        // What the capture carries (a few 188-byte packets, too few for the capture reader's
        // stride search): one section per packet of the PID, each a do-it-now table 0x3D with one
        // stream event descriptor, events 1 and 2.
        const Bytes file = readFile(capturePath(c.capture));
        std::vector<int> versions;
        std::set<unsigned> extensions;
        for (size_t at = 0; at + 188 <= file.size(); at += 188) {
            const uint8_t* packet = file.data() + at;
            ASSERT_EQ(packet[0], 0x47);
            if (((packet[1] & 0x1F) << 8 | packet[2]) != c.pid)
                continue;
            ASSERT_EQ(packet[1] & 0x40, 0x40);  // each starts a section
            ASSERT_EQ(packet[3] & 0x30, 0x10);  // payload only
            const uint8_t* s = packet + 5 + packet[4];
            const size_t length = size_t(3 + ((s[1] & 0x0F) << 8 | s[2]));
            ASSERT_LE(s + length, packet + 188);
            EXPECT_EQ(s[0], 0x3D);
            extensions.insert(unsigned(s[3] << 8 | s[4]));
            versions.push_back((s[5] >> 1) & 0x1F);
            EXPECT_EQ(s[8], 0x1A);                // the one descriptor: a stream event
            EXPECT_EQ(size_t(10 + s[9]), length - 4);  // filling the section up to its CRC
        }
        EXPECT_EQ(versions, c.versions);
        EXPECT_TRUE(extensions.contains(1));
        for (unsigned extension : extensions)
            EXPECT_TRUE(extension == 1 || extension == 2) << extension;
        TempFolder out;
        const CarouselScan scan = runCarousel(c.capture, c.pid, 2, out.path());
        // Stream descriptor sections are not download messages.
        EXPECT_EQ(scan.sections, 0u);
        const std::string path = out.path() + "/carousel/StreamEvents.xml";
        EXPECT_NE(orv::testing::xmllintStatus(path), 1);
        const std::string outline = orv::testing::xmlOutline(path);
        const std::string section = "  Section\n"
                                    "    TableId: 0x3d\n"
                                    "    TableIdExtension: 0x%x\n"
                                    "    EventId: 0x%x\n"
                                    "    DoItNow: TRUE\n"
                                    "    descriptorLoop\n"
                                    "      Descriptor\n";
        std::string expected = "DSMCCDescriptorList\n";
        size_t found = 0;
        for (size_t at = outline.find("  Section\n"); at != std::string::npos; at = outline.find("  Section\n", at + 1)) {
            const size_t value = outline.find("TableIdExtension: 0x", at) + 20;
            const unsigned event = unsigned(std::strtoul(outline.c_str() + value, nullptr, 16));
            EXPECT_TRUE(event == 1 || event == 2) << event;
            char text[256];
            std::snprintf(text, sizeof text, section.c_str(), event, event);
            expected += text;
            ++found;
        }
        EXPECT_EQ(found, c.sections);
        EXPECT_EQ(outline, expected);
        expectDocumentsAndFolders(out.path());
    }
}

}  // namespace
}  // namespace orv::test
