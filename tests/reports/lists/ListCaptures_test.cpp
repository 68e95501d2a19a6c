// Every developers' capture scanned twice through the whole engine with recording result views:
// no row has more cells than its list has columns, the second scan lists the same rows in the same
// order, and the program list and the lists of the SI model show what a broadcast engineer can
// check in the capture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unistd.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/endtoend/ScanTiming.h"
#include "engine/app/Engine.h"
#include "engine/core/engine/ListViewSet.h"
#include "engine/core/engine/ScanEventListener.h"
#include "model/RecordingViews.h"
#include "reports/XmlOutline.h"
#include "support/TsBuilder.h"
#include "support/CaptureNames.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// What one list showed after a scan.
using ListRows = std::map<std::string, std::vector<test::RecordedRow>>;

std::vector<std::string> everyListName()
{
    return std::vector<std::string>(std::begin(ListViewSet::kListNames), std::end(ListViewSet::kListNames));
}

// An engine over recording views of every list, writing its files into a folder of its own.
class RecordedEngine {
public:
    RecordedEngine() : views_(everyListName(), true), folder_(fs::temp_directory_path() / uniqueName())
    {
        fs::create_directories(folder_);
        EngineOptions options;
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        engine_ = std::make_unique<Engine>(&views_, options);
        engine_->setSIFolder(folder_.c_str());
        engine_->setDemultiplexedFolder(folder_.c_str());
        engine_->setReportFolder(folder_.c_str());
        // The carousel components too, with their file decoders, so that their lists are filled.
        engine_->setScanSSU(1);
        engine_->setScanMHEG5(1);
        engine_->setAppCarouselOption(1);
        engine_->setMetadataCarouselOption(1);
    }
    ~RecordedEngine()
    {
        if (schedules_)
            engine_->disableTable("EITSCH");
        engine_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    bool addInput(const std::string& path) { return engine_->addInputFile(path.c_str()) == 0; }
    // EIT schedules are collected too, and their lists filled: the DTR switch on (the receiver
    // profile is the process's: undone when the engine goes).
    void collectSchedules()
    {
        engine_->enableTable("EITSCH");
        engine_->setScanEITSch(1);
        schedules_ = true;
    }
    // One scan; the rows of every list afterwards.
    ListRows scan()
    {
        test::FastScanTiming fast;
        ScanEventListener events;
        EXPECT_EQ(engine_->doScan(&events), 1);
        ListRows rows;
        for (const auto& [name, view] : views_.lists)
            rows[name] = view->rows;
        return rows;
    }
    size_t columnCount(const std::string& list) { return views_.list(list)->columns.size(); }
    const fs::path& folder() const { return folder_; }

private:
    static std::string uniqueName()
    {
        static int count = 0;
        return "orv-lists-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
    }

    test::RecordingViewManager views_;
    fs::path folder_;
    std::unique_ptr<Engine> engine_;
    bool schedules_ = false;
};

// The captures of the folder the engine takes by their extension; an M2TS capture with the
// extension ".mts" is scanned through a link named ".m2ts". Without the folder, one empty path: its
// test skips, saying why.
std::vector<fs::path> captures()
{
    std::vector<fs::path> files;
    const fs::path folder(test::streamsDir());
    if (!fs::is_directory(folder))
        return {fs::path()};
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".ts" || extension == ".mts"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string rowText(const test::RecordedRow& row)
{
    std::string text;
    for (const std::string& cell : row.cells)
        text += cell + "|";
    return text + " p" + std::to_string(row.priority) + " i" + std::to_string(row.icon) + " k" +
           std::to_string(row.key);
}

bool sameRows(const std::vector<test::RecordedRow>& a, const std::vector<test::RecordedRow>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (rowText(a[i]) != rowText(b[i]))
            return false;
    return true;
}

// What a scan left in its output folder: every entry below it (folders with a closing '/'), and
// those of the carousels' documents that a strict parser refuses.
struct ScanOutput {
    std::vector<std::string> entries;
    std::vector<std::string> malformedDocuments;
};

ScanOutput outputOf(const fs::path& folder)
{
    ScanOutput out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string entry = fs::relative(it->path(), folder).generic_string();
        out.entries.push_back(it->is_directory() ? entry + "/" : entry);
        const std::string name = it->path().filename().string();
        if ((name == "UserNetworkMessages.xml" || name == "StreamEvents.xml") &&
            !orv::testing::isWellFormedXml(it->path().string()))
            out.malformedDocuments.push_back(entry);
    }
    std::sort(out.entries.begin(), out.entries.end());
    return out;
}

class EveryCapture : public ::testing::TestWithParam<fs::path> {};

TEST_P(EveryCapture, ListsTheSameRowsOnASecondScanWithNoRowWiderThanItsList)
{
    const fs::path& capture = GetParam();
    if (capture.empty())
        GTEST_SKIP() << "no captures in " << test::streamsDir();
    std::optional<test::TempFile> link;
    fs::path input = capture;
    if (capture.extension() == ".mts") {
        link.emplace(capture.stem().string() + ".m2ts");
        fs::create_symlink(fs::absolute(capture), link->path());
        input = link->path();
    }
    RecordedEngine engine;
    ASSERT_TRUE(engine.addInput(input.string()));
    const ListRows first = engine.scan();
    const ListRows second = engine.scan();
    for (const auto& [list, rows] : first) {
        SCOPED_TRACE(list);
        const size_t columns = engine.columnCount(list);
        for (const test::RecordedRow& row : rows)
            EXPECT_LE(row.cells.size(), columns) << rowText(row);
        EXPECT_TRUE(sameRows(rows, second.at(list)));
    }
    // Every input gets its program list and the lists of its SI model, if only their message rows.
    for (const char* list : {"PROGLIST", "MULTIPLEXES", "BOUQUETS", "NETWORKCHANGES", "TARGETREGIONS", "SERVICESACTUALTS",
                             "SERVICESOTHERTS", "SERVICESLINKAGE", "SERVICESSIMULCAST", "EITPFLIST", "EITSCHLIST", "CRIDS",
                             "SERIESCRID", "RECOMMENDCRID", "EVENTLINKAGE"})
        EXPECT_FALSE(first.at(list).empty()) << list;
    // Every carousel the scans made left well-formed documents.
    for (const std::string& document : outputOf(engine.folder()).malformedDocuments)
        ADD_FAILURE() << "not well-formed: " << document;
}

INSTANTIATE_TEST_SUITE_P(Streams, EveryCapture, ::testing::ValuesIn(captures()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             return info.param.empty() ? std::string("none")
                                                       : test::caseName(info.param.filename().string());
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EveryCapture);

// Every list after one scan of a capture with EIT schedules collected, and what the scan wrote,
// scanned once per test program (the tests of one capture share it); empty when the capture is
// not there.
struct ScannedCapture {
    ListRows lists;
    ScanOutput output;
};

const ScannedCapture& scannedCapture(const std::string& file)
{
    static std::map<std::string, ScannedCapture> scanned;
    auto found = scanned.find(file);
    if (found != scanned.end())
        return found->second;
    ScannedCapture& capture = scanned[file];
    RecordedEngine engine;
    engine.collectSchedules();
    if (engine.addInput(test::capturePath(file))) {
        capture.lists = engine.scan();
        capture.output = outputOf(engine.folder());
    }
    return capture;
}

const ListRows& scannedLists(const std::string& file)
{
    return scannedCapture(file).lists;
}

// The rows of one list of a capture as "cell|cell|... p<priority>"; empty without the capture.
std::vector<std::string> listRows(const std::string& file, const std::string& list)
{
    std::vector<std::string> texts;
    const ListRows& lists = scannedLists(file);
    if (lists.empty())
        return texts;
    for (const test::RecordedRow& row : lists.at(list)) {
        const std::string text = rowText(row);
        texts.push_back(text.substr(0, text.rfind(" i")));  // without icon and key
    }
    return texts;
}

// The PROGLIST rows of one capture, as "program|PID|component|tags|comment p<priority> i<icon>".
std::vector<std::string> programRows(const std::string& file)
{
    std::vector<std::string> texts;
    const ListRows& lists = scannedLists(file);
    if (lists.empty())
        return texts;
    for (const test::RecordedRow& row : lists.at("PROGLIST")) {
        const std::string text = rowText(row);
        texts.push_back(text.substr(0, text.rfind(" k")));  // without the key
    }
    return texts;
}

bool hasRow(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

TEST(ProgramListCaptures, RaiMultiplexListsItsEightServicesWithoutFindings)
{
    const std::vector<std::string> rows = programRows("test-108.ts");
    if (rows.empty())
        GTEST_SKIP() << "no developers' captures";
    std::vector<std::string> names;
    for (const std::string& row : rows) {
        if (row[0] != '|')
            names.push_back(row.substr(0, row.find('|')));
        EXPECT_NE(row.find(" p0 i0"), std::string::npos) << row;  // every PID came, none scrambled
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Rai 1", "Rai 2", "Rai 3 TGR Emilia Romagna", "Rai Radio1",
                                               "Rai Radio2", "Rai Radio3", "Test HEVC main10", "Rai News 24"}));
    EXPECT_EQ(rows.size(), 64u);
    EXPECT_EQ(rows[0], "Rai 1|0x0200|Program 3401 MPEG-2 Video Stream|-|| p0 i0");
    EXPECT_TRUE(hasRow(rows, "|0x0BB9|Program 3401 MHP Carousel (0x003D)|41|| p0 i0"));
}

TEST(ProgramListCaptures, ScrambledCanalPlusServicesCarryThePadlock)
{
    const std::vector<std::string> rows = programRows("test-011.ts");
    if (rows.empty())
        GTEST_SKIP() << "no developers' captures";
    EXPECT_EQ(rows[0], "8801|0x00A6|Program 8801 ECM Nagravision (0x1811)|-|| p0 i0");
    // The scrambled streams are covered by the program's CA descriptors: padlock, no comment.
    EXPECT_TRUE(hasRow(rows, "|0x006E|Program 8801 H.264 AVC Video Stream|-|| p0 i14"));
    EXPECT_TRUE(hasRow(rows, "|0x006E|PCR PID|-|| p0 i14"));
    // An ECM PID and a subtitle PID the PMT names that never came.
    EXPECT_TRUE(hasRow(rows, "|0x00B1|Program 8801 ECM Nagravision (0x1883)|-|PID not transmitted| p1 i0"));
    EXPECT_TRUE(hasRow(rows, "|0x008E|Program 8801 DVB Subtitles (fra)|-|PID not transmitted| p1 i0"));
    // Programs 8802 (in the clear) to 8810 follow, and 8899 (data) last; 8803, 8808, 8809, 8810 and
    // 8899 sent their PMT only before the single PAT.
    EXPECT_TRUE(hasRow(rows, "8802|0x00D2|Program 8802 H.264 AVC Video Stream|-|| p0 i0"));
    EXPECT_TRUE(hasRow(rows, "|0x0262|PCR PID|-|| p0 i14"));
    EXPECT_TRUE(hasRow(rows, "|0x0136|Program 8803 H.264 AVC Video Stream|-|| p0 i14"));
    EXPECT_EQ(rows.back(), "8899|0x0FA5|Program 8899 MPEG-2 Private Sections|-|| p0 i0");
}

TEST(ProgramListCaptures, DeclaredPidsWithoutPacketsAreRed)
{
    const std::vector<std::string> rows = programRows("test-137.ts");
    if (rows.empty())
        GTEST_SKIP() << "no developers' captures";
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "3012|0x0079|Program 3012 H.265 HEVC Video Stream|-|| p0 i0",
                        "|0x007A|Program 3012 AAC Audio Stream ADTS (eng)|-|PID not transmitted| p1 i0",
                        "|0x0081|Program 3012 User Private Stream|-|PID not transmitted| p1 i0",
                        "|0x0079|PCR PID|-|| p0 i0",
                    }));
}

TEST(ProgramListCaptures, SiOnlyCaptureHasNoMpegPrograms)
{
    const std::vector<std::string> rows = programRows("test-184.ts");
    if (rows.empty())
        GTEST_SKIP() << "no developers' captures";
    EXPECT_EQ(rows, (std::vector<std::string>{"No Mpeg Programs found|-|-|-|-| p0 i0"}));
}

// The capture is there and was scanned.
bool hasCaptures(const std::string& file)
{
    return !scannedLists(file).empty();
}

// Rai's DVB-T multiplex fills the network, service and event lists: its one network with the
// actual transport stream, its eight services with their channels (the HEVC test service's type
// 0x1F has no short text), and the names of the present and following events.
TEST(ModelListCaptures, RaiMultiplexInTheNetworkServiceAndEventLists)
{
    if (!hasCaptures("test-108.ts"))
        GTEST_SKIP() << "no developers' captures";
    const std::vector<std::string> multiplexes = listRows("test-108.ts", "MULTIPLEXES");
    ASSERT_FALSE(multiplexes.empty());
    EXPECT_EQ(multiplexes[0], "Rai 0x3001 (ver10)|0x4800|DVB-T|498.0MHz (24c)|8|| p0");
    // Three more transport streams only the SDT other describes, with their total.
    EXPECT_EQ(multiplexes.size(), 6u);
    EXPECT_EQ(multiplexes.back(), "||||18| p0");

    EXPECT_EQ(listRows("test-108.ts", "SERVICESACTUALTS"), (std::vector<std::string>{
                                                              "0x4800|Rai 1|1|3401|TV|running|0|-|| p0",
                                                              "|Test HEVC main10|100|3410|-|running|0|-|| p0",
                                                              "|Rai 2|2|3402|TV|running|0|-|| p0",
                                                              "|Rai 3 TGR Emilia Romagna|3|3403|TV|running|0|-|| p0",
                                                              "|Rai News 24|48|3411|TV|running|0|-|| p0",
                                                              "|Rai Radio1|701|3404|Radio|running|0|-|| p0",
                                                              "|Rai Radio2|702|3405|Radio|running|0|-|| p0",
                                                              "|Rai Radio3|703|3406|Radio|running|0|-|| p0",
                                                          }));
    const std::vector<std::string> events = listRows("test-108.ts", "EITPFLIST");
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "Rai 1|1|1|Santa Messa dalla Chiesa di Sant'Andrea  v30 (running)|| p0");
    EXPECT_EQ(events[1], "|||A Sua immagine v30 (not running)|| p0");
    // Rai News 24 sends both its present/following sections, without events: they came, nothing is
    // missing.
    EXPECT_TRUE(hasRow(events, "Rai News 24|48|1|0 events|present and following sections without events| p0"));
    // Rai 2 HD, on another transport stream, sends only its following section in the capture: its
    // event is shown, the present section named as not seen in the 0.73 s after it (less than the
    // 10 s cycle of another transport stream's table: not red).
    EXPECT_TRUE(hasRow(events, "Rai 2 HD|0|1|TG2 - GIORNO v13 (not running)|present section not seen for the 0.73 s "
                               "of the capture after the following section| p0"));
}

// The French DTT multiplex R4: every service record of its other transport streams (the 41 of
// its SDT other, transport streams 13 and 15 included, and 23 that only its NIT's service lists
// name, without a name or running status), and the schedule of its own five services.
TEST(ModelListCaptures, FrenchMultiplexOtherTransportStreamsAndSchedules)
{
    if (!hasCaptures("test-184.ts"))
        GTEST_SKIP() << "no developers' captures";
    const std::vector<std::string> others = listRows("test-184.ts", "SERVICESOTHERTS");
    ASSERT_EQ(others.size(), 64u);
    std::vector<std::string> multiplexes;
    size_t listedOnly = 0;
    for (const std::string& row : others) {
        if (row[0] != '|')
            multiplexes.push_back(row.substr(0, row.find('|')));
        listedOnly += row.find("|(empty name)|") != std::string::npos && row.find("|und|") != std::string::npos;
    }
    EXPECT_EQ(multiplexes,
              (std::vector<std::string>{"0x0001", "0x0002", "0x0003", "0x0006", "0x0008", "0x000A", "0x000D", "0x000F"}));
    EXPECT_EQ(listedOnly, 23u);
    EXPECT_EQ(others[0], "0x0001|France 2|2|257|TV|running|0|-|| p0");
    EXPECT_TRUE(hasRow(others, "0x000F|Test UHD1|0|100|-|running|0|-|Unlabelled LCN| p0"));

    const std::vector<std::string> schedules = listRows("test-184.ts", "EITSCHLIST");
    for (const char* row : {"M6|6|1|59 events|| p0", "W9|9|1|38 events|| p0", "Arte|7|1|63 events|| p0",
                            "France 5|5|1|88 events|| p0", "6ter|22|1|46 events|| p0"})
        EXPECT_TRUE(hasRow(schedules, row)) << row;
    ASSERT_GE(schedules.size(), 2u);
    EXPECT_EQ(schedules[schedules.size() - 2], "|||=====| p0");
    EXPECT_EQ(schedules.back(), "|||294 events| p0");

    // PARIS PREMIERE (service 777 of transport stream 3) begins with its following section of
    // version 3 alone, running_status 1; versions 6, 8 and 10 then each come with both sections,
    // the present event running. Every event is listed with the version of its own section.
    const std::vector<std::string> events = listRows("test-184.ts", "EITPFLIST");
    const auto paris = std::find(events.begin(), events.end(), "PARIS PREMIERE|41|1|Body of Proof v3 (not running)|| p0");
    ASSERT_GE(std::distance(paris, events.end()), 7);
    EXPECT_EQ(std::vector<std::string>(paris, paris + 7), (std::vector<std::string>{
                                                              "PARIS PREMIERE|41|1|Body of Proof v3 (not running)|| p0",
                                                              "|||Body of Proof v6 (running)|| p0",
                                                              "|||Body of Proof v6 (not running)|| p0",
                                                              "|||Body of Proof v8 (running)|| p0",
                                                              "|||Body of Proof v8 (not running)|| p0",
                                                              "|||Body of Proof v10 (running)|| p0",
                                                              "|||Body of Proof v10 (not running)|| p0",
                                                          }));
    if (paris + 7 != events.end()) {
        EXPECT_FALSE(paris[7].starts_with("|||")) << "the service has no further event row: " << paris[7];
    }
}

// No capture carries a BAT or a CRID the engine collects: the empty-list rows.
TEST(ModelListCaptures, CapturesWithoutBouquetsOrCrids)
{
    for (const char* file : {"test-011.ts", "test-142.ts"}) {
        SCOPED_TRACE(file);
        if (!hasCaptures(file))
            GTEST_SKIP() << "no developers' captures";
        EXPECT_EQ(listRows(file, "BOUQUETS"), (std::vector<std::string>{"No DVB bouquets found|-|-|-| p0"}));
        for (const char* list : {"CRIDS", "SERIESCRID", "RECOMMENDCRID"})
            EXPECT_EQ(listRows(file, list), (std::vector<std::string>{"No CRIDs found|-|-|-|-| p0"})) << list;
    }
}

// A generated multiplex with a BAT on 0x0011 and an EIT present/following actual whose events
// carry content identifier descriptors, scanned through the whole engine.
TEST(ModelListCaptures, GeneratedBouquetAndCrids)
{
    constexpr uint16_t kStream = 1;
    constexpr uint16_t kOriginalNetwork = 0x20FA;
    auto crids = [](const std::vector<std::pair<uint8_t, std::string>>& entries) {
        test::Bytes body;
        for (const auto& [type, text] : entries) {
            test::put8(body, uint32_t(type) << 2);  // crid_type, crid_location 0
            test::put8(body, uint32_t(text.size()));
            body.insert(body.end(), text.begin(), text.end());
        }
        return test::descriptor(0x76, body);
    };
    auto event = [&](uint16_t id, int hour, std::string_view name, test::Bytes descriptors) {
        return test::EitEvent{id, test::utcTime(2024, 1, 1, hour, 0, 0), test::bcdDuration(1, 0, 0), 4, false,
                              test::concat({test::shortEventDescriptor("eng", name, ""), descriptors})};
    };
    test::Bytes serviceList;
    test::put16(serviceList, 1);
    test::put8(serviceList, 1);
    test::SectionHeader pf;
    pf.lastSectionNumber = 1;
    pf.sectionNumber = 0;
    const test::Bytes present = test::eit(0x4E, 1, kStream, kOriginalNetwork,
                                          {event(1, 10, "News", crids({{1, "/p"}, {2, "crid://a.example/s"}}))}, pf);
    pf.sectionNumber = 1;
    const test::Bytes following =
        test::eit(0x4E, 1, kStream, kOriginalNetwork, {event(2, 11, "Film", crids({{1, "/p"}}))}, pf);

    test::TsBuilder ts;
    for (int repeat = 0; repeat < 3; ++repeat) {
        ts.section(0x0000, test::pat(kStream, {{1, 0x0100}}));
        ts.section(0x0100, test::pmt(1, 0x0101, {}, {{0x02, 0x0101}}));
        ts.section(0x0011, test::sdt(true, kStream, kOriginalNetwork,
                                     {{1, false, true, 4, false, test::serviceDescriptor(1, "P", "Gen")}}));
        ts.section(0x0011, test::bat(0x1001, test::descriptor(0x47, test::Bytes{'B', 'q'}),
                                     {{kStream, kOriginalNetwork, test::descriptor(0x41, serviceList)}}));
        ts.sections(0x0012, {present, following});
        ts.nullPackets(50);
    }
    test::TempFile file("generated-bouquet-crids.ts");
    ts.writeFile(file.path());
    RecordedEngine engine;
    engine.collectSchedules();  // the CRID lists are those of the DTR switch
    ASSERT_TRUE(engine.addInput(file.path()));
    const ListRows lists = engine.scan();
    auto texts = [&](const std::string& list) {
        std::vector<std::string> rows;
        for (const test::RecordedRow& row : lists.at(list)) {
            const std::string text = rowText(row);
            rows.push_back(text.substr(0, text.rfind(" i")));
        }
        return rows;
    };
    EXPECT_EQ(texts("BOUQUETS"), (std::vector<std::string>{"Bq 0x1001 (ver0)|0x0001|1|| p0"}));
    EXPECT_EQ(texts("CRIDS"), (std::vector<std::string>{"/p|0x20fa/0x1/1|1|News|No CRID Authority| p1",
                                                        "|0x20fa/0x1/1|2|Film|No CRID Authority| p1"}));
    EXPECT_EQ(texts("SERIESCRID"), (std::vector<std::string>{"crid://a.example/s|0x20fa/0x1/1|1|News|| p0"}));
    EXPECT_EQ(texts("RECOMMENDCRID"), (std::vector<std::string>{"No CRIDs found|-|-|-|-| p0"}));
    bool reported = false;
    for (const test::RecordedRow& row : lists.at("VIOLATIONS"))
        reported = reported || (row.cells[0] == "CRID.Error" && row.cells[1] == "2 times programme CRIDs with no Authority error");
    EXPECT_TRUE(reported);
}

// The carousel lists of the captures with carousels (MHEG-5 scanning and the application carousel
// option on). BBC's MHEG-5 carousel: the modules complete in the slice once its component started,
// which is at the first PAT, the program's PMT having come just before it (modules 26 and 199,
// each one block sent once, come between that PAT and the PMT's next repetition); every entry of its large directories is exported (d/r/sp holds 518, d/r/ne 492), and nothing is
// lost, so the comment is empty.
TEST(CarouselListCaptures, Mheg5CarouselOfTheBbcSliceHasItsModulesAndObjects)
{
    if (!hasCaptures("test-206.1.ts"))
        GTEST_SKIP() << "no developers' captures";
    EXPECT_EQ(listRows("test-206.1.ts", "MHEG5"),
              (std::vector<std::string>{"Program 4352 MHEG-5 UK Carousel (0x0001)|0x1C21|49|1566|| p0"}));
    EXPECT_EQ(listRows("test-206.1.ts", "HBBTVLIST"), (std::vector<std::string>{"No Carousels Found||| p0"}));
    EXPECT_EQ(listRows("test-206.1.ts", "EMMECM"), (std::vector<std::string>{"No EMM/ECM found||||| p0"}));

    // The carousel's folder: its two documents well-formed, and with the application carousel
    // option on a text tree for every exported MHEG-5 scene, at the scene's place in the "(asn1)"
    // tree beside the object carousel.
    const ScanOutput& output = scannedCapture("test-206.1.ts").output;
    EXPECT_TRUE(output.malformedDocuments.empty()) << output.malformedDocuments.front();
    const std::string carousel = "test-206.1.ts/MHEG5/program4352/carouselId.1/";
    const std::set<std::string> entries(output.entries.begin(), output.entries.end());
    EXPECT_TRUE(entries.contains(carousel + "UserNetworkMessages.xml"));
    EXPECT_TRUE(entries.contains(carousel + "StreamEvents.xml"));
    size_t scenes = 0;
    for (const std::string& entry : output.entries) {
        if (!entry.starts_with(carousel + "ObjectCarousel/") || !entry.ends_with(".mhg"))
            continue;
        const std::string scene = entry.substr((carousel + "ObjectCarousel/").size());
        EXPECT_TRUE(entries.contains(carousel + "(asn1)/" + scene + ".txt")) << entry;
        ++scenes;
    }
    EXPECT_GT(scenes, 0u);
}

// Rai's multiplex: the MHP carousel 0x0BB9 and the HbbTV carousel 0x0BBA are listed in the PMTs of
// seven programs, one component each. Every component starts before the DDB that begins at packet
// 6699, the one DSI and the one DII of 0x0BB9, and no module of it completes; 0x0BBA carries one
// section (a DDB from packet 3735) and no DSI or DII.
TEST(CarouselListCaptures, RaiCarouselsAreListedOncePerProgramThatCarriesThem)
{
    if (!hasCaptures("test-108.ts"))
        GTEST_SKIP() << "no developers' captures";
    struct Case {
        const char* list;
        const char* kind;
        const char* tail;
    };
    const Case cases[] = {
        {"MHEG5", "MHP Carousel (0x003D)", "|0x0BB9|0|0|2 data blocks, no complete modules| p1"},
        {"HBBTVLIST", "HbbTv Carousel (0x003E)", "|0x0BBA|0|0|1 sections, no DIIs| p1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::set<std::string> rows;
        for (const std::string& row : listRows("test-108.ts", c.list))
            rows.insert(row);
        std::set<std::string> expected;
        for (int program : {3401, 3402, 3403, 3404, 3405, 3406, 3411})
            expected.insert("Program " + std::to_string(program) + " " + c.kind + c.tail);
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(listRows("test-108.ts", c.list).size(), 7u);
    }
    EXPECT_EQ(listRows("test-108.ts", "GUIDEPLUSLIST"), (std::vector<std::string>{"No Carousels Found||| p0"}));
}

// The Canal+ multiplex: the 14 EMM PIDs of its CAT and the ECM PIDs of its scrambled programs. An
// ECM PID carries at most one section in the whole capture, so one whose section came before its
// component started reads "-"; its PID is read for the 0.04 s from its PMT (or the CAT) to the end,
// far shorter than a CA system's cycle: that is what was read, not an absence of sections in the
// capture. The PMTs of programs 8805 and 8806 come after the single PAT (packet 2466); those of the
// others before it (program 8801's at packet 257, with an ECM section on 0x00B4 at 578): they are
// handled at the PAT, and their ECM PIDs were read after the first PAT, not after their PMT.
TEST(CarouselListCaptures, CanalPlusConditionalAccessPidsWithTheirTables)
{
    if (!hasCaptures("test-011.ts"))
        GTEST_SKIP() << "no developers' captures";
    const std::vector<std::string> rows = listRows("test-011.ts", "EMMECM");
    std::set<std::string> programs;
    size_t emms = 0;
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        std::vector<std::string> cells;
        for (size_t at = 0, bar; (bar = row.find('|', at)) != std::string::npos; at = bar + 1)
            cells.push_back(row.substr(at, bar - at));
        ASSERT_EQ(cells.size(), 5u);
        const bool ecm = cells[0].find(" ECM ") != std::string::npos;
        if (ecm)
            programs.insert(cells[0].substr(0, cells[0].find(" ECM ")));
        else
            emms += cells[0].rfind("EMM ", 0) == 0;
        EXPECT_EQ(cells[1].size(), 6u);
        const unsigned long sections = std::stoul(cells[2]);
        if (ecm) {
            EXPECT_LE(sections, 1u);
        }
        if (sections == 0) {
            const bool pmtAfterPat =
                cells[0].rfind("Program 8805 ", 0) == 0 || cells[0].rfind("Program 8806 ", 0) == 0;
            EXPECT_EQ(cells[3] + "|" + cells[4] + row.substr(row.rfind('|')),
                      !ecm          ? "-|No Sections in the 0.04 s read after the CAT| p0"
                      : pmtAfterPat ? "-|No Sections in the 0.04 s read after its PMT| p0"
                                    : "-|No Sections in the 0.04 s read after the first PAT| p0");
            continue;
        }
        EXPECT_EQ(row.substr(row.rfind('|')), "| p0");
        EXPECT_TRUE(cells[4].empty());
        // At most three table_ids: ECMs among 0x80 and 0x81, EMMs among 0x82 to 0x8E.
        EXPECT_LE(cells[3].size(), 14u);
        for (size_t at = 0; at < cells[3].size(); at += 5) {
            const unsigned long tableId = std::stoul(cells[3].substr(at, 4), nullptr, 16);
            EXPECT_TRUE(ecm ? tableId == 0x80 || tableId == 0x81 : tableId >= 0x82 && tableId <= 0x8E) << tableId;
        }
    }
    EXPECT_EQ(emms, 14u);
    EXPECT_EQ(programs, (std::set<std::string>{"Program 8801", "Program 8803", "Program 8804", "Program 8805",
                                               "Program 8806", "Program 8808", "Program 8809", "Program 8810"}));
    EXPECT_EQ(rows.size(), 14u + 7u * 7u + 2u);
    EXPECT_TRUE(hasRow(rows, "Program 8801 ECM Nagravision (0x1811)|0x00A6|1|0x81|| p0"));
    EXPECT_TRUE(hasRow(rows, "Program 8801 ECM Nagravision (0x1883)|0x00B1|0|-|No Sections in the 0.04 s read after the "
                             "first PAT| p0"));
    EXPECT_TRUE(hasRow(rows, "EMM Nagravision (0x1811)|0x1449|19|0x82|| p0"));
    // Sections that came before the PID was read are not claimed absent: the ECM of 0x00B4 (packet
    // 578) came after its PMT (257) but before the first PAT (2466) led to that PMT, and the row
    // names the stretch read; the three EMMs of 0x168C (2297) came before the CAT (2651).
    EXPECT_TRUE(hasRow(rows, "Program 8801 ECM France Telecom (0x0500)|0x00B4|0|-|No Sections in the 0.04 s read after "
                             "the first PAT| p0"));
    EXPECT_TRUE(hasRow(rows, "EMM France Telecom (0x0500)|0x168C|0|-|No Sections in the 0.04 s read after the CAT| p0"));
}

}  // namespace
}  // namespace orv
