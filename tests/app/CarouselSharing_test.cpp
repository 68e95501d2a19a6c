// Programs that list one carousel PID, scanned through the whole engine with every analysis on:
// the carousels of the PID read it through one section filter, and each still writes its own
// program's folder and rows, exactly what it writes when it is alone on the PID, from the packet
// after its PMT to the packet after the PMT that ends it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "WholeRoad.h"
#include "handlers/carousel/CarouselBuilders.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

constexpr uint16_t kSharedCarouselPid = 0x0101;
constexpr uint8_t kSharedCarouselTag = 0x10;
constexpr char kSharedStreamName[] = "shared.ts";

uint16_t pmtPidOf(uint16_t program) { return uint16_t(0x0200 + program); }

// An MHEG-5 object carousel (carousel_id 1) named by its component tag.
Bytes mheg5Carousel()
{
    return concat({descriptor(0x66, Bytes{0x01, 0x06}), descriptor(0x13, Bytes{0x00, 0x00, 0x00, 0x01, 0x00}),
                   descriptor(0x52, Bytes{kSharedCarouselTag})});
}

// The same carousel announced as a TV-Anytime metadata carousel too (a metadata descriptor with its
// DSM-CC flag set): the program's handler is a metadata carousel, which the plain MHEG-5 listing
// ends while the object carousels of the other programs go on.
Bytes metadataCarousel()
{
    return concat({mheg5Carousel(), descriptor(0x26, Bytes{0x01, 0x01, 0x01, 0x00, 0x1F, 0x00})});
}

// The PMT of a program that lists the shared PID with the given descriptors.
Bytes listing(uint16_t program, const Bytes& descriptors, uint8_t version = 0)
{
    SectionHeader header;
    header.version = version;
    return pmt(program, 0x1FFF, {}, {{0x0B, kSharedCarouselPid, descriptors}}, header);
}

Bytes patOf(uint16_t programs)
{
    std::vector<PatEntry> entries;
    for (uint16_t program = 1; program <= programs; ++program)
        entries.push_back({program, pmtPidOf(program)});
    return pat(1, entries);
}

// The PAT of programs 1 to `programs` and their PMTs, each listing the carousel.
TsBuilder programsListingTheCarousel(uint16_t programs)
{
    TsBuilder ts;
    ts.section(0x0000, patOf(programs));
    for (uint16_t program = 1; program <= programs; ++program)
        ts.section(pmtPidOf(program), listing(program, mheg5Carousel()));
    return ts;
}

// One cycle of a version of the shared carousel: DSI, DII, and one block each of the gateway
// (module 1) and of its two files (module 2), whose texts name the version.
std::vector<Bytes> carouselCycle(uint8_t version)
{
    const auto file = [](const std::string& name, uint32_t key) {
        return binding(nameId(name), kindBytes("fil"), ior(kindBytes("fil"), 2, key32(key), kSharedCarouselTag));
    };
    const Bytes gateway =
        biopMessage(key32(1), kindBytes("srg"), {}, directoryBody({file("hello.txt", 2), file("world.txt", 3)}));
    const Bytes files =
        concatAll({biopMessage(key32(2), kindBytes("fil"), {}, fileBody(ascii("hello " + std::to_string(version)))),
                   biopMessage(key32(3), kindBytes("fil"), {}, fileBody(ascii("world " + std::to_string(version))))});
    const Bytes gatewayInfo = serviceGatewayInfo(ior(kindBytes("srg"), 1, key32(1), kSharedCarouselTag));
    return {dsmccSection(dsi(transactionId(version, 0), gatewayInfo)),
            dsmccSection(dii(transactionId(version, 1), 1, 4066,
                             {{1, uint32_t(gateway.size()), version, biopModuleInfo({})},
                              {2, uint32_t(files.size()), version, biopModuleInfo({})}})),
            dsmccSection(ddb(1, 1, version, 0, gateway), 0x3C, 1, version),
            dsmccSection(ddb(1, 2, version, 0, files), 0x3C, 2, version)};
}

// What one scan of a generated stream showed, and the filters its carousels opened.
struct SharedScan {
    ListLines lists;
    FolderBytes files;
    uint64_t filtersMade = 0;
    size_t filtersOpen = 0;
};

SharedScan scanStream(const TsBuilder& ts)
{
    TempFolder input;
    const std::string path = input.path() + "/" + kSharedStreamName;
    ts.writeFile(path);
    auto share = std::make_shared<CarouselScanShare>();
    SharedScan scan;
    {
        WholeRoad road({}, {}, share);
        EXPECT_EQ(road.scan(path), 1);
        scan.lists = road.lists();
        scan.files = road.outputs();
    }
    scan.filtersMade = share->dispatch->filtersMade();
    scan.filtersOpen = share->dispatch->openFilterCount();
    return scan;
}

// The descriptions of the scan's "Carousel.FilterRefused" violations, in order.
std::vector<std::string> refusals(const SharedScan& scan)
{
    std::vector<std::string> out;
    const std::string rule = "Carousel.FilterRefused|";
    for (const std::string& line : scan.lists.at("VIOLATIONS"))
        if (line.rfind(rule, 0) == 0)
            out.push_back(line.substr(rule.size(), line.find('|', rule.size()) - rule.size()));
    return out;
}

// The files of a program's carousel folder, by their path below it.
std::map<std::string, std::string> carouselFolder(const SharedScan& scan, const std::string& kind, uint16_t program)
{
    std::string folder = std::string("demultiplexed/") + kSharedStreamName + "/" + kind + "/program" +
                         std::to_string(program) + "/";
    folder += kind == "BRL" ? "pid0x101/" : "carouselId.1/";
    std::map<std::string, std::string> out;
    for (const auto& [path, bytes] : scan.files)
        if (path.rfind(folder, 0) == 0)
            out[path.substr(folder.size())] = bytes;
    return out;
}

std::vector<std::string> namesOf(const std::map<std::string, std::string>& files)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        names.push_back(name);
    return names;
}

TEST(CarouselSharing, EachProgramOnOneCarouselPidWritesWhatItWritesAloneThroughOneFilter)
{
    // Programs 1 and 2 list the carousel from the start; program 4 as a metadata carousel until
    // its PMT changes in the middle of the first version; program 3 only after the first version.
    const std::vector<Bytes> first = carouselCycle(1);
    const std::vector<Bytes> second = carouselCycle(2);
    TsBuilder shared;
    shared.section(0x0000, patOf(4));
    shared.section(pmtPidOf(1), listing(1, mheg5Carousel()));
    shared.section(pmtPidOf(2), listing(2, mheg5Carousel()));
    shared.section(pmtPidOf(4), listing(4, metadataCarousel()));
    shared.sections(kSharedCarouselPid, {first[0], first[1]});
    shared.section(pmtPidOf(4), listing(4, mheg5Carousel(), 1));
    TsBuilder cutAtTheChange = shared;
    shared.sections(kSharedCarouselPid, {first[2], first[3]});
    shared.section(pmtPidOf(3), listing(3, mheg5Carousel()));
    shared.sections(kSharedCarouselPid, second);
    const SharedScan scan = scanStream(shared);

    EXPECT_EQ(scan.filtersMade, 1u);
    EXPECT_EQ(scan.filtersOpen, 0u);
    ListLines lists = scan.lists;
    const std::string carousel = " MHEG-5 UK Carousel (0x0001)|0x0101|";
    EXPECT_EQ(lists["MHEG5"], (std::vector<std::string>{"Program 1" + carousel + "4|3|| p0 i0 k0",
                                                        "Program 2" + carousel + "4|3|| p0 i0 k0",
                                                        "Program 3" + carousel + "2|3|| p0 i0 k0"}));

    // Alone on the PID, program 1 writes the same files; program 2 writes what program 1 writes.
    TsBuilder alone;
    alone.section(0x0000, patOf(1));
    alone.section(pmtPidOf(1), listing(1, mheg5Carousel()));
    alone.sections(kSharedCarouselPid, first);
    alone.sections(kSharedCarouselPid, second);
    const SharedScan aloneScan = scanStream(alone);
    const auto programOne = carouselFolder(scan, "MHEG5", 1);
    EXPECT_EQ(namesOf(programOne),
              (std::vector<std::string>{"DataCarousel/downloadId.0x1/modules/module1.ver1.bin",
                                        "DataCarousel/downloadId.0x1/modules/module1.ver2.bin",
                                        "DataCarousel/downloadId.0x1/modules/module2.ver1.bin",
                                        "DataCarousel/downloadId.0x1/modules/module2.ver2.bin",
                                        "ObjectCarousel/SRG/hello.txt", "ObjectCarousel/SRG/world.txt",
                                        "StreamEvents.xml", "UserNetworkMessages.xml"}));
    EXPECT_EQ(programOne.at("ObjectCarousel/SRG/hello.txt"), "hello 2");
    EXPECT_TRUE(programOne == carouselFolder(aloneScan, "MHEG5", 1));
    EXPECT_TRUE(carouselFolder(scan, "MHEG5", 2) == programOne);

    // Program 3 takes the PID from the packet after its PMT: the second version only.
    TsBuilder secondOnly;
    secondOnly.section(0x0000, patOf(1));
    secondOnly.section(pmtPidOf(1), listing(1, mheg5Carousel()));
    secondOnly.sections(kSharedCarouselPid, second);
    const auto programThree = carouselFolder(scan, "MHEG5", 3);
    EXPECT_EQ(programThree.count("DataCarousel/downloadId.0x1/modules/module1.ver1.bin"), 0u);
    EXPECT_TRUE(programThree == carouselFolder(scanStream(secondOnly), "MHEG5", 1));

    // Program 4's metadata carousel ends at its PMT's change, as if the stream ended there, and
    // the other carousels of the PID go on reading it.
    const auto programFour = carouselFolder(scan, "BRL", 4);
    EXPECT_FALSE(programFour.empty());
    EXPECT_TRUE(programFour == carouselFolder(scanStream(cutAtTheChange), "BRL", 4));
    EXPECT_EQ(lists["METADATA"], (std::vector<std::string>{"Program 4 Metadata Service|0x0101|0|0|| p0 i0 k0"}));
}

// Many versions in a row: the dispatch thread takes the sections of the shared PID many at a time
// and sleeps until hundreds wait, and still hands every section to each carousel once, in order,
// the one that joins half way from the packet after its PMT on: each program writes the modules
// of every version it saw, exactly as it does alone on the PID.
TEST(CarouselSharing, EveryVersionOfALongRunReachesEachCarouselInOrder)
{
    constexpr uint8_t kVersions = 150;
    constexpr uint8_t kJoinAfter = 75;
    TsBuilder shared;
    shared.section(0x0000, patOf(3));
    shared.section(pmtPidOf(1), listing(1, mheg5Carousel()));
    shared.section(pmtPidOf(2), listing(2, mheg5Carousel()));
    TsBuilder alone;
    alone.section(0x0000, patOf(1));
    alone.section(pmtPidOf(1), listing(1, mheg5Carousel()));
    TsBuilder late;
    late.section(0x0000, patOf(1));
    late.section(pmtPidOf(1), listing(1, mheg5Carousel()));
    for (uint8_t version = 1; version <= kVersions; ++version) {
        const std::vector<Bytes> cycle = carouselCycle(version);
        shared.sections(kSharedCarouselPid, cycle);
        alone.sections(kSharedCarouselPid, cycle);
        if (version > kJoinAfter)
            late.sections(kSharedCarouselPid, cycle);
        if (version == kJoinAfter)
            shared.section(pmtPidOf(3), listing(3, mheg5Carousel()));
    }
    const SharedScan scan = scanStream(shared);
    EXPECT_EQ(scan.filtersMade, 1u);

    const auto programOne = carouselFolder(scan, "MHEG5", 1);
    for (uint8_t version = 1; version <= kVersions; ++version)
        EXPECT_EQ(programOne.count("DataCarousel/downloadId.0x1/modules/module2.ver" + std::to_string(version) + ".bin"),
                  1u)
            << int(version);
    EXPECT_EQ(programOne.at("ObjectCarousel/SRG/hello.txt"), "hello " + std::to_string(kVersions));
    EXPECT_TRUE(programOne == carouselFolder(scanStream(alone), "MHEG5", 1));
    EXPECT_TRUE(carouselFolder(scan, "MHEG5", 2) == programOne);
    const auto programThree = carouselFolder(scan, "MHEG5", 3);
    EXPECT_EQ(programThree.count("DataCarousel/downloadId.0x1/modules/module2.ver" + std::to_string(kJoinAfter) + ".bin"),
              0u);
    EXPECT_TRUE(programThree == carouselFolder(scanStream(late), "MHEG5", 1));
}

TEST(CarouselSharing, AtMostSixteenCarouselsTakeOnePidAndTheOthersSayWhy)
{
    // Eighteen programs list the carousel PID before its first section: the first sixteen PMTs'
    // carousels decode it, the last two get nothing and say why in their rows and in violations.
    constexpr uint16_t kPrograms = 18;
    TsBuilder ts = programsListingTheCarousel(kPrograms);
    ts.sections(kSharedCarouselPid, carouselCycle(1));
    const SharedScan scan = scanStream(ts);

    EXPECT_EQ(scan.filtersMade, 1u);
    std::vector<std::string> expected;
    for (uint16_t program = 1; program <= kPrograms; ++program)
        expected.push_back("Program " + std::to_string(program) + " MHEG-5 UK Carousel (0x0001)|0x0101|" +
                           (program <= 16 ? "2|3|| p0 i0 k0" : "0|0|more than 16 carousels on PID 0x0101| p1 i0 k0"));
    ListLines lists = scan.lists;
    EXPECT_EQ(lists["MHEG5"], expected);
    EXPECT_EQ(refusals(scan), (std::vector<std::string>{"Carousel PID 0x0101 not served for 2 requests, of programs "
                                                        "17 and 18: more than 16 carousels on PID 0x0101"}));
}

TEST(CarouselSharing, AProgramThatDropsTheCarouselGivesItsPlaceUpAndTakesOneAgainWhenItListsItAgain)
{
    // Seventeen programs list the carousel PID, the seventeenth finding no place. Each version of
    // the carousel follows a change: program 1 drops the carousel and program 17's next PMT lists it
    // (version 2), then program 2 drops it and program 1 lists it again (version 3).
    constexpr uint16_t kPrograms = 17;
    TsBuilder ts = programsListingTheCarousel(kPrograms);
    ts.sections(kSharedCarouselPid, carouselCycle(1));
    ts.section(pmtPidOf(1), pmt(1, 0x1FFF, {}, {}, SectionHeader{.version = 1}));
    ts.section(pmtPidOf(17), listing(17, mheg5Carousel(), 1));
    ts.sections(kSharedCarouselPid, carouselCycle(2));
    ts.section(pmtPidOf(2), pmt(2, 0x1FFF, {}, {}, SectionHeader{.version = 1}));
    ts.section(pmtPidOf(1), listing(1, mheg5Carousel(), 2));
    ts.sections(kSharedCarouselPid, carouselCycle(3));
    const SharedScan scan = scanStream(ts);

    EXPECT_EQ(scan.filtersMade, 1u);
    const auto versionsOf = [&](uint16_t program) {
        std::string versions;
        for (const auto& [name, bytes] : carouselFolder(scan, "MHEG5", program))
            if (name.rfind("DataCarousel/downloadId.0x1/modules/module2.ver", 0) == 0)
                versions += name.substr(name.find(".ver") + 4, 1);
        return versions;
    };
    EXPECT_EQ(versionsOf(1), "13");   // not while its PMT left the carousel out
    EXPECT_EQ(versionsOf(2), "12");   // until its PMT left the carousel out
    EXPECT_EQ(versionsOf(3), "123");
    EXPECT_EQ(versionsOf(17), "23");  // from the PMT that found a place free
    EXPECT_EQ(carouselFolder(scan, "MHEG5", 1).at("ObjectCarousel/SRG/hello.txt"), "hello 3");
    ListLines lists = scan.lists;
    ASSERT_EQ(lists["MHEG5"].size(), size_t(kPrograms));
    EXPECT_EQ(lists["MHEG5"][16],
              "Program 17 MHEG-5 UK Carousel (0x0001)|0x0101|4|3|more than 16 carousels on PID 0x0101| p1 i0 k0");
    EXPECT_EQ(refusals(scan),
              (std::vector<std::string>{
                  "Carousel PID 0x0101 not served for program 17: more than 16 carousels on PID 0x0101"}));
}

TEST(CarouselSharing, TheFourteenCarouselsOfTest108ReadItsTwoCarouselPidsThroughTwoFilters)
{
    const std::string capture = capturePath("test-108.ts");
    if (!std::filesystem::exists(capture))
        GTEST_SKIP() << "no capture at " << capture;
    auto share = std::make_shared<CarouselScanShare>();
    {
        WholeRoad road({}, {}, share);
        ASSERT_EQ(road.scan(capture), 1);
        ListLines lists = road.lists();
        // Seven programs list the MHP carousel on 0x0BB9 and the HbbTV carousel on 0x0BBA.
        ASSERT_EQ(lists["MHEG5"].size(), 7u);
        ASSERT_EQ(lists["HBBTVLIST"].size(), 7u);
        for (const std::string& row : lists["MHEG5"])
            EXPECT_NE(row.find("|0x0BB9|0|0|2 data blocks, no complete modules|"), std::string::npos) << row;
        for (const std::string& row : lists["HBBTVLIST"])
            EXPECT_NE(row.find("|0x0BBA|0|0|1 sections, no DIIs|"), std::string::npos) << row;
    }
    EXPECT_EQ(share->dispatch->filtersMade(), 2u);
    EXPECT_EQ(share->dispatch->openFilterCount(), 0u);
}

}  // namespace
}  // namespace orv::test
