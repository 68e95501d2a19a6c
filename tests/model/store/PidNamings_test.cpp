// What the versions of the PAT, the CAT and the PMTs named each PID over an input, as the
// coordinator takes them: what the last version that named a PID called it, and whether its packets
// came while a version named it, as the PID usage map is told at the end of the input.

#include "engine/model/store/PidNamings.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/demux/PidStatistics.h"
#include "engine/model/store/PidUsageMap.h"
#include "model/store/ModelFixtures.h"
#include "support/ClockFeed.h"
#include "support/TsBuilder.h"

namespace orv {
namespace {

void countPackets(PidStatistics& statistics, uint16_t pid, int packets)
{
    for (int i = 0; i < packets; ++i) {
        test::PacketFields fields;
        fields.pid = pid;
        fields.continuityCounter = uint8_t(i & 0x0F);
        const test::Packet packet = test::makePacket(fields);
        statistics.countPacket(pid, packet.data(), uint32_t(packet.size()));
    }
}

// A PMT version that replaces a component, and one that names a PCR PID and an ECM PID no more:
// each PID it drops keeps what version 0 called it; what both versions name stays named.
TEST(PidNamings, ANewVersionEndsWhatItNoLongerNamesWithTheOldVersionsWords)
{
    PidNamings namings(nullptr);
    auto v0 = test::pmtTable(1, 0x01FF, {{0x02, 0x0200, test::caDescriptor(0x0100, 0x0250)}, {0x04, 0x0202}});
    auto v1 = test::pmtTable(1, 0x0201, {{0x02, 0x0201}, {0x04, 0x0202}}, 1);
    namings.takePmt(nullptr, *v0);
    for (uint16_t pid : {0x0200, 0x0202, 0x01FF, 0x0250})
        EXPECT_TRUE(namings.isNamed(pid)) << pid;
    namings.takePmt(v0.get(), *v1);

    struct Ended {
        uint16_t pid;
        uint16_t pcrProgram;
        const char* words;
    };
    for (const Ended& e : {Ended{0x0200, 0, "Program 1 MPEG-2 Video Stream"}, Ended{0x01FF, 1, "Program 1 PCR PID"},
                           Ended{0x0250, 0, "Program 1 ECM"}}) {
        SCOPED_TRACE(e.pid);
        EXPECT_FALSE(namings.isNamed(e.pid));
        const PidNamings::OfPid* ended = namings.find(e.pid);
        ASSERT_NE(ended, nullptr);
        EXPECT_EQ(ended->lastPcrProgram, e.pcrProgram);
        EXPECT_EQ(ended->lastLabel.rfind(e.words, 0), 0u) << ended->lastLabel;
    }
    // Named by both versions, or only by the new one: nothing ended.
    for (uint16_t pid : {0x0202, 0x0201}) {
        EXPECT_TRUE(namings.isNamed(pid));
        EXPECT_EQ(namings.find(pid)->lastLabel, "");
    }
    // The same PMT again ends and starts nothing.
    auto again = test::pmtTable(1, 0x0201, {{0x02, 0x0201}, {0x04, 0x0202}}, 1);
    namings.takePmt(v1.get(), *again);
    EXPECT_TRUE(namings.isNamed(0x0201));
    EXPECT_EQ(namings.find(0x0201)->namers, 1u);
}

// Where a naming began is where its version was placed (by the SI cache, else where the clock is as
// it is taken): a PID named, dropped and named again is timed from its naming again, one first named
// by a later version from that version, and a naming placed at or past the end of what was read ran
// nothing of it. At 1,000 bytes a second: version 0 at 1 s names 0x0200 and 0x0202, version 1 at
// 5 s drops 0x0200, version 2 at 8 s names it again and 0x0203, version 3 (placed at 12 s, taken
// with the clock at 13 s) names 0x0204, version 4 taken unplaced with the clock at 13 s names 0x0205.
TEST(PidNamings, APidIsTimedFromItsPresentNaming)
{
    StreamClock clock;
    test::runClock(clock, 1000);
    PidNamings namings(nullptr);
    namings.setStreamClock(&clock);
    struct Version {
        std::optional<uint64_t> placedAt;
        uint64_t clockAt;
        std::vector<uint16_t> components;
    };
    const Version versions[] = {
        {1000, 1000, {0x0200, 0x0202}},
        {5000, 5000, {0x0202}},
        {8000, 8000, {0x0200, 0x0202, 0x0203}},
        {12000, 13000, {0x0200, 0x0202, 0x0203, 0x0204}},
        {std::nullopt, 13000, {0x0200, 0x0202, 0x0203, 0x0204, 0x0205}},
    };
    std::unique_ptr<PmtTable> previous;
    for (size_t v = 0; v < std::size(versions); ++v) {
        std::vector<test::PmtStream> streams;
        for (uint16_t pid : versions[v].components)
            streams.push_back({0x02, pid});
        auto pmt = test::pmtTable(1, 0x1FFF, streams, uint8_t(v));
        if (versions[v].placedAt)
            pmt->placeAt(*versions[v].placedAt);
        clock.setPosition(versions[v].clockAt);
        namings.takePmt(previous.get(), *pmt);
        previous = std::move(pmt);
    }
    // The part read ends at 12.5 s.
    const std::unordered_map<uint16_t, uint64_t> ms = namings.msNamedBefore(12500);
    const std::unordered_map<uint16_t, uint64_t> expected = {
        {0x0200, 4500}, {0x0202, 11500}, {0x0203, 4500}, {0x0204, 500}, {0x0205, 0}};
    EXPECT_EQ(ms, expected);
}

// The CAT names its EMM PIDs until a version drops one; the PAT its PMT PIDs and the network PID;
// a PID two namers name stays named while one of them does.
TEST(PidNamings, TheCatAndThePatNameTheirPidsUntilAVersionDropsThem)
{
    PidNamings namings(nullptr);
    namings.takeCat(
        *test::catTable(test::concat({test::caDescriptor(0x0500, 0x0020), test::caDescriptor(0x0100, 0x0021)})));
    namings.takeCat(*test::catTable(test::caDescriptor(0x0100, 0x0021)));
    EXPECT_FALSE(namings.isNamed(0x0020));
    EXPECT_TRUE(namings.isNamed(0x0021));
    const std::string emm = namings.find(0x0020)->lastLabel;
    EXPECT_EQ(emm.rfind("EMM ", 0), 0u) << emm;
    EXPECT_NE(emm.find("(0x0500)"), std::string::npos) << emm;

    namings.takePat(*test::patTable(1, {{0, 0x0010}, {4, 0x0104}, {5, 0x0021}}));
    namings.takePat(*test::patTable(1, {{4, 0x0105}}));
    EXPECT_EQ(namings.find(0x0010)->lastLabel, "NIT");
    EXPECT_EQ(namings.find(0x0104)->lastLabel, "Program 4 PMT");
    EXPECT_TRUE(namings.isNamed(0x0105));
    // Still the CAT's EMM PID.
    EXPECT_TRUE(namings.isNamed(0x0021));
    EXPECT_EQ(namings.find(0x0021)->lastLabel, "Program 5 PMT");
}

// Whether a PID was named while its packets came, over PMT versions of program 1 that list audio
// 0x0205 or not: a PID named at the end (it has a record in the map) is judged by when its packets
// came as one no version names at the end is. Packets before program 1's first PMT version came
// before the tables could name them.
TEST(PidNamings, APidIsJudgedByWhenItsPacketsCameWhetherOrNotNamedAtTheEnd)
{
    struct Step {
        bool listed;  // a new PMT version, listing 0x0205 or not
        int packets;  // then packets of 0x0205
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        PidIdentity::Naming naming;
        bool referenced;
        int before = 0;  // packets of 0x0205 before the first version
    };
    using Naming = PidIdentity::Naming;
    const Case cases[] = {
        {"named first, carried while named", {{true, 5}}, Naming::Now, true},
        {"carried only before the first version, which names it", {{true, 0}}, Naming::Now, true, 5},
        {"carried only before the version that names it to the end", {{false, 5}, {true, 0}}, Naming::Now, false},
        {"carried before and while named", {{false, 5}, {true, 5}}, Naming::Now, true},
        {"carried only in a gap, the later naming lasting to the end", {{true, 0}, {false, 5}, {true, 0}}, Naming::Now,
         false},
        {"carried in a gap and while named", {{true, 3}, {false, 5}, {true, 0}}, Naming::Now, true},
        {"named, never carried", {{true, 0}}, Naming::Now, true},
        {"carried while named, then dropped", {{true, 5}, {false, 0}}, Naming::Earlier, true},
        {"carried while named, dropped, carried on", {{true, 5}, {false, 1}}, Naming::Earlier, false},
        {"carried only before a version that a later one drops", {{false, 5}, {true, 0}, {false, 0}}, Naming::Earlier,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PidStatistics statistics;
        PidNamings namings(&statistics);
        std::vector<std::unique_ptr<PmtTable>> versions;
        countPackets(statistics, 0x0205, c.before);
        for (const Step& step : c.steps) {
            std::vector<test::PmtStream> streams = {{0x02, 0x0200}};
            if (step.listed)
                streams.push_back({0x04, 0x0205});
            versions.push_back(test::pmtTable(1, 0x0200, streams, uint8_t(versions.size())));
            namings.takePmt(versions.size() > 1 ? versions[versions.size() - 2].get() : nullptr, *versions.back());
            countPackets(statistics, 0x0200, 1);
            countPackets(statistics, 0x0205, step.packets);
        }
        PidUsageMap map;
        if (c.steps.back().listed) {
            auto record = std::make_unique<PidUsageRecord>();
            record->pid = 0x0205;
            record->isProgramPid = 1;
            record->setLabel("Program 1 MPEG-2 Audio Stream");
            map.add(std::move(record));
        }
        namings.tellNamings(map);
        const PidIdentity identity = map.whatIs(0x0205);
        EXPECT_EQ(identity.naming, c.naming);
        EXPECT_EQ(identity.referenced(), c.referenced);
        EXPECT_EQ(identity.label(), "Program 1 MPEG-2 Audio Stream");
        // The video came while every version named it.
        EXPECT_FALSE(map.whatIs(0x0200).carriedUnnamed);
    }
}

// The PCR PID a version dropped: the map is told which program named it so, unless packets of it
// came after; a PID the kept tables name is told nothing of what named it earlier.
TEST(PidNamings, TheMapIsToldWhatNamedAPidEarlier)
{
    PidStatistics statistics;
    PidNamings namings(&statistics);
    namings.takePat(*test::patTable(1, {{0, 0x0010}, {2, 0x0111}, {3, 0x0112}}));
    auto pmt3 = test::pmtTable(3, 0x0112, {{0x04, 0x0111}});
    namings.takePmt(nullptr, *pmt3);
    countPackets(statistics, 0x0112, 10);
    namings.takePat(*test::patTable(1, {{0, 0x0010}}));
    // 0x0111 is still program 3's audio; 0x0112 is still its PCR PID; the PAT names them no more.
    EXPECT_TRUE(namings.isNamed(0x0111));
    EXPECT_TRUE(namings.isNamed(0x0112));
    auto pmt3v1 = test::pmtTable(3, 0x1FFF, {{0x04, 0x0113}}, 1);
    namings.takePmt(pmt3.get(), *pmt3v1);
    countPackets(statistics, 0x0111, 3);  // after every naming of it ended

    PidUsageMap map;
    namings.tellNamings(map);
    const PidIdentity pcr = map.whatIs(0x0112);
    EXPECT_EQ(pcr.naming, PidIdentity::Naming::Earlier);
    EXPECT_EQ(pcr.label(), "Program 3 PCR PID");
    ASSERT_NE(pcr.earlier, nullptr);
    EXPECT_EQ(pcr.earlier->pcrProgram, 3);
    EXPECT_TRUE(pcr.referenced());
    const PidIdentity audio = map.whatIs(0x0111);
    EXPECT_EQ(audio.naming, PidIdentity::Naming::Earlier);
    EXPECT_EQ(audio.label(), "Program 3 MPEG-2 Audio Stream");
    EXPECT_TRUE(audio.carriedUnnamed);
    EXPECT_FALSE(audio.referenced());
    // Named now without a record, and never named.
    EXPECT_EQ(map.whatIs(0x0010).naming, PidIdentity::Naming::Never);
    EXPECT_EQ(map.whatIs(0x0113).naming, PidIdentity::Naming::Never);
    EXPECT_FALSE(map.whatIs(0x0114).referenced());
}

// 1,000 PAT versions, each moving program 1 to the other of two PMT PIDs, with a packet of each
// PMT PID while it is named: one record per PID, named by the last version, every packet counted
// as carried while named.
TEST(PidNamings, OneRecordPerPidWhateverTheVersions)
{
    PidStatistics statistics;
    PidNamings namings(&statistics);
    constexpr int kVersions = 1000;
    for (int v = 0; v < kVersions; ++v) {
        const uint16_t pid = uint16_t(0x0100 + v % 2);
        namings.takePat(*test::patTable(1, {{1, pid}}));
        countPackets(statistics, pid, 1);
    }
    EXPECT_TRUE(namings.isNamed(0x0101));
    EXPECT_FALSE(namings.isNamed(0x0100));
    EXPECT_EQ(namings.find(0x0100)->lastLabel, "Program 1 PMT");
    EXPECT_EQ(namings.find(0x0100)->packetsWhileNamed, uint64_t(kVersions / 2));
    PidUsageMap map;
    namings.tellNamings(map);
    EXPECT_TRUE(map.whatIs(0x0100).referenced());
    namings.reset();
    EXPECT_FALSE(namings.isNamed(0x0101));
    EXPECT_EQ(namings.find(0x0100), nullptr);
}

}  // namespace
}  // namespace orv
