// The SI exports of whole scans through the engine, its coordinator and its SI export: every
// capture of the developers' folder, and a generated stream with a bouquet and CRIDs, which no
// capture brings into the model.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ExportFixtures.h"
#include "core/endtoend/ScanTiming.h"
#include "engine/app/Engine.h"
#include "engine/core/engine/ScanEventListener.h"
#include "support/CaptureNames.h"
#include "support/TsBuilder.h"

namespace orv {
namespace {

using test::Bytes;

std::string capturePath(const std::string& file) { return test::capturePath(file); }

// One scan of a file with the engine's own table listeners; the files go below a scratch folder.
struct ExportScan {
    // Deleted with its contents when the scan object goes, so the exports must be read while it is
    // alive.
    testing::ScratchDir out;

    // doScan's result, -1 when the file is refused.
    int run(const std::string& path, bool writableFolder = true)
    {
        test::RecordingViewManager views;
        EngineOptions options;
        // Reports a fixed 1 TiB of free space, so the result of a scan does not depend on the disk
        // of the machine.
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        Engine engine(&views, options);
        engine.setSIFolder(out.file("si").c_str());
        engine.setDemultiplexedFolder(out.file("demultiplexed").c_str());
        std::filesystem::create_directories(out.file("si"));
        // A regular file in the folder's place means no folder can be created below that path, so
        // every export there fails to open.
        if (writableFolder)
            std::filesystem::create_directories(out.file("demultiplexed"));
        else
            std::ofstream(out.file("demultiplexed")) << "a file, not a folder";
        if (engine.addInputFile(path.c_str()) != 0)
            return -1;
        test::FastScanTiming fast;
        ScanEventListener events;
        return engine.doScan(&events);
    }
    std::string exported(const std::string& input, const std::string& file) const
    {
        // The exports of an input lie in a folder named after the input file, extension included.
        return out.file("demultiplexed") + "/" + input + "/" + file;
    }
    std::string outline(const std::string& input, const std::string& file) const
    {
        return testing::xmlOutline(exported(input, file));
    }
};

// The lines of an outline that start with one of the prefixes (after the indentation).
std::vector<std::string> linesWith(const std::string& outline, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> lines;
    std::istringstream in(outline);
    for (std::string line; std::getline(in, line);) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;  // a text's own line break
        const std::string trimmed = line.substr(start);
        // A line is added once for each prefix it matches, so prefixes must not begin with one
        // another: {"Service", "ServiceId"} would list "ServiceId: 1" twice.
        for (const std::string& prefix : prefixes)
            if (trimmed.rfind(prefix, 0) == 0)
                lines.push_back(trimmed);
    }
    return lines;
}

// Paths relative to the folder of the input. "Pids.txt" is left out because it is plain text and
// is checked on its own.
const char* const kXmlExports[] = {"SI/Networks.xml", "SI/Services.xml", "SI/Bouquets.xml", "SI/Programs.xml",
                                   "SI/ProgramCrids.xml", "SI/SeriesCrids.xml", "SI/RecommendationCrids.xml"};

// Every capture gives every SI document and "Pids.txt", each well-formed for a strict parser.
TEST(ExportCaptures, EveryCaptureWritesWellFormedExports)
{
    const std::string folder = test::streamsDir();
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "no captures at " << folder;
    size_t scanned = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() != ".ts")
            continue;
        const std::string name = file.path().filename().string();
        SCOPED_TRACE(name);
        ExportScan scan;
        // A failed scan ends the whole test, whereas a missing or malformed document below is
        // recorded and the loop goes on.
        ASSERT_EQ(scan.run(file.path().string()), 1);
        EXPECT_TRUE(std::filesystem::is_regular_file(scan.exported(name, "Pids.txt")));
        for (const char* document : kXmlExports)
            EXPECT_TRUE(testing::isWellFormedXml(scan.exported(name, document))) << document;
        ++scanned;
    }
    // Fails the test when the folder exists but holds fewer captures than expected, instead of
    // passing over an empty loop.
    EXPECT_GE(scanned, 44u);
}

// Every export of a scan: "Pids.txt" as bytes, each document as its outline after the comment
// (which names the scratch folder).
std::vector<std::string> exportsOf(const ExportScan& scan, const std::string& input)
{
    std::vector<std::string> exports = {testing::readFile(scan.exported(input, "Pids.txt"))};
    for (const char* document : kXmlExports) {
        const std::string outline = scan.outline(input, document);
        // Drops the first line, the comment. For a file that does not parse, the outline has no
        // line break: find returns npos, npos + 1 wraps to 0, and the whole marker text is kept
        // for comparison.
        exports.push_back(outline.substr(outline.find('\n') + 1));
    }
    return exports;
}

// Guards against exports that depend on anything but the input, such as the order of an unordered
// container. Each scan has its own engine and its own folder.
TEST(ExportCaptures, TwoScansWriteTheSameExports)
{
    for (const char* file : {"test-108.ts", "test-184.ts"}) {
        SCOPED_TRACE(file);
        if (!std::filesystem::exists(capturePath(file)))
            GTEST_SKIP() << "no capture " << file;
        ExportScan first, second;
        ASSERT_EQ(first.run(capturePath(file)), 1);
        ASSERT_EQ(second.run(capturePath(file)), 1);
        EXPECT_EQ(exportsOf(first, file), exportsOf(second, file));
    }
}

TEST(ExportCaptures, RaiAndMediasetNetworks)
{
    // All captures are looked for before the first scan, so a missing one skips the test at once
    // rather than halfway through.
    for (const char* file : {"test-108.ts", "test-018.ts", "test-011.ts"})
        if (!std::filesystem::exists(capturePath(file)))
            GTEST_SKIP() << "no capture " << file;
    ExportScan rai;
    ASSERT_EQ(rai.run(capturePath("test-108.ts")), 1);
    const std::string networks = rai.outline("test-108.ts", "SI/Networks.xml");
    // Two of the prefixes include the value, so other transport streams in the list are filtered
    // out. A single "ActualTS: TRUE" in the result means exactly one stream is marked as the
    // actual one.
    EXPECT_EQ(linesWith(networks, {"NetworkName", "TransportStreamId: 0x4800", "ActualTS: TRUE"}),
              (std::vector<std::string>{"NetworkName: Rai", "TransportStreamId: 0x4800", "ActualTS: TRUE"}));
    EXPECT_NE(testing::xmllintStatus(rai.exported("test-108.ts", "SI/Services.xml")), 1);
    // The eight services of the actual multiplex, with their channel numbers.
    const std::string services = rai.outline("test-108.ts", "SI/Services.xml");
    // Relies on the services of the actual stream coming first. Without any "ActualTS: FALSE",
    // find returns npos and the whole outline is taken.
    const std::string actual = services.substr(0, services.find("ActualTS: FALSE"));
    // Ids and channel numbers are compared as one interleaved list, so a missing LCN or one given
    // to the wrong service shows up as well as a wrong order.
    EXPECT_EQ(linesWith(actual, {"ServiceId", "LCN"}),
              (std::vector<std::string>{"ServiceId: 3401", "LCN: 1",   "ServiceId: 3410", "LCN: 100",
                                        "ServiceId: 3402", "LCN: 2",   "ServiceId: 3403", "LCN: 3",
                                        "ServiceId: 3411", "LCN: 48",  "ServiceId: 3404", "LCN: 701",
                                        "ServiceId: 3405", "LCN: 702", "ServiceId: 3406", "LCN: 703"}));

    ExportScan mediaset;
    ASSERT_EQ(mediaset.run(capturePath("test-018.ts")), 1);
    // Here the prefixes carry no value, so the result also shows that the network lists a single
    // transport stream.
    EXPECT_EQ(linesWith(mediaset.outline("test-018.ts", "SI/Networks.xml"),
                        {"NetworkName", "Modulation", "TransportStreamId", "ActualTS"}),
              (std::vector<std::string>{"NetworkName: Mediaset", "Modulation: 11919V", "TransportStreamId: 0x1770",
                                        "ActualTS: TRUE"}));

    // Its BATs never complete (or are on another PID): an empty list.
    ExportScan astra;
    ASSERT_EQ(astra.run(capturePath("test-011.ts")), 1);
    const std::string bouquets = astra.outline("test-011.ts", "SI/Bouquets.xml");
    // After the comment line only the root is left: the document is written even when there is
    // nothing to list.
    EXPECT_EQ(bouquets.substr(bouquets.find('\n') + 1), "Bouquets\n");
}

TEST(ExportCaptures, PidSummaries)
{
    for (const char* file : {"test-103.ts", "test-030.ts"})
        if (!std::filesystem::exists(capturePath(file)))
            GTEST_SKIP() << "no capture " << file;
    ExportScan testBed;
    ASSERT_EQ(testBed.run(capturePath("test-103.ts")), 1);
    const std::string pids = testing::readFile(testBed.exported("test-103.ts", "Pids.txt"));
    const size_t nullLine = pids.find("0x1FFF\tNull Packets\t");
    ASSERT_NE(nullLine, std::string::npos) << pids;
    // The searched text is 20 characters long (6 for the PID, 12 for the name, two tabs), so the
    // number starts right behind it, and stod stops at the first character that is not part of it.
    EXPECT_GT(std::stod(pids.substr(nullLine + 20)), 90.0);
    EXPECT_EQ(pids.back(), '\n');

    ExportScan canal;
    ASSERT_EQ(canal.run(capturePath("test-030.ts")), 1);
    const std::string errors = testing::readFile(canal.exported("test-030.ts", "Pids.txt"));
    EXPECT_NE(errors.find(" CC_Errors\t"), std::string::npos) << errors;
}

// PAT, PMT, SDT, NIT, a BAT on 0x0011 and an EIT present/following whose events carry a
// programme and a series CRID, repeated.
std::string generatedStream(const std::string& path)
{
    using namespace test;
    const Bytes pat = test::pat(1, {{1, 0x100}});
    const Bytes pmt = test::pmt(1, 0x101, {}, {{0x02, 0x101}});
    // Service 1 with original network id 0x20FA is named the same way in the NIT and BAT below.
    // These shared ids are what links a bouquet entry to the service name "Alpha".
    const Bytes sdt = test::sdt(true, 1, 0x20FA, {{1, false, true, 4, false, serviceDescriptor(1, "P", "Alpha")}});
    const Bytes nit = test::nit(true, 0x3001, networkNameDescriptor("Gen"), {{1, 0x20FA, {}}});
    const Bytes bat = test::bat(0x20, descriptor(0x47, Bytes{'B', 'q'}), {{1, 0x20FA, model::serviceList({{1, 1}})}});
    // Two CRID entries, each a type byte, a length and the text. The upper six bits of the first
    // byte are the type: 0x04 gives 1, a programme CRID, and 0x08 gives 2, a series CRID; the
    // lower two bits are 0, so the CRID is carried inline.
    const Bytes crids = descriptor(0x76, Bytes{0x04, 0x02, '/', 'p', 0x08, 0x02, '/', 's'});
    std::vector<Bytes> eit;
    // Section 0 holds the present event and section 1 the following one: ids 10 and 11, starting
    // at 10:00 and 11:00. Both carry the same CRIDs.
    for (uint8_t number : {0, 1}) {
        SectionHeader header;
        header.sectionNumber = number;
        header.lastSectionNumber = 1;
        eit.push_back(test::eit(0x4E, 1, 1, 0x20FA,
                                {{uint16_t(10 + number), utcTime(2024, 1, 1, 10 + number, 0, 0), bcdDuration(1, 0, 0), 4,
                                  false, concat({shortEventDescriptor("eng", "Show", ""), crids})}},
                                header, 1, 0x4E));
    }
    TsBuilder ts;
    for (int round = 0; round < 6; ++round) {
        ts.section(0x0000, pat);
        ts.section(0x0100, pmt);
        // SDT and BAT share PID 0x0011 and are told apart by their table_id.
        ts.sections(0x0011, {sdt, bat});
        ts.section(0x0010, nit);
        ts.sections(0x0012, eit);
        ts.nullPackets(20);
    }
    return ts.writeFile(path);
}

TEST(ExportCaptures, GeneratedStreamWithABouquetAndCrids)
{
    testing::ScratchDir dir;
    const std::string input = generatedStream(dir.file("generated.ts"));
    ExportScan scan;
    ASSERT_EQ(scan.run(input), 1);
    const std::string bouquets = scan.outline("generated.ts", "SI/Bouquets.xml");
    // The BAT carries only service ids, so "Name: Alpha" shows that the name was looked up from
    // the SDT.
    EXPECT_EQ(linesWith(bouquets, {"BouquetName", "BouquetID", "Name:", "ServiceId"}),
              (std::vector<std::string>{"BouquetName: Bq", "BouquetID: 0x0020", "Name: Alpha", "ServiceId: 1"}));
    // The CRID shared by both events appears once, with the two events listed below it.
    EXPECT_EQ(linesWith(scan.outline("generated.ts", "SI/ProgramCrids.xml"), {"CridBytes", "EventID", "EventName"}),
              (std::vector<std::string>{"CridBytes: /p", "EventID: 10", "EventName: Show", "EventID: 11",
                                        "EventName: Show"}));
    EXPECT_EQ(linesWith(scan.outline("generated.ts", "SI/SeriesCrids.xml"), {"CridBytes"}),
              (std::vector<std::string>{"CridBytes: /s"}));
    // The prefix also matches the root element "Crids", and nothing else is found: the stream has
    // no recommendation CRID, so the list is empty.
    EXPECT_EQ(linesWith(scan.outline("generated.ts", "SI/RecommendationCrids.xml"), {"Crid"}),
              (std::vector<std::string>{"Crids"}));
    EXPECT_NE(testing::xmllintStatus(scan.exported("generated.ts", "SI/ProgramCrids.xml")), 1);

    // No export can be written: the scan completes all the same.
    ExportScan blocked;
    ::testing::internal::CaptureStdout();
    // The input is the same, but the output folder is blocked by a file. The scan must still
    // return 1 and report the failed write on standard output, which is captured from before the
    // run.
    EXPECT_EQ(blocked.run(input, false), 1);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("File not written: " +
                                                            blocked.exported("generated.ts", "Pids.txt")),
              std::string::npos);
}

}  // namespace
}  // namespace orv
