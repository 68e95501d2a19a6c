// End-to-end facts of the carousels in the real captures of ../shared/streams: one handler per
// carousel PID, made as the stream handler factory makes it, over the engine's real filter stack.

#include <gtest/gtest.h>

#include <map>

#include "CarouselCaptureRun.h"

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
        uint64_t hash = 1469598103934665603ull;
        for (uint8_t b : readFile(folder + "/" + entry))
            hash = (hash ^ b) * 1099511628211ull;
        out[entry] = hash;
    }
    return out;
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
        EXPECT_TRUE(entry == "carousel/" || entry.rfind("carousel/DataCarousel/", 0) == 0 ||
                    entry.rfind("carousel/ObjectCarousel/", 0) == 0)
            << entry;
    }
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "SRG/a"), 1);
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
}

}  // namespace
}  // namespace orv::test
