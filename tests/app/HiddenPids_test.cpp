// PIDs that no table announces, with every analysis on: the hidden-PID tracker tells a PID of PES
// packets from a PID of sections by the bytes of its first unit start, so a video PID is never
// read as sections (its PES headers, 00 00 01 E0, would make up PAT sections), and a PID of
// sections keeps its dump. The PES PID is told as such also in an input whose PSI never completes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "WholeRoad.h"
#include "engine/core/streams/HiddenPidTracker.h"
#include "core/engine/TempFolder.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

// The PSI given (none: an empty one), then an H.264 video PID 0x01A4 that nothing announces,
// joined in the middle of a PES packet, whose PES packets span five transport packets each, and a
// private section PID 0x0200 that nothing announces either; written at path.
std::string unannouncedPids(const std::string& path, const Bytes& psi)
{
    TsBuilder ts;
    if (!psi.empty())
        ts.section(0x0000, psi);
    PacketFields tail;
    tail.pid = 0x01A4;
    tail.payload.assign(184, 0x00);
    ts.packet(tail);
    for (uint8_t round = 0; round < 8; ++round) {
        ts.pes(0x01A4, pesOfLength(0xE0, 900));
        SectionHeader header;
        header.tableId = 0x90;
        header.tableIdExtension = round;
        ts.section(0x0200, longSection(header, Bytes(20, round)));
    }
    return ts.writeFile(path);
}

// The one PIDLIST row of the video PID says it carries PES packets of stream_id 0xE0.
void expectVideoListedAsPes(ListLines& lists)
{
    const std::vector<std::string> videoRows = rowsWith(lists["PIDLIST"], "0x01A4|");
    ASSERT_EQ(videoRows.size(), 1u);
    EXPECT_EQ(videoRows[0].rfind("0x01A4|Hidden PES Stream (stream_id 0xE0)|", 0), 0u) << videoRows[0];
}

// A first PAT without programs, so every other PID is unexpected at once.
TEST(HiddenPids, AnUnannouncedPesPidIsListedAsPesNotReadAsSections)
{
    TempFolder folder;
    const std::string path = unannouncedPids(folder.path() + "/hidden.ts", pat(0x0001, {}));

    WholeRoad road;
    ASSERT_EQ(road.scan(path), 1);
    ListLines lists = road.lists();
    expectVideoListedAsPes(lists);
    EXPECT_TRUE(rowsWith(lists["REPETITION"], "|0x01A4|").empty());
    EXPECT_TRUE(rowsWith(lists["SECTIONLIST"], "|0x01A4|").empty());
    const std::string hidden = road.demuxFolder() + "/hidden.ts/HIDDEN";
    EXPECT_FALSE(std::filesystem::exists(hidden + "/pid0x1a4"));
    // The section PID is dumped from the packet after the one that showed its kind. Its tables are
    // no table the stream signals: they are not timed, so the repetition list is the one a scan
    // without hidden PIDs gives.
    EXPECT_TRUE(std::filesystem::exists(hidden + "/pid0x200/Table0x90.txt"));
    EXPECT_TRUE(rowsWith(lists["REPETITION"], "|0x0200|").empty());
    EXPECT_EQ(rowsWith(lists["PIDLIST"], "0x0200|Hidden Sections Table 0x90 (0x07)|").size(), 1u);

    HiddenPidTracker& tracker = *road.engine().hiddenPidTracker();
    EXPECT_EQ(tracker.dumperCount(), 1u);
    const HiddenPidRecord* video = tracker.findRecord(0x01A4);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->pesStreamId, 0xE0);
}

// The same PIDs in inputs whose PSI never completes: none at all, or a PAT whose program never
// sends its PMT. The expected PIDs are never registered, so nothing is dumped; the PES PID is still
// told by its bytes, as in an input whose PSI completes, and listed as PES.
TEST(HiddenPids, APesPidIsListedAsPesAlsoWhenThePsiNeverCompletes)
{
    struct Case {
        const char* name;
        Bytes psi;
    };
    const Case cases[] = {
        {"no PAT", {}},
        {"a PAT whose program sends no PMT", pat(0x0001, {{1, 0x0100}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = unannouncedPids(folder.path() + "/nopsi.ts", c.psi);

        WholeRoad road;
        ASSERT_EQ(road.scan(path), 1);
        ListLines lists = road.lists();
        expectVideoListedAsPes(lists);
        // Sections are dumped only once the PSI is complete.
        EXPECT_EQ(rowsWith(lists["PIDLIST"], "0x0200|Hidden unknown type|").size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(road.demuxFolder() + "/nopsi.ts/HIDDEN"));
        HiddenPidTracker& tracker = *road.engine().hiddenPidTracker();
        EXPECT_FALSE(tracker.isRegistered());
        EXPECT_EQ(tracker.dumperCount(), 0u);
    }
}

// A hidden PID whose sections never come whole (each section_length runs 1,000 bytes past what is
// sent, and the next unit start cuts it) gets its dumper, which writes nothing: the folders its
// path made go when the input ends, "HIDDEN" too, so no empty folder is left. A PID whose sections
// do come whole keeps its dump beside it.
TEST(HiddenPids, ADumperThatWroteNothingLeavesNoFolder)
{
    for (const bool otherDumped : {false, true}) {
        SCOPED_TRACE(otherDumped ? "beside a PID dumped" : "alone");
        TempFolder folder;
        TsBuilder ts;
        ts.section(0x0000, pat(0x0001, {}));
        SectionHeader header;
        header.tableId = 0x90;
        Bytes cut = longSection(header, Bytes(20, 1));
        cut[1] = uint8_t((cut[1] & 0xF0) | 0x03);
        cut[2] = 0xE8;
        for (uint8_t round = 0; round < 8; ++round) {
            ts.section(0x0300, cut);
            if (otherDumped) {
                header.tableIdExtension = round;
                ts.section(0x0200, longSection(header, Bytes(20, round)));
            }
        }
        const std::string path = ts.writeFile(folder.path() + "/cut.ts");
        WholeRoad road;
        ASSERT_EQ(road.scan(path), 1);
        EXPECT_EQ(road.engine().hiddenPidTracker()->dumperCount(), otherDumped ? 2u : 1u);
        const std::string hidden = road.demuxFolder() + "/cut.ts/HIDDEN";
        EXPECT_FALSE(std::filesystem::exists(hidden + "/pid0x300"));
        EXPECT_EQ(std::filesystem::exists(hidden), otherDumped);
        EXPECT_EQ(std::filesystem::exists(hidden + "/pid0x200/Table0x90.txt"), otherDumped);
    }
}

// A section PID whose table 0x90 comes now and then as a section of only its 3 header bytes and
// one more (section_length 1): the dump writes what came under the table it came as, and makes
// no file of a table no section was of.
TEST(HiddenPids, ASectionOfFourBytesIsDumpedAsItsOwnTable)
{
    TempFolder folder;
    TsBuilder ts;
    ts.section(0x0000, pat(0x0001, {}));
    for (uint8_t round = 0; round < 8; ++round) {
        SectionHeader header;
        header.tableId = 0x90;
        header.tableIdExtension = round;
        ts.section(0x0200, longSection(header, Bytes(20, round)));
        ts.section(0x0200, Bytes{0x90, 0x70, 0x01, round});
    }
    const std::string path = ts.writeFile(folder.path() + "/short.ts");

    WholeRoad road;
    ASSERT_EQ(road.scan(path), 1);
    const std::string dumped = road.demuxFolder() + "/short.ts/HIDDEN/pid0x200";
    EXPECT_TRUE(std::filesystem::exists(dumped + "/Table0x90.txt"));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dumped))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"Table0x90.txt"});
}

}  // namespace
}  // namespace orv::test
