// The SI tree report over the PAT, PMTs, NIT, SDT, TDT and TOT of every real capture: the XML
// file is well-formed (xmllint accepts it), the desktop tree gets the same tree, and the PAT and
// PMT elements list the programs and PIDs that the capture's own sections carry.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/common/EngineSettings.h"
#include "engine/core/common/OutputFolders.h"
#include "engine/reports/SITreeReport.h"
#include "engine/reports/tree/NamedXmlDocFactory.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"
#include "tests/reports/CaptureSections.h"
#include "tests/reports/TableFixtures.h"
#include "support/CaptureNames.h"

namespace orv {
namespace {

using testing::CaptureFile;
using testing::FixtureSections;
using testing::firstSubTable;

// One entry of the PAT loop. Number 0 is kept like the others, although its PID is the network PID
// and leads to no PMT.
struct Program {
    uint16_t number;
    uint16_t pid;
};

// program_number and PID of every PAT entry, read straight from the sections.
std::vector<Program> patEntries(const std::vector<std::vector<uint8_t>>& sections) {
    std::vector<Program> out;
    for (const auto& s : sections) {
        // The 12-bit section_length counts the bytes after the third one, so 3 + length is the
        // whole section and the last 4 are the CRC. With one program the length is 13 and end is
        // 12: the loop reads bytes 8 to 11 and stops.
        const std::size_t end = 3 + (((s[1] & 0x0F) << 8) | s[2]) - 4;
        for (std::size_t i = 8; i + 4 <= end; i += 4) {
            // The top three bits of the PID field are reserved, hence the mask 0x1F.
            out.push_back({static_cast<uint16_t>((s[i] << 8) | s[i + 1]),
                           static_cast<uint16_t>(((s[i + 2] & 0x1F) << 8) | s[i + 3])});
        }
    }
    return out;
}

// The elementary PIDs of a PMT, read straight from its sections.
std::vector<uint16_t> pmtStreamPids(const std::vector<std::vector<uint8_t>>& sections) {
    std::vector<uint16_t> out;
    for (const auto& s : sections) {
        const std::size_t end = 3 + (((s[1] & 0x0F) << 8) | s[2]) - 4;
        // Bytes 10 and 11 hold program_info_length; the program descriptors have to be skipped to
        // reach the first stream. With 6 descriptor bytes the streams start at 18.
        std::size_t i = 12 + (((s[10] & 0x0F) << 8) | s[11]);
        while (i + 5 <= end) {
            out.push_back(static_cast<uint16_t>(((s[i + 1] & 0x1F) << 8) | s[i + 2]));
            // A stream entry is five fixed bytes plus its ES descriptors, so an ES_info_length of
            // 3 moves on by 8.
            i += 5 + (((s[i + 3] & 0x0F) << 8) | s[i + 4]);
        }
    }
    return out;
}

// The caller passes the format because the two tables print PIDs differently: 0x10 is "0x10" in
// the PAT element and "0x0010" in a PMT stream.
std::string hex(const char* format, unsigned value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST(SITreeCaptures, PatAndPmtOfEveryCaptureInWellFormedDocuments) {
    const std::filesystem::path streams(test::streamsDir());
    if (!std::filesystem::is_directory(streams)) GTEST_SKIP() << "no captures in " << streams;
    // These counters are checked after the loop, so a folder whose captures were all skipped
    // cannot pass.
    int checked = 0;
    int networkTables = 0;
    int serviceTables = 0;
    int timeTables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(streams)) {
        const std::string path = entry.path().string();
        const std::string ext = entry.path().extension().string();
        if (ext != ".ts" && ext != ".mts") continue;
        SCOPED_TRACE(path);
        const CaptureFile capture(path);
        if (!capture.isTransportStream()) continue;
        const auto patSections = firstSubTable(capture, 0x0000, 0x00, -1);
        if (patSections.empty()) continue;

        // A fresh folder for each capture: the XML file read below can only come from this report.
        testing::ScratchDir dir;
        EngineSettings settings;
        OutputFolders folders;
        std::filesystem::create_directories(dir.file("si"));
        folders.setSIFolder(dir.file("si").c_str());
        auto fileView = newNamedXmlDocFactory(&folders);
        testing::OutlineTreeView treeView;
        // Both views are declared before the report, so they outlive it. No service document
        // factory is passed, as no EIT is fed here.
        SITreeView* views[] = {fileView.get(), &treeView};
        auto report = newSITreeReport(&settings, views, nullptr);

        report->onInput(path.c_str());
        FixtureSections patSet(0x0000, patSections);
        auto pat = newPatTable(patSet);
        report->onPAT(pat.get());
        std::vector<std::string> expected;
        for (const Program& p : patEntries(patSections)) {
            // Number and PID are searched as one string of two adjacent lines, which ties the PID
            // to its own program.
            expected.push_back("        ProgramNumber: " + std::to_string(p.number) + "\n        PID: " +
                               hex("0x%X", p.pid) + "\n");
            if (p.number == 0) continue;
            // Several programs may share a PMT PID, so the program number selects the sub-table
            // too. A program without a PMT in the capture still has to be listed in the PAT
            // element.
            const auto pmtSections = firstSubTable(capture, p.pid, 0x02, p.number);
            if (pmtSections.empty()) continue;
            FixtureSections pmtSet(p.pid, pmtSections);
            auto pmt = newPmtTable(pmtSet, nullptr);
            report->onPMT(pmt.get());
            expected.push_back("    @program=" + std::to_string(p.number) + "\n");
            for (const uint16_t pid : pmtStreamPids(pmtSections)) {
                expected.push_back("ElementaryPID: " + hex("0x%04X", pid) + "\n");
            }
        }
        // The network and service tables, actual and other, and the time tables, as they come.
        for (const uint8_t tableId : {0x40, 0x41}) {
            const auto sections = firstSubTable(capture, 0x0010, tableId, -1);
            if (sections.empty()) continue;
            FixtureSections set(0x0010, sections);
            auto nit = newNitTable(set, nullptr, nullptr);
            report->onNIT(nit.get());
            ++networkTables;
            // The line breaks on both sides make the match exact: "\n  NIT\n" is not found in the
            // line of a NITo.
            expected.push_back((tableId == 0x40 ? "\n  NIT\n" : "\n  NITo\n"));
        }
        for (const uint8_t tableId : {0x42, 0x46}) {
            const auto sections = firstSubTable(capture, 0x0011, tableId, -1);
            if (sections.empty()) continue;
            FixtureSections set(0x0011, sections);
            auto sdt = newSdtTable(set, nullptr);
            report->onSDT(sdt.get());
            ++serviceTables;
            expected.push_back((tableId == 0x42 ? "\n  SDT\n" : "\n  SDTo\n"));
        }
        for (const uint8_t tableId : {0x70, 0x73}) {
            const auto section = firstShortSection(capture, 0x0014, tableId);
            if (section.empty()) continue;
            auto time = newTdtTotTable(section, nullptr, 0x0014);
            if (time == nullptr) continue;
            report->onTimeTable(time.get());
            ++timeTables;
            expected.push_back((tableId == 0x70 ? "\n  TDT\n" : "\n  TOT\n"));
        }
        // Ends the input and completes the file; it has to come before the file is parsed.
        report->onEnd();

        const std::string xmlPath = dir.file("si/" + entry.path().filename().string() + ".xml");
        ASSERT_TRUE(testing::isWellFormedXml(xmlPath));
        if (checked == 0) {
            // Comparing with 1 lets -1 pass, the status when xmllint is not installed.
            EXPECT_NE(testing::xmllintStatus(xmlPath), 1);  // the same parser, once
        }
        const std::string outline = testing::xmlOutline(xmlPath);
        ASSERT_EQ(treeView.docs.size(), 1u);
        EXPECT_EQ(treeView.docs[0]->outline, outline);
        for (const std::string& line : expected) {
            // Only presence is checked here, neither order nor count.
            EXPECT_NE(outline.find(line), std::string::npos) << line;
        }
        ++checked;
    }
    EXPECT_GT(checked, 10);
    EXPECT_GE(networkTables, 5);
    EXPECT_GT(serviceTables, 5);
    EXPECT_GT(timeTables, 5);
}

}  // namespace
}  // namespace orv
