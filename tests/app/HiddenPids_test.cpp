// PIDs that no table announces, with every analysis on: the hidden-PID tracker tells a PID of PES
// packets from a PID of sections by the bytes of its first unit start, so a video PID is never
// read as sections (its PES headers, 00 00 01 E0, would make up PAT sections), and a PID of
// sections keeps its dump.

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

// A first PAT without programs (so every other PID is unexpected at once), then an H.264 video PID
// 0x01A4 that nothing announces, joined in the middle of a PES packet, whose PES packets span five
// transport packets each, and a private section PID 0x0200 that nothing announces either.
TEST(HiddenPids, AnUnannouncedPesPidIsListedAsPesNotReadAsSections)
{
    TempFolder folder;
    TsBuilder ts;
    ts.section(0x0000, pat(0x0001, {}));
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
    const std::string path = ts.writeFile(folder.path() + "/hidden.ts");

    WholeRoad road;
    ASSERT_EQ(road.scan(path), 1);
    ListLines lists = road.lists();
    const std::vector<std::string> videoRows = rowsWith(lists["PIDLIST"], "0x01A4|");
    ASSERT_EQ(videoRows.size(), 1u);
    EXPECT_EQ(videoRows[0].rfind("0x01A4|Hidden PES Stream (stream_id 0xE0)|", 0), 0u) << videoRows[0];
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

}  // namespace
}  // namespace orv::test
