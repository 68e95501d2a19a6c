/*
 * Drives the SI tree report with hand-built tables and checks its outputs against each other. The
 * tests follow one sequence: onInput opens a document in the XML file view and in the recording
 * tree view, the table calls fill both, and onEnd closes and releases them, after which the file
 * is parsed into an outline and compared with the recorded tree. Schedule EITs take another path,
 * into one file per service. Settings decide which tables get in, a byte limit for the whole scan
 * decides how many, and reset starts a new scan.
 */
#include "engine/reports/SITreeReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <sstream>

#include "engine/core/common/EngineSettings.h"
#include "engine/core/common/OutputFolders.h"
#include "engine/reports/tree/NamedXmlDocFactory.h"
#include "engine/reports/tree/ServiceXmlDocFactory.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"
#include "support/RecordingViolationSink.h"
#include "tests/reports/TableFixtures.h"

namespace orv {
namespace {

using namespace orv::test;
using testing::FixtureEitSections;
using testing::FixtureSections;
using testing::OutlineTreeView;
using testing::ScratchDir;

// Shares the folders, settings, views and a small PAT and PMT among the tests. The settings and
// the recorded tree keep their state within a test, so a test that loops over cases has to reset
// them itself.
class SITreeReportTest : public ::testing::Test {
protected:
    SITreeReportTest() {
        std::filesystem::create_directories(dir.file("si"));
        // Only the SI folder is created. The folders below "demux" are left to the writer of the
        // service documents.
        folders.setSIFolder(dir.file("si").c_str());
        folders.setDemultiplexedFolder(dir.file("demux").c_str());
    }

    // Builds a report on the fixture's views and sink. The array lasts only for this call, but the
    // views it points to are members and outlive the report. A test passes documentBytes only to
    // set another limit than the default.
    std::unique_ptr<SITreeReport> makeReport(uint64_t documentBytes = SITreeReport::kDocumentBytes) {
        SITreeView* views[] = {fileView.get(), &treeView};
        return newSITreeReport(&settings, views, serviceDocs.get(), &sink, documentBytes);
    }

    ScratchDir dir;
    EngineSettings settings;
    // Must stay above the two factories, which take its address in their initializers. Those run
    // before the constructor body sets the paths, so the factories have to read the paths later,
    // through the pointer.
    OutputFolders folders;
    std::unique_ptr<NamedXmlDocFactory> fileView = newNamedXmlDocFactory(&folders);
    std::unique_ptr<ServiceXmlDocFactory> serviceDocs = newServiceXmlDocFactory(&folders);
    OutlineTreeView treeView;
    RecordingViolationSink sink;
    // Program 4171 points to PID 0x100, the PID of the PMT section below, so the two tables belong
    // together. Entry 0 names the network PID.
    FixtureSections patSections{0x0000, {pat(0x1004, {{0, 0x10}, {4171, 0x100}})}};
    FixtureSections pmtSections{0x0100, {pmt(4171, 0x101, {}, {{0x02, 0x101, {}}})}};
};

TEST_F(SITreeReportTest, FileAndTreeGetHeaderCommentsRootAndTables) {
    auto report = makeReport();
    auto patTable = newPatTable(patSections);
    auto pmtTable = newPmtTable(pmtSections, nullptr);
    EXPECT_EQ(report->reset(), 0);
    report->onInput("/captures/mux.ts");
    // A table call returns 1 when the table was written; the tests below get -1 for one that was
    // kept out.
    EXPECT_EQ(report->onPAT(patTable.get()), 1);
    EXPECT_EQ(report->onPMT(pmtTable.get()), 1);
    report->onEnd();
    EXPECT_EQ(report->finish(), 0);

    const std::string path = dir.file("si/mux.ts.xml");
    const std::string outline = testing::xmlOutline(path);
    // rfind with position 0 is a prefix test: the two comments must come before the root, and the
    // PAT must be the first table in it.
    EXPECT_EQ(outline.rfind("#comment: Report generated Orvane build 4\n#comment: /captures/mux.ts\nSI\n  PAT\n", 0), 0u)
        << outline;
    EXPECT_NE(outline.find("\n  PMT\n"), std::string::npos);
    ASSERT_EQ(treeView.docs.size(), 1u);
    // The view is given the full input path, while the XML file is named after its last component
    // only.
    EXPECT_EQ(treeView.names[0], "/captures/mux.ts");
    EXPECT_EQ(treeView.docs[0]->outline, outline);
    EXPECT_TRUE(treeView.docs[0]->released);
}

TEST_F(SITreeReportTest, MissingSiFolderStillFeedsTheTree) {
    // Removed before the report opens the input, so the file view has nowhere to write. The tree
    // view must get its document regardless.
    std::filesystem::remove_all(dir.file("si"));
    auto report = makeReport();
    auto patTable = newPatTable(patSections);
    report->onInput("/captures/mux.ts");
    report->onPAT(patTable.get());
    report->onEnd();
    ASSERT_EQ(treeView.docs.size(), 1u);
    EXPECT_NE(treeView.docs[0]->outline.find("  PAT\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("si/mux.ts.xml")));
}

TEST_F(SITreeReportTest, HostileInputNameGivesWellFormedFile) {
    auto report = makeReport();
    // Each odd part breaks XML in its own way once the name is put in the header comment: "--" may
    // not stand inside a comment, 0x01 is no XML 1.0 character, and 0xFF is never valid UTF-8.
    const std::string name = std::string("/captures/a--b\x01-") + "\xFF.ts";
    report->onInput(name.c_str());
    report->onEnd();
    // The file name keeps the raw bytes; only the text inside the document has to change.
    const std::string path = dir.file("si/a--b\x01-\xFF.ts.xml");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(testing::isWellFormedXml(path)) << testing::readFile(path);
    EXPECT_NE(testing::xmllintStatus(path), 1);
}

TEST_F(SITreeReportTest, NextInputClosesDocumentsLeftOpen) {
    auto report = makeReport();
    report->onInput("/captures/first.ts");
    report->onInput("/captures/second.ts");  // the first input never ended
    report->onEnd();
    // The first file parses only if its root was closed, which the second onInput has to do in
    // place of the missing onEnd.
    EXPECT_TRUE(testing::isWellFormedXml(dir.file("si/first.ts.xml")));
    EXPECT_TRUE(testing::isWellFormedXml(dir.file("si/second.ts.xml")));
    ASSERT_EQ(treeView.docs.size(), 2u);
    EXPECT_TRUE(treeView.docs[0]->released);
    // Tables after the end of an input reach no released document.
    auto patTable = newPatTable(patSections);
    report->onPAT(patTable.get());
    EXPECT_EQ(treeView.docs[1]->outline.find("PAT"), std::string::npos);
}

// Which tables the settings keep out of both documents.
TEST_F(SITreeReportTest, ExcludedTablesReachNeitherDocument) {
    // One combination of settings, with the root elements that must and must not appear. The
    // crossCarried flag governs the tables of other networks and streams (SDTo, NITo), batExcluded
    // the table_id 0x4A.
    struct Case {
        const char* what;
        bool crossCarried;
        bool batExcluded;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"everything on", true, false, {"SDT", "SDTo", "NIT", "NITo", "BAT"}, {}},
        {"BAT excluded", true, true, {"SDT", "SDTo", "NIT", "NITo"}, {"BAT"}},
        {"cross-carried SI off", false, false, {"SDT", "NIT", "BAT"}, {"SDTo", "NITo"}},
    };
    // The first argument chooses actual (true) or other (false). The ids differ as well, so the
    // two are separate sub-tables.
    FixtureSections sdtActual{0x0011, {sdt(true, 0x1004, 0x233A, {{0x0101}})}};
    FixtureSections sdtOther{0x0011, {sdt(false, 0x2004, 0x233A, {{0x0201}})}};
    FixtureSections nitActual{0x0010, {nit(true, 0x3005, {}, {{0x1004, 0x233A}})}};
    FixtureSections nitOther{0x0010, {nit(false, 0x3006, {}, {{0x2004, 0x233A}})}};
    FixtureSections batSections{0x0011, {bat(0x0BB8, {}, {{0x1004, 0x233A}})}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.setCrossCarried(c.crossCarried ? 1 : 0);
        // Both branches are needed because the settings outlive a case: without the enable, the
        // third case would inherit the exclusion of the second and lose its BAT.
        if (c.batExcluded) {
            settings.disableTableId(0x4A);
        } else {
            settings.enableTableId(0x4A);
        }
        // The view collects documents across reports, and the check below expects the one of this
        // case alone.
        treeView.docs.clear();
        auto report = makeReport();
        report->onInput("/captures/mux.ts");
        auto s1 = newSdtTable(sdtActual, nullptr);
        auto s2 = newSdtTable(sdtOther, nullptr);
        auto n1 = newNitTable(nitActual, nullptr, nullptr);
        auto n2 = newNitTable(nitOther, nullptr, nullptr);
        auto b = newBatTable(batSections, nullptr);
        report->onSDT(s1.get());
        report->onSDT(s2.get());
        report->onNIT(n1.get());
        report->onNIT(n2.get());
        EXPECT_EQ(report->onBAT(b.get()), c.batExcluded ? -1 : 1);
        report->onEnd();
        const std::string file = testing::xmlOutline(dir.file("si/mux.ts.xml"));
        ASSERT_EQ(treeView.docs.size(), 1u);
        EXPECT_EQ(treeView.docs[0]->outline, file);
        for (const std::string& root : c.present) {
            // Matching the whole line keeps "SDT" from being found in "SDTo", which matters when
            // only one of them may be present.
            EXPECT_NE(file.find("\n  " + root + "\n"), std::string::npos) << root;
        }
        for (const std::string& root : c.absent) {
            EXPECT_EQ(file.find("\n  " + root + "\n"), std::string::npos) << root;
        }
    }
}

// Present/following goes into the SI documents, a schedule into a file of its own, and each can be
// switched off by table_id without touching the other. The path is built from the original network
// id and the transport stream id in hex and the service id in decimal: 0x0101 gives
// Service257.xml, 0x0202 Service514.xml.
TEST_F(SITreeReportTest, EitScheduleGoesToItsServiceDocument) {
    const test::EitEvent event{0x0102, utcTime(2019, 1, 22, 6, 0, 0), bcdDuration(1, 0, 0)};
    FixtureEitSections pfStore(0x0012, 0, {eit(0x4E, 0x0101, 0x1004, 0x233A, {event})});
    // The last kind is 2, schedule actual, where the present/following store has 0. The fixture
    // hands out sections with table_id 0x50 and above only for a kind other than 0.
    FixtureEitSections scheduleStore(0x0012, 2, {eit(0x50, 0x0101, 0x1004, 0x233A, {event})});
    FixtureEitSections emptyStore(0x0012, 2, {eit(0x50, 0x0202, 0x1004, 0x233A, {})});
    auto pf = newEitTable(pfStore, 0x233A, 0x1004, 0x0101, 0);
    auto schedule = newEitTable(scheduleStore, 0x233A, 0x1004, 0x0101, 1);
    auto empty = newEitTable(emptyStore, 0x233A, 0x1004, 0x0202, 1);
    const std::string eitFolder = dir.file("demux/mux.ts/EIT/0x233a/0x1004");

    // Excluded schedules make no file; present/following still reaches both documents.
    settings.disableTableId(0x50);
    auto report = makeReport();
    report->onInput("/captures/mux.ts");
    EXPECT_EQ(report->onEIT(pf.get()), 1);
    EXPECT_EQ(report->onEIT(schedule.get()), -1);
    report->onEnd();
    EXPECT_FALSE(std::filesystem::exists(eitFolder + "/Service257.xml"));
    EXPECT_NE(testing::xmlOutline(dir.file("si/mux.ts.xml")).find("\n  EITpf\n"), std::string::npos);

    // The settings change between two inputs of the same report, so they must take effect without
    // building a new one. The exclusion is now the other way round.
    settings.enableTableId(0x50);
    settings.disableTableId(0x4E);
    report->onInput("/captures/mux.ts");
    EXPECT_EQ(report->onEIT(pf.get()), -1);
    EXPECT_EQ(report->onEIT(schedule.get()), 1);
    EXPECT_EQ(report->onEIT(empty.get()), -1);  // no events, no file
    report->onEnd();
    const std::string siFile = testing::xmlOutline(dir.file("si/mux.ts.xml"));
    // Searching for the bare "EIT" rules out both EITpf and EITsch: an accepted schedule leaves no
    // trace in the SI document either.
    EXPECT_EQ(siFile.find("EIT"), std::string::npos) << siFile;
    EXPECT_FALSE(std::filesystem::exists(eitFolder + "/Service514.xml"));
    // The schedule budget took what the file holds.
    EXPECT_EQ(report->scheduleBytesWritten(), std::filesystem::file_size(eitFolder + "/Service257.xml"));
    const std::string serviceFile = testing::xmlOutline(eitFolder + "/Service257.xml");
    EXPECT_EQ(serviceFile.rfind("#comment: Report generated Orvane build 4\n#comment: /captures/mux.ts\nSI\n  EITsch\n", 0), 0u)
        << serviceFile;
}

// The top-level tables of an outline, in order ("PAT", "PMT", ...).
std::vector<std::string> tablesOf(const std::string& outline) {
    std::vector<std::string> tables;
    std::istringstream lines(outline);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ') tables.push_back(line.substr(2));
    return tables;
}

// The SI tree documents of a scan take what the XML file holds: each input's frame (declaration,
// header comments, root) and every table, weighed before it is written. A table is written when
// it fits what is left, in the file and in the desktop program's tree alike; the first that does
// not, and every later one, are left out, both documents end well-formed, and the end of each
// input counts in one row the tables it kept out. The limit holds for the whole scan (a second
// input has no room even for its frame and gets no table) and starts afresh with the next scan.
TEST_F(SITreeReportTest, TablesPastTheLimitOfTheScanReachNeitherDocumentAndOneRowCountsThem) {
    auto patTable = newPatTable(patSections);
    auto pmtTable = newPmtTable(pmtSections, nullptr);
    constexpr int kPairs = 5;
    // Feeds one whole input of ten tables. The return values are ignored because in most cases
    // some tables are refused on purpose; the callers judge by the documents and the rows.
    const auto writeTables = [&](SITreeReport& report, const char* input) {
        report.onInput(input);
        for (int i = 0; i < kPairs; ++i) {
            report.onPAT(patTable.get());
            report.onPMT(pmtTable.get());
        }
        report.onEnd();
    };

    // What the documents weigh after their frame and after each table (an input name as long as
    // the scans' below): the bytes the file holds at each point.
    std::vector<uint64_t> weights;
    {
        auto report = makeReport();
        report->reset();
        report->onInput("/captures/wgt.ts");
        // Index n holds the bytes with n tables written: 0 is the frame alone, 1 adds the first
        // PAT, 2 the first PMT, up to 10.
        weights.push_back(report->writtenBytes());
        for (int i = 0; i < kPairs; ++i) {
            report->onPAT(patTable.get());
            weights.push_back(report->writtenBytes());
            report->onPMT(pmtTable.get());
            weights.push_back(report->writtenBytes());
        }
        report->onEnd();
        // The last weight was taken before onEnd, yet equals the finished file, so the closing of
        // the root is already counted in the frame. A limit therefore covers the complete file.
        EXPECT_EQ(weights.back(), std::filesystem::file_size(dir.file("si/wgt.ts.xml")));
        EXPECT_TRUE(sink.rows().empty());
    }
    // The cases below index up to weights[10].
    ASSERT_EQ(weights.size(), size_t(2 * kPairs + 1));

    struct Case {
        const char* name;
        uint64_t limit;
        size_t written;  // of the 10 tables, alternately PAT and PMT
    };
    // The limits sit on both sides of the boundary: a table that ends exactly at the limit is
    // written, and one byte less drops it. So weights[2] - 1 leaves only the PAT, and weights[10]
    // - 1 leaves nine tables.
    const Case cases[] = {
        {"TheFrameOnly", weights[0], 0},
        {"TheFirstTableFitsExactly", weights[1], 1},
        {"OneByteShortOfTheSecond", weights[2] - 1, 1},
        {"AllFitExactly", weights[2 * kPairs], 2 * kPairs},
        {"TheLastDoesNotFit", weights[2 * kPairs] - 1, 2 * kPairs - 1},
        {"Unlimited", SITreeReport::kDocumentBytes, 2 * kPairs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        treeView.docs.clear();
        treeView.names.clear();
        RecordingViolationSink rows;
        SITreeView* views[] = {fileView.get(), &treeView};
        // Built here rather than with makeReport, so that each case has its own sink and its rows
        // can be compared as a complete list.
        auto report = newSITreeReport(&settings, views, serviceDocs.get(), &rows, c.limit);
        report->reset();
        writeTables(*report, "/captures/mux.ts");
        // The second input shows that the limit is not granted anew for each input.
        writeTables(*report, "/captures/next.ts");

        const std::string path = dir.file("si/mux.ts.xml");
        EXPECT_TRUE(testing::isWellFormedXml(path));
        // The weights were measured on another file, so this holds only while both input paths
        // have the same length, as the path is part of the frame.
        EXPECT_EQ(std::filesystem::file_size(path), weights[c.written]);
        EXPECT_LE(std::filesystem::file_size(path), c.limit);
        const std::string outline = testing::xmlOutline(path);
        std::vector<std::string> expected;
        for (size_t i = 0; i < c.written; ++i) expected.push_back(i % 2 == 0 ? "PAT" : "PMT");
        EXPECT_EQ(tablesOf(outline), expected);
        ASSERT_EQ(treeView.docs.size(), 2u);
        EXPECT_EQ(treeView.docs[0]->outline, outline);  // the desktop's tree holds what the file holds
        EXPECT_TRUE(tablesOf(treeView.docs[1]->outline).empty() || c.limit == SITreeReport::kDocumentBytes);
        EXPECT_TRUE(testing::isWellFormedXml(dir.file("si/next.ts.xml")));

        const size_t notWritten = 2 * kPairs - c.written;
        std::vector<std::string> texts;
        for (const auto& row : rows.rows())
            texts.push_back(row.ruleId + "|" + std::to_string(row.severity) + "|" + row.text);
        // The row text states the limit in whole KiB, rounded down by the shift: 1500 bytes would
        // read as 1 KiB.
        const auto row = [&](const char* input, size_t tables) {
            return "SITree.OutputLimit|1|SI tree of " + std::string(input) + ": " + std::to_string(tables) +
                   " tables not written, the scan's SI tree document limit (" + std::to_string(c.limit >> 10) +
                   " KiB) was reached";
        };
        if (c.limit == SITreeReport::kDocumentBytes) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        std::vector<std::string> expectedRows;
        // An input that lost nothing gives no row, as in the case where all ten fit. The second
        // input loses its ten tables under every limited case.
        if (notWritten > 0) expectedRows.push_back(row("/captures/mux.ts", notWritten));
        expectedRows.push_back(row("/captures/next.ts", 2 * kPairs));
        EXPECT_EQ(texts, expectedRows);
        // The counter adds up over the scan: with one table written it is 9 + 10 = 19.
        EXPECT_EQ(report->tablesNotWritten(), notWritten + 2 * kPairs);

        // The next scan writes again.
        report->reset();
        writeTables(*report, "/captures/mux.ts");
        // The same tables as in the first scan: reset gives back the full limit, and the file is
        // written anew, not appended to.
        EXPECT_EQ(tablesOf(testing::xmlOutline(path)), expected);
    }
}

}  // namespace
}  // namespace orv
