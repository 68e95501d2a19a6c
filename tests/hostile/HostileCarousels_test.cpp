// Hostile carousels through the whole engine with every analysis switched on: each fixture of
// tests/data/hostile made by hostileCarouselStreams (tests/support/HostileCarouselStreams.h) is
// scanned, and the rows must say what the carousel gave and what it could not keep, the limits
// must hold, and no name of a carousel may overwrite other output. Not timed: the benchmarks
// measure what these scans cost.
// (KeptHostileStreams_test checks that the kept files are what the generator makes.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "SoundScan.h"
#include "app/WholeRoad.h"
#include "engine/core/common/OutputFile.h"
#include "KeptHostileStreams.h"
#include "engine/handlers/carousel/CarouselDocument.h"
#include "engine/model/violations/ViolationLog.h"
#include "support/HostileCarouselStreams.h"
#include "support/HostileStreams.h"
#include "support/OpenDescriptors.h"
#include "support/Sanitizers.h"
#include "support/Signal.h"
#include "support/TextCounts.h"

namespace orv::test::hostile {
namespace {


// What a scan of one fixture showed: the rows of a list and the violation rows of one rule.
struct Scan {
    std::vector<std::string> rows;
    std::vector<std::string> violations;
    FolderBytes files;
    std::vector<std::string> faults;
};

// doScan's result for the file, the scan watched so that one that never ends fails the test.
int watchedScan(WholeRoad& road, const std::string& path)
{
    Watchdog watchdog(std::chrono::seconds(120));
    watchdog.arm(path, "");
    const int result = road.scan(path);
    watchdog.disarm();
    return result;
}

Scan scanFixture(WholeRoad& road, const std::string& name, const std::string& list = "MHEG5",
                 const std::string& rule = "Carousel.NotExported")
{
    const int result = watchedScan(road, keptHostilePath(name));
    Scan scan;
    scan.faults = faultsOfScan(road, result);
    ListLines lists = road.lists();
    scan.rows = lists[list];
    for (const std::string& line : lists["VIOLATIONS"])
        if (line.rfind(rule + "|", 0) == 0)
            scan.violations.push_back(line);
    scan.files = road.outputs();
    return scan;
}

// The files below the carousel folder of carousel i, by their path below it.
std::map<std::string, std::string> carouselFiles(const FolderBytes& files, const std::string& fixture, int carousel = 1)
{
    const std::string folder = "demultiplexed/" + fixture + "/MHEG5/program1/carouselId." + std::to_string(carousel) + "/";
    std::map<std::string, std::string> out;
    for (const auto& [path, bytes] : files)
        if (path.rfind(folder, 0) == 0)
            out[path.substr(folder.size())] = bytes;
    return out;
}

const std::string kCarousel = "Program 1 MHEG-5 UK Carousel (0x0001)|0x0101|";

TEST(HostileCarousels, TheRowsSayWhatEachCarouselGaveAndWhatItCouldNotKeep)
{
    struct Case {
        const char* fixture;
        std::vector<std::string> rows;        // MHEG5
        std::vector<std::string> violations;  // Carousel.NotExported
    };
    std::vector<std::string> unfinished;
    for (int i = 1; i <= 8; ++i)
        unfinished.push_back("Program 1 MHEG-5 UK Carousel (0x000" + std::to_string(i) + ")|0x010" + std::to_string(i) +
                             "|0|0|82 data blocks, no complete modules| p1 i0 k0");
    const Case cases[] = {
        // Tried once over its 30 cycles: one module version not inflated, said in the row and once
        // in the violations.
        {"carousel-inflate-one-byte-off.ts",
         {kCarousel + "1|2|1 modules not inflated| p1 i0 k0"},
         {"Carousel.NotExported|Program 1 carousel on PID 0x0101: 1 modules not inflated| p1 i0 k0"}},
        // Nothing refused: what arrived takes little memory, whatever the modules announce.
        {"carousel-eight-unfinished-64mib-modules.ts", unfinished, {}},
        // Every file of the gateway, far past 255 children.
        {"carousel-gateway-10000-files.ts", {kCarousel + "11|10001|| p0 i0 k0"}, {}},
        {"carousel-part-beside-file.ts", {kCarousel + "2|3|| p0 i0 k0"}, {}},
        {"carousel-directory-named-asn1.ts", {kCarousel + "2|4|| p0 i0 k0"}, {}},
        // The gateway and 1,022 of its 1,100 files fill the module's 1,023 objects: the other 78
        // files are counted once each, though their binding and their message both name them.
        {"carousel-module-of-1101-objects.ts",
         {kCarousel + "1|1023|78 objects not exported| p1 i0 k0"},
         {"Carousel.NotExported|Program 1 carousel on PID 0x0101: 78 objects not exported| p1 i0 k0"}},
    };
    WholeRoad road;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const Scan scan = scanFixture(road, c.fixture);
        EXPECT_TRUE(scan.faults.empty()) << scan.faults.front();
        EXPECT_EQ(scan.rows, c.rows);
        EXPECT_EQ(scan.violations, c.violations);
        ListLines lists = road.lists();
        for (const std::string& line : lists["VIOLATIONS"])
            EXPECT_NE(line.rfind("Output.FileNotWritten|", 0), 0u) << line;
    }
}

TEST(HostileCarousels, EveryFileOfACarouselIsWrittenAndNoNameOfItReachesAnotherOutput)
{
    WholeRoad road;
    {
        SCOPED_TRACE("gateway");
        const Scan scan = scanFixture(road, "carousel-gateway-10000-files.ts");
        const auto files = carouselFiles(scan.files, "carousel-gateway-10000-files.ts");
        size_t written = 0;
        for (uint32_t i = 0; i < 10000; i += 1) {
            char name[32];
            std::snprintf(name, sizeof name, "ObjectCarousel/SRG/f%05u.bin", unsigned(i));
            auto file = files.find(name);
            written += file != files.end() && file->second == std::string(1, char(uint8_t(i)));
        }
        EXPECT_EQ(written, 10000u);
    }
    {
        // The carousel's own folder "(asn1)" keeps its file; the text tree of "a.mhg" is in the
        // "(asn1)" tree beside the object carousel.
        SCOPED_TRACE("asn1");
        const Scan scan = scanFixture(road, "carousel-directory-named-asn1.ts");
        const auto files = carouselFiles(scan.files, "carousel-directory-named-asn1.ts");
        EXPECT_EQ(files.at("ObjectCarousel/SRG/(asn1)/a.mhg.txt"), "the carousel's own a.mhg.txt\n");
        EXPECT_EQ(files.at("(asn1)/SRG/a.mhg.txt").rfind("<InterchangedObject>\n", 0), 0u);
        EXPECT_EQ(files.count("(asn1)/SRG/(asn1)/a.mhg.txt.txt"), 0u);
    }
    {
        SCOPED_TRACE("part");
        const Scan scan = scanFixture(road, "carousel-part-beside-file.ts");
        const auto files = carouselFiles(scan.files, "carousel-part-beside-file.ts");
        EXPECT_EQ(files.at("ObjectCarousel/SRG/a.part"), "the carousel's a.part\n");
        EXPECT_EQ(files.at("ObjectCarousel/SRG/a"), "the carousel's a\n");
    }
}

TEST(HostileCarousels, EightCarouselsShareOneMemoryBudgetAndTheSameModulesAreRefusedOnEveryRun)
{
    // What arrived of the eight carousels takes well under 1 MiB of the scan's budget; with a
    // budget of 24 KiB the first carousels in the stream hold it, and the modules of the later
    // ones are refused, each said in its row and in one violation row per carousel, the same on
    // every run whatever the carousels' threads do.
    constexpr uint64_t kSmallBudget = 24u << 10;
    const std::string fixture = "carousel-eight-unfinished-64mib-modules.ts";
    auto full = std::make_shared<CarouselScanShare>();
    {
        WholeRoad road({}, {}, full);
        const Scan scan = scanFixture(road, fixture);
        EXPECT_TRUE(scan.violations.empty());
    }
    EXPECT_LT(full->memory.peak(), uint64_t(1) << 20);
    EXPECT_EQ(full->memory.used(), 0u);

    std::vector<Scan> runs;
    for (int run = 0; run < 2; ++run) {
        auto small = std::make_shared<CarouselScanShare>(kSmallBudget);
        {
            WholeRoad road({}, {}, small);
            runs.push_back(scanFixture(road, fixture));
        }
        EXPECT_LE(small->memory.peak(), kSmallBudget);
        EXPECT_EQ(small->memory.used(), 0u);
    }
    const Scan& scan = runs.front();
    EXPECT_TRUE(scan.faults.empty());
    ASSERT_EQ(scan.rows.size(), 8u);
    EXPECT_NE(scan.rows.front().find("|82 data blocks, no complete modules|"), std::string::npos);
    size_t refused = 0;
    for (const std::string& row : scan.rows) {
        const bool isRefused = row.find("modules refused| p1") != std::string::npos;
        EXPECT_TRUE(isRefused || row.find("|82 data blocks, no complete modules| p1") != std::string::npos) << row;
        refused += isRefused;
    }
    EXPECT_GT(refused, 0u);
    EXPECT_EQ(scan.violations.size(), refused);
    for (const std::string& violation : scan.violations)
        EXPECT_NE(violation.find(" modules refused| p1"), std::string::npos) << violation;
    EXPECT_EQ(runs[1].rows, scan.rows);
    EXPECT_EQ(runs[1].violations, scan.violations);
}

// What a scan wrote below the output folder: each file's size by its path (the files are not read:
// module files of up to 64 MiB), and what is wrong with it (a temporary left behind, XML that is not
// well-formed, a scan that did not end as it should).
struct Written {
    std::map<std::string, uint64_t> sizes;
    std::vector<std::string> faults;
};

Written writtenBy(WholeRoad& road, int result)
{
    Written w;
    if (result != 1)
        w.faults.push_back("the scan returned " + std::to_string(result));
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(road.folder())) {
        if (!entry.is_regular_file())
            continue;
        const std::string path = fs::relative(entry.path(), road.folder()).string();
        w.sizes[path] = entry.file_size();
        if (isTemporaryFileName(entry.path().filename().string()))
            w.faults.push_back(path + " is a temporary left behind");
        if (entry.path().extension() == ".xml") {
            std::ifstream in(entry.path(), std::ios::binary);
            if (!isWellFormedXml(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())))
                w.faults.push_back(path + " is not well-formed XML");
        }
    }
    return w;
}

// The scan's carousels share an output budget: a file it has no room for is not written (never a
// part of it), each carousel counts what it did not write in its row and says so in one violation
// row, in stream order whichever program's carousel it is, and the same files are refused on every
// scan, the budget starting afresh with each. The two streams that fill the engine's budget of
// 1 GiB with modules of up to 64 MiB are scanned here at a thousandth of their size, modules of up
// to 64 KiB, under budgets of kilobytes: the same files are written and refused, in seconds.
TEST(HostileCarousels, TheScansCarouselFilesStayWithinTheirOutputBudgetAndEachCarouselSaysWhatItDidNotWrite)
{
    constexpr uint64_t kKiB = uint64_t(1) << 10;
    TempFolder streams;
    const std::string sixteen = "carousel-16-programs-two-64kib-modules.ts";
    const std::string growing = "carousel-module-growing-16kib-per-version.ts";
    for (const auto& [name, bytes] : {std::pair(sixteen, sixteenProgramsTwoModules(64 << 10)),
                                      std::pair(growing, moduleGrowingPerVersion(16 << 10))})
        std::ofstream(streams.path() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const auto row = [](int program, const std::string& counts) {
        char name[64];
        std::snprintf(name, sizeof name, "Program %d MHEG-5 UK Carousel (0x0001)|0x0101|", program);
        return name + counts;
    };
    const auto violation = [](int program, int files) {
        return "Carousel.NotExported|Program " + std::to_string(program) + " carousel on PID 0x0101: " +
               std::to_string(files) + " files not written (output limit)| p1 i0 k0";
    };
    struct Case {
        std::string fixture;  // in streams
        OutputLimits limits;
        int scans;                                    // one after the other by the same engine
        std::map<std::string, uint64_t> moduleFiles;  // below demultiplexed/<fixture>/MHEG5/
        std::vector<std::string> rows;                // MHEG5
        std::vector<std::string> violations;          // Carousel.NotExported
    };
    // The modules hold no BIOP message.
    const std::string noObjects = "No Objects Found";
    std::vector<Case> cases;
    {
        // The first two of the 32 module files fill 150 KiB: program 1's and program 2's module 1.
        Case c{sixteen, {150 * kKiB, 1000}, 1, {}, {}, {}};
        for (int program = 1; program <= 2; ++program)
            c.moduleFiles["program" + std::to_string(program) +
                          "/carouselId.1/DataCarousel/downloadId.0x1/modules/module1.ver1.bin"] = 64 * kKiB;
        for (int program = 1; program <= 16; ++program) {
            const int notWritten = program <= 2 ? 1 : 2;
            c.rows.push_back(row(program, "2|0|" + noObjects + "," + std::to_string(notWritten) +
                                              " files not written (output limit)| p1 i0 k0"));
            c.violations.push_back(violation(program, notWritten));
        }
        cases.push_back(c);
    }
    {
        // Versions 1 to 3 (16, 32 and 48 KiB) fit 100 KiB; version 4 (64 KiB) does not, in each scan.
        Case c{growing, {100 * kKiB, 1000}, 2, {}, {}, {}};
        for (int version = 1; version <= 3; ++version)
            c.moduleFiles["program1/carouselId.1/DataCarousel/downloadId.0x1/modules/module1.ver" +
                          std::to_string(version) + ".bin"] = uint64_t(version) * 16 * kKiB;
        c.rows = {row(1, "4|0|" + noObjects + ",1 files not written (output limit)| p1 i0 k0")};
        c.violations = {violation(1, 1)};
        cases.push_back(c);
    }
    // Every version fits a budget of exactly their bytes and files.
    cases.push_back(
        {growing, {160 * kKiB, 4}, 1, {}, {row(1, "4|0|" + noObjects + "| p1 i0 k0")}, {}});
    for (int version = 1; version <= 4; ++version)
        cases.back().moduleFiles["program1/carouselId.1/DataCarousel/downloadId.0x1/modules/module1.ver" +
                                 std::to_string(version) + ".bin"] = uint64_t(version) * 16 * kKiB;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture + " within " + std::to_string(c.limits.bytes / kKiB) + " KiB");
        auto share = std::make_shared<CarouselScanShare>(CarouselMemoryBudget::kScanBytes, c.limits);
        WholeRoad road({}, {}, share);
        for (int scan = 0; scan < c.scans; ++scan) {
            SCOPED_TRACE(scan);
            const Written w = writtenBy(road, watchedScan(road, streams.path() + "/" + c.fixture));
            EXPECT_TRUE(w.faults.empty()) << ::testing::PrintToString(w.faults);
            const std::string folder = "demultiplexed/" + c.fixture + "/MHEG5/";
            std::map<std::string, uint64_t> moduleFiles;
            uint64_t moduleBytes = 0;
            for (const auto& [path, size] : w.sizes) {
                if (path.rfind(folder, 0) == 0 && path.find("/DataCarousel/") != std::string::npos) {
                    moduleFiles[path.substr(folder.size())] = size;
                    moduleBytes += size;
                }
            }
            EXPECT_EQ(moduleFiles, c.moduleFiles);
            EXPECT_LE(moduleBytes, c.limits.bytes);
            EXPECT_EQ(share->output.bytes(), moduleBytes);
            EXPECT_EQ(share->output.files(), moduleFiles.size());
            ListLines lists = road.lists();
            EXPECT_EQ(lists["MHEG5"], c.rows);
            std::vector<std::string> violations;
            for (const std::string& line : lists["VIOLATIONS"])
                if (line.rfind("Carousel.NotExported|", 0) == 0)
                    violations.push_back(line);
            EXPECT_EQ(violations, c.violations);
        }
    }
}

// A scan aborted while its carousels inflate and write modules of several chunks (16 programs
// listing one carousel of two modules of 4 MiB) ends with every module file whole or absent: the
// module in progress when the abort came is cut short between two chunks, its file removed, never
// left under its name or as a temporary.
TEST(HostileCarousels, AnAbortDuringModuleWritesLeavesEachFileWholeOrAbsent)
{
    constexpr uint64_t kMiB = uint64_t(1) << 20;
    constexpr uint32_t kModule = 4 << 20;
    TempFolder streams;
    const std::string path = streams.path() + "/carousel-16-programs-two-4mib-modules.ts";
    const std::vector<uint8_t> bytes = sixteenProgramsTwoModules(kModule);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    auto share = std::make_shared<CarouselScanShare>(CarouselMemoryBudget::kScanBytes, OutputLimits{12 * kMiB, 1000});
    WholeRoad road({}, {}, share);
    // The abort comes once the first module file was taken from the output budget: its write has
    // begun, or has just ended.
    std::thread aborter([&] {
        if (eventually([&] { return share->output.bytes() > 0; }))
            road.engine().abort();
    });
    const int result = watchedScan(road, path);
    aborter.join();
    const Written w = writtenBy(road, result);
    EXPECT_TRUE(w.faults.empty()) << ::testing::PrintToString(w.faults);
    size_t modules = 0;
    for (const auto& [file, size] : w.sizes) {
        if (file.find("/DataCarousel/") == std::string::npos)
            continue;
        ++modules;
        EXPECT_EQ(size, kModule) << file;
    }
    EXPECT_LT(modules, 3u);
}

// ---- Carousels that send a new DII every cycle ----

// What one scan of a flood stream showed.
struct Flood {
    std::vector<std::string> tapRows;     // "Carousel.TapError" rows
    std::vector<std::string> lossRows;    // "Carousel.NotExported" rows
    std::vector<std::string> carousel;    // MHEG5
    std::string messages;                 // UserNetworkMessages.xml
    int64_t violations = 0;               // the scan's count
    int64_t findingsListed = 0;           // what the error rows of VIOLATIONS account for
    uint64_t documentBytes = 0;           // the documents' budget taken
    uint64_t memoryPeak = 0;              // the carousels' memory budget
    std::vector<std::string> faults;
};

// Scans a flood stream with its carousel's documents limited to documentBytes.
Flood scanFlood(const std::string& path, uint64_t documentBytes)
{
    auto share = std::make_shared<CarouselScanShare>(CarouselMemoryBudget::kScanBytes, CarouselScanShare::kOutputLimits,
                                                     documentBytes);
    WholeRoad road({}, {}, share);
    const int result = watchedScan(road, path);
    Flood flood;
    flood.faults = faultsOfScan(road, result);
    ListLines lists = road.lists();
    for (const std::string& line : lists["VIOLATIONS"]) {
        if (line.rfind("Carousel.TapError|", 0) == 0)
            flood.tapRows.push_back(line);
        if (line.rfind("Carousel.NotExported|", 0) == 0)
            flood.lossRows.push_back(line);
        // An error row is one finding, or as many as it says it stands for.
        if (line.find("| p1 ") == std::string::npos)
            continue;
        const size_t more = line.find("|and ");
        flood.findingsListed += more == std::string::npos ? 1 : std::stoll(line.substr(more + 5));
    }
    flood.carousel = lists["MHEG5"];
    const std::string name = std::filesystem::path(path).filename().string();
    flood.messages = road.outputs()["demultiplexed/" + name + "/MHEG5/program1/carouselId.1/UserNetworkMessages.xml"];
    flood.violations = road.engine().scanProgress()->state().violations;
    flood.documentBytes = share->documents.bytes();
    flood.memoryPeak = share->memory.peak();
    return flood;
}

// A carousel whose every DII is a new version naming 510 taps to association tags that no PMT
// lists: a long stream of it holds the same rows and the same memory as a short one, each tap
// still counted in the scan and accounted for by the rows. Its messages fill the carousel
// documents' budget, past which the document ends whole: the same document for the longer stream.
TEST(HostileCarousels, ACarouselFloodingTapsAndMessagesHoldsTheSameRowsAndDocumentsWhateverItsLength)
{
    constexpr uint64_t kDocumentBytes = uint64_t(1) << 20;
    constexpr int64_t kTapsPerDii = 510;
    TempFolder input;
    const std::string longer = input.path() + "/carousel-tap-flood-x10.ts";
    const std::vector<uint8_t> bytes = carouselMessageFlood(10 * kTapFloodDiis, false);
    std::ofstream(longer, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    std::vector<Flood> floods;
    for (const std::string& path : {keptHostilePath("carousel-tap-flood.ts"), longer}) {
        SCOPED_TRACE(path);
        floods.push_back(scanFlood(path, kDocumentBytes));
        const Flood& flood = floods.back();
        EXPECT_TRUE(flood.faults.empty()) << ::testing::PrintToString(flood.faults);
        const int64_t diis = floods.size() == 1 ? kTapFloodDiis : 10 * kTapFloodDiis;
        // The first rows of the rule, then one that counts the rest.
        ASSERT_EQ(flood.tapRows.size(), ViolationLog::kRowsPerRule + 1);
        EXPECT_EQ(flood.tapRows.front(), "Carousel.TapError|Program 1 carousel unresolved Tap ID(0), use=0x17, "
                                         "tag(2560)| p1 i0 k0");
        EXPECT_EQ(flood.tapRows.back(), "Carousel.TapError|and " +
                                            std::to_string(diis * kTapsPerDii - int64_t(ViolationLog::kRowsPerRule)) +
                                            " more of this rule, not listed| p1 i0 k0");
        // Every finding counts in the scan, and the rows account for each of them.
        EXPECT_EQ(flood.violations, flood.findingsListed);
        EXPECT_GE(flood.violations, diis * kTapsPerDii);
        // Within the documents' budget, and well-formed.
        EXPECT_LE(flood.documentBytes, kDocumentBytes);
        EXPECT_LE(flood.messages.size(), kDocumentBytes);
        EXPECT_TRUE(isWellFormedXml(flood.messages));
        const int64_t written = int64_t(countOf(flood.messages, "<DII>"));
        EXPECT_GT(written, 0);
        const std::string lost = std::to_string(diis - written) + " messages not written (document limit)";
        EXPECT_EQ(flood.lossRows, std::vector<std::string>{"Carousel.NotExported|Program 1 carousel on PID 0x0101: " +
                                                           lost + "| p1 i0 k0"});
        ASSERT_EQ(flood.carousel.size(), 1u);
        EXPECT_NE(flood.carousel.front().find(lost), std::string::npos) << flood.carousel.front();
    }
    // Ten times the stream: the same document, the same memory.
    EXPECT_EQ(floods[1].messages, floods[0].messages);
    EXPECT_EQ(floods[1].memoryPeak, floods[0].memoryPeak);
}

// The same flood with every tap leading to the carousel's own PID: no row but the one that says
// how many messages the documents had no room for, in a document that ends whole within its
// budget, the same on every scan.
TEST(HostileCarousels, ACarouselFloodingMessagesEndsItsDocumentWithinItsBudgetInOneCountedRow)
{
    constexpr uint64_t kDocumentBytes = uint64_t(1) << 20;
    std::vector<Flood> runs;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        runs.push_back(scanFlood(keptHostilePath("carousel-message-flood.ts"), kDocumentBytes));
        const Flood& flood = runs.back();
        EXPECT_TRUE(flood.faults.empty()) << ::testing::PrintToString(flood.faults);
        EXPECT_TRUE(flood.tapRows.empty());
        EXPECT_LE(flood.documentBytes, kDocumentBytes);
        EXPECT_TRUE(isWellFormedXml(flood.messages));
        const int64_t written = int64_t(countOf(flood.messages, "<DII>"));
        EXPECT_GT(written, 0);
        EXPECT_LT(written, int64_t(kTapFloodDiis));
        EXPECT_EQ(flood.lossRows, std::vector<std::string>{"Carousel.NotExported|Program 1 carousel on PID 0x0101: " +
                                                           std::to_string(kTapFloodDiis - written) +
                                                           " messages not written (document limit)| p1 i0 k0"});
        EXPECT_EQ(flood.violations, flood.findingsListed);
    }
    EXPECT_EQ(runs[1].messages, runs[0].messages);
}

// ---- Many programs on carousels: places on a PID, filter ids and descriptors ----

// The MHEG-5 row of program p's carousel on pid: served (its gateway and its one file), or refused
// with the reason given.
std::string programRow(uint16_t program, uint16_t pid, const std::string& refused = {})
{
    char head[96];
    std::snprintf(head, sizeof head, "Program %u MHEG-5 UK Carousel (0x0001)|0x%04X|", unsigned(program),
                  unsigned(pid));
    return head + (refused.empty() ? std::string("2|2|| p0 i0 k0") : "0|0|" + refused + "| p1 i0 k0");
}

struct ManyPrograms {
    const char* fixture;
    uint16_t programs;
    uint16_t (*pidOf)(uint16_t program);
    std::map<uint16_t, std::string> refused;  // program -> why, as its row says
    // The warnings of the refusals: one per PID and reason, counting its requests and naming them.
    std::vector<std::string> warnings;
};

uint16_t sharedPid(uint16_t) { return 0x0101; }
uint16_t ownPid(uint16_t program) { return uint16_t(0x1000 + program); }

std::map<uint16_t, std::string> refusedFrom(uint16_t first, uint16_t last, const std::string& why)
{
    std::map<uint16_t, std::string> refused;
    for (uint16_t program = first; program <= last; ++program)
        refused[program] = why;
    return refused;
}

const ManyPrograms kTwoHundredFiftyOwnPids{
    "carousel-250-programs-own-pids.ts",
    250,
    ownPid,
    // 250 carousels and the six fixed SI PIDs need one filter id more than there are (the PMTs
    // take none): the last carousel finds every id taken.
    {{250, "all 255 section filters in use, none for PID 0x10FA"}},
    {"Carousel PID 0x10FA not served for program 250: all 255 section filters in use, none for PID 0x10FA"}};

// Checks the rows, the refusal violations and the carousel files of a scan of one of them.
void expectEveryCarouselServedOrRefusedInWords(const Scan& scan, const ManyPrograms& c)
{
    std::vector<std::string> rows;
    for (uint16_t program = 1; program <= c.programs; ++program) {
        const auto refused = c.refused.find(program);
        rows.push_back(programRow(program, c.pidOf(program), refused != c.refused.end() ? refused->second : ""));
    }
    std::vector<std::string> violations;
    for (const std::string& warning : c.warnings)
        violations.push_back("Carousel.FilterRefused|" + warning + "| p0 i0 k0");
    EXPECT_EQ(scan.rows, rows);
    EXPECT_EQ(scan.violations, violations);
    size_t written = 0;
    for (const auto& [path, bytes] : scan.files)
        written += path.ends_with("/carouselId.1/ObjectCarousel/SRG/hello.txt") && bytes == "hello\n";
    EXPECT_EQ(written, size_t(c.programs) - c.refused.size());
}

TEST(HostileCarousels, EveryCarouselOfManyProgramsIsServedOrSaysWhyNot)
{
    const ManyPrograms cases[] = {
        // Forty programs list one carousel PID: sixteen take it.
        {"carousel-40-programs-one-pid.ts", 40, sharedPid, refusedFrom(17, 40, "more than 16 carousels on PID 0x0101"),
         {"Carousel PID 0x0101 not served for 24 requests, of programs 17, 18, 19 and 21 more: more than 16 "
          "carousels on PID 0x0101"}},
        // Never more than sixteen list it at once, 24 in turn: a program that drops it gives its
        // place to the next.
        {"carousel-24-programs-listing-churn.ts", 24, sharedPid, {}, {}},
        // The PMTs of 250 programs leave every filter id but the fixed SI PIDs' to the carousels.
        kTwoHundredFiftyOwnPids,
    };
    WholeRoad road;
    for (const ManyPrograms& c : cases) {
        SCOPED_TRACE(c.fixture);
        const Scan scan = scanFixture(road, c.fixture, "MHEG5", "Carousel.FilterRefused");
        EXPECT_TRUE(scan.faults.empty()) << scan.faults.front();
        expectEveryCarouselServedOrRefusedInWords(scan, c);
    }
}

TEST(HostileCarousels, TwoHundredFiftyCarouselsHoldFewDescriptorsAndScanUnderALimitOf256)
{
    // Each carousel writes two documents while it runs; only a few of them are open at once, so
    // the scan ends as it does without a limit, no file lost.
    WholeRoad road;
    CarouselDocument::openFiles().resetPeak();
    Scan scan;
    {
        DescriptorLimit limit(256);
        scan = scanFixture(road, kTwoHundredFiftyOwnPids.fixture, "MHEG5", "Carousel.FilterRefused");
    }
    EXPECT_TRUE(scan.faults.empty()) << scan.faults.front();
    expectEveryCarouselServedOrRefusedInWords(scan, kTwoHundredFiftyOwnPids);
    EXPECT_LE(CarouselDocument::openFiles().peakOpen(), CarouselDocument::kOpenLimit);
    EXPECT_EQ(CarouselDocument::openFiles().openCount(), 0u);
    ListLines lists = road.lists();
    for (const std::string& line : lists["VIOLATIONS"])
        EXPECT_NE(line.rfind("Output.FileNotWritten|", 0), 0u) << line;
}

TEST(HostileCarousels, RunningOutOfDescriptorsLosesFilesInWordsAndTheScanEnds)
{
    // The sanitizers' own check of a virtual call needs a descriptor, and reports a sound call as
    // undefined once none is left.
    if (kSanitized)
        GTEST_SKIP() << "not under the sanitizers";
    WholeRoad road;
    Scan scan;
    {
        DescriptorLimit limit(openDescriptors() + 12);
        scan = scanFixture(road, kTwoHundredFiftyOwnPids.fixture, "MHEG5", "Carousel.FilterRefused");
    }
    EXPECT_TRUE(scan.faults.empty()) << scan.faults.front();
    size_t lost = 0;
    ListLines lists = road.lists();
    for (const std::string& line : lists["VIOLATIONS"])
        lost += line.rfind("Output.FileNotWritten|", 0) == 0 &&
                line.find("(Too many open files)|") != std::string::npos;
    EXPECT_GT(lost, 0u);
    ASSERT_EQ(scan.rows.size(), 250u);
    for (const std::string& row : scan.rows)
        EXPECT_EQ(row.find("No Sections found"), std::string::npos) << row;
}

}  // namespace
}  // namespace orv::test::hostile
