// Streams whose SI changes without end, scanned by the whole engine with every switch on and with
// small bounds, each at two lengths: past its bound, what a scan writes and lists is the same at
// either length. A bouquet_id running through its values while each bouquet's version keeps
// changing writes a table into the SI tree documents and a BAT.VersionChange row with every
// section; a PMT whose every new version repeats its findings gives their rows again with each.
// The SI tree document ends well-formed at its limit (the desktop program's tree as well) with one
// row that counts the tables not written; each rule lists its first rows and one row that counts
// the rest; the violation count of the scan still counts every finding.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "SoundScan.h"
#include "app/WholeRoad.h"
#include "engine/reports/SITreeReport.h"
#include "support/TsBuilder.h"

namespace orv::test::hostile::sichurn {
namespace {

constexpr uint64_t kTreeBytes = 64 << 10;
constexpr size_t kRowsPerRule = 100;

struct Scanned {
    std::string input;
    std::vector<std::string> faults;
    std::string tree;                     // the SI tree document
    std::vector<std::string> desktopTree;  // the calls the desktop program's tree received, per document
    ListLines lists;
    int32_t violations = 0;                // the scan's violation count
};

Scanned scan(const Bytes& stream, EngineOptions options)
{
    WholeRoad road({}, options);
    const std::string input = road.folder() + "/churn.ts";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    Watchdog watchdog(std::chrono::seconds(120));
    watchdog.arm("churn.ts", "");
    const int result = road.scan(input);
    watchdog.disarm();
    Scanned s;
    s.input = input;
    s.faults = faultsOfScan(road, result);
    // The input's path (in a folder of each scan's own) as one name.
    const auto named = [&input](std::string text) {
        for (size_t at = text.find(input); at != std::string::npos; at = text.find(input, at))
            text.replace(at, input.size(), "churn.ts");
        return text;
    };
    const FolderBytes files = road.outputs();
    if (auto tree = files.find("si/churn.ts.xml"); tree != files.end())
        s.tree = named(tree->second);
    for (const std::string& calls : road.treeCalls())
        s.desktopTree.push_back(named(calls));
    s.lists = road.lists();
    s.violations = road.engine().scanProgress()->state().violations;
    return s;
}

EngineOptions smallBounds()
{
    EngineOptions options;
    options.siTreeBytes = kTreeBytes;
    options.rowsPerRule = kRowsPerRule;
    return options;
}

// The rows of a list whose rule is ruleId, without their priority and the rest.
std::vector<std::string> rowsOf(const std::vector<std::string>& rows, const std::string& ruleId)
{
    std::vector<std::string> found;
    for (const std::string& row : rows)
        if (row.rfind(ruleId + "|", 0) == 0)
            found.push_back(row.substr(0, row.find("| p")));
    return found;
}

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Sections of 64 bouquets in turn, each a new version of its bouquet.
constexpr int kBouquets = 64;

Bytes bouquetChurn(int sections)
{
    TsBuilder ts;
    for (int i = 0; i < sections; ++i) {
        SectionHeader header;
        header.version = uint8_t((i / kBouquets) % 32);
        ts.section(0x0011, bat(uint16_t(0x1000 + i % kBouquets), networkNameDescriptor("Bouquet"),
                               {{uint16_t(i % kBouquets), 0x0001}}, header));
    }
    return ts.bytes();
}

TEST(HostileSiChurn, BouquetVersionChurnWritesTheSameTreeAndRowsAtTwoLengths)
{
    Scanned first;
    for (int sections : {2000, 4000}) {
        SCOPED_TRACE(::testing::Message() << sections << " BAT sections");
        const Scanned s = scan(bouquetChurn(sections), smallBounds());
        EXPECT_TRUE(s.faults.empty()) << ::testing::PrintToString(s.faults);

        // The document ends at its limit, well-formed (a fault otherwise), the last table whole: the
        // tables are weighed as the file holds them and written while they fit.
        const size_t written = occurrences(s.tree, "<BAT>");
        EXPECT_GT(written, 10u);
        EXPECT_LT(written, size_t(sections) / 4);
        const size_t table = s.tree.size() / written;
        EXPECT_LE(s.tree.size(), kTreeBytes);
        EXPECT_GE(s.tree.size(), kTreeBytes - table);
        const std::vector<std::string> limitRows = rowsOf(s.lists.at("VIOLATIONS"), "SITree.OutputLimit");
        ASSERT_EQ(limitRows.size(), 1u);
        EXPECT_EQ(limitRows[0], "SITree.OutputLimit|SI tree of " + s.input + ": " + std::to_string(sections - written) +
                                    " tables not written, the scan's SI tree document limit (64 KiB) was reached");

        // A change of every section after each bouquet's first: the first rows, one that counts
        // the rest.
        const std::vector<std::string> changes = rowsOf(s.lists.at("DYNAMICCHANGES"), "BAT.VersionChange");
        ASSERT_EQ(changes.size(), kRowsPerRule + 1);
        EXPECT_EQ(changes.back(), "BAT.VersionChange|and " + std::to_string(sections - kBouquets - kRowsPerRule) +
                                      " more of this rule, not listed");

        if (first.tree.empty()) {
            first = s;
            continue;
        }
        EXPECT_EQ(s.tree, first.tree);
        EXPECT_TRUE(s.desktopTree == first.desktopTree) << "the desktop program's tree differs";
        const std::vector<std::string> firstChanges = rowsOf(first.lists.at("DYNAMICCHANGES"), "BAT.VersionChange");
        EXPECT_EQ(std::vector<std::string>(changes.begin(), changes.end() - 1),
                  std::vector<std::string>(firstChanges.begin(), firstChanges.end() - 1));
    }
}

// Bouquets named with characters the file holds escaped, several bytes each ('&' as "&amp;", '<'
// as "&lt;", a quote as "&quot;"), or with DVB control codes: the limit weighs what the file
// holds, so the document stays within it, holds only whole BAT tables, ends well-formed and one
// row counts the tables left out.
TEST(HostileSiChurn, BouquetNamesThatTheFileEscapesStayWithinTheLimit)
{
    struct Case {
        const char* name;
        Bytes bouquetName;  // the bytes of the bouquet_name_descriptor
        size_t fileBytesPerNameByte;
    };
    const Case cases[] = {
        {"Ampersands", Bytes(200, '&'), 5},
        {"LessThans", Bytes(200, '<'), 4},
        {"Quotes", Bytes(200, '"'), 6},
        // Line feeds (0x8A) between emphasis codes and C0 bytes, which the text decoding drops.
        {"ControlCodes", [] {
             Bytes name;
             for (int i = 0; i < 50; ++i)
                 name.insert(name.end(), {0x86, 0x8A, 0x01, 0x87});
             return name;
         }(), 0},
    };
    constexpr int kSections = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsBuilder ts;
        for (int i = 0; i < kSections; ++i) {
            SectionHeader header;
            header.version = uint8_t((i / kBouquets) % 32);
            ts.section(0x0011, bat(uint16_t(0x1000 + i % kBouquets), descriptor(0x47, c.bouquetName),
                                   {{uint16_t(i % kBouquets), 0x0001}}, header));
        }
        const Scanned s = scan(ts.bytes(), smallBounds());
        EXPECT_TRUE(s.faults.empty()) << ::testing::PrintToString(s.faults);

        const size_t written = occurrences(s.tree, "<BAT>");
        ASSERT_GT(written, 0u);
        EXPECT_EQ(occurrences(s.tree, "</BAT>"), written);
        EXPECT_LT(written, size_t(kSections));
        EXPECT_LE(s.tree.size(), kTreeBytes);
        // Filled but for less than a table.
        EXPECT_GT(s.tree.size() + s.tree.size() / written, kTreeBytes);
        // The names are there, escaped.
        if (c.fileBytesPerNameByte > 0) {
            EXPECT_GE(s.tree.size(), written * c.bouquetName.size() * c.fileBytesPerNameByte);
        }
        const std::vector<std::string> limitRows = rowsOf(s.lists.at("VIOLATIONS"), "SITree.OutputLimit");
        ASSERT_EQ(limitRows.size(), 1u);
        EXPECT_EQ(limitRows[0], "SITree.OutputLimit|SI tree of " + s.input + ": " +
                                    std::to_string(kSections - written) +
                                    " tables not written, the scan's SI tree document limit (64 KiB) was reached");
    }
}

// A program whose every new PMT version lists ten MPEG audio streams without a language.
Bytes programChurn(int versions)
{
    std::vector<PmtStream> streams;
    for (uint16_t k = 0; k < 10; ++k)
        streams.push_back({0x03, uint16_t(0x0200 + k)});
    TsBuilder ts;
    for (int i = 0; i < versions; ++i) {
        if (i % 16 == 0)
            ts.section(0x0000, pat(1, {{1, 0x0100}}));
        SectionHeader header;
        header.version = uint8_t(i % 32);
        ts.section(0x0100, pmt(1, 0x1FFF, {}, streams, header));
    }
    return ts.bytes();
}

TEST(HostileSiChurn, ProgramVersionChurnListsTheSameRowsPerRuleAndCountsEveryFinding)
{
    std::vector<std::string> firstRows;
    for (int versions : {200, 400}) {
        SCOPED_TRACE(::testing::Message() << versions << " PMT versions");
        const Bytes stream = programChurn(versions);
        const Scanned bounded = scan(stream, smallBounds());
        const Scanned whole = scan(stream, {});
        EXPECT_TRUE(bounded.faults.empty()) << ::testing::PrintToString(bounded.faults);

        // Twenty findings a version (each stream without a language, and without a stream
        // identifier where streams share a type); the bound lists the first hundred and counts the
        // rest.
        const std::vector<std::string> all = rowsOf(whole.lists.at("VIOLATIONS"), "PMT.DescriptorOmitted");
        EXPECT_EQ(all.size(), size_t(20 * versions));
        const std::vector<std::string> rows = rowsOf(bounded.lists.at("VIOLATIONS"), "PMT.DescriptorOmitted");
        ASSERT_EQ(rows.size(), kRowsPerRule + 1);
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.end() - 1),
                  std::vector<std::string>(all.begin(), all.begin() + kRowsPerRule));
        EXPECT_EQ(rows.back(), "PMT.DescriptorOmitted|and " + std::to_string(all.size() - kRowsPerRule) +
                                   " more of this rule, not listed");
        EXPECT_EQ(bounded.violations, whole.violations);
        EXPECT_GE(bounded.violations, int32_t(all.size()));
        if (firstRows.empty())
            firstRows.assign(rows.begin(), rows.end() - 1);
        else
            EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.end() - 1), firstRows);
    }
}

}  // namespace
}  // namespace orv::test::hostile::sichurn
