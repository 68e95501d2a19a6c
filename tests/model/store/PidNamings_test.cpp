// What the versions of the PAT, the CAT and the PMTs named each PID over an input, as the
// coordinator takes them: the namings a new version ends, what the old version called the PID, and
// the bound that holds however many versions come.

#include "engine/model/store/PidNamings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/demux/PidStatistics.h"
#include "engine/model/store/PidUsageMap.h"
#include "model/store/ModelFixtures.h"
#include "support/TsBuilder.h"

namespace orv {
namespace {

using By = PidNamings::Naming::By;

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
// each ended naming keeps what version 0 called the PID and the stretch it was named.
TEST(PidNamings, ANewVersionEndsWhatItNoLongerNamesWithTheOldVersionsWords)
{
    PidNamings namings(nullptr);
    auto v0 = test::pmtTable(1, 0x01FF, {{0x02, 0x0200, test::caDescriptor(0x0100, 0x0250)}, {0x04, 0x0202}});
    auto v1 = test::pmtTable(1, 0x0201, {{0x02, 0x0201}, {0x04, 0x0202}}, 1);
    namings.takePmt(nullptr, *v0, 1000);
    for (uint16_t pid : {0x0200, 0x0202, 0x01FF, 0x0250})
        EXPECT_TRUE(namings.isNamed(pid)) << pid;
    namings.takePmt(v0.get(), *v1, 5000);

    struct Ended {
        uint16_t pid;
        bool pcr;
        const char* words;
    };
    for (const Ended& e : {Ended{0x0200, false, "Program 1 MPEG-2 Video Stream"},
                           Ended{0x01FF, true, "Program 1 PCR PID"},
                           Ended{0x0250, false, "Program 1 ECM"}}) {
        SCOPED_TRACE(e.pid);
        EXPECT_FALSE(namings.isNamed(e.pid));
        const auto ended = namings.ended(e.pid);
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0].by, By::Pmt);
        EXPECT_EQ(ended[0].id, 1);
        EXPECT_EQ(ended[0].version, 0);
        EXPECT_EQ(ended[0].pcr, e.pcr);
        EXPECT_EQ(ended[0].from, 1000u);
        EXPECT_EQ(ended[0].to, 5000u);
        EXPECT_EQ(namings.label(ended[0]).rfind(e.words, 0), 0u) << namings.label(ended[0]);
    }
    // Named by both versions, or only by the new one: nothing ended.
    for (uint16_t pid : {0x0202, 0x0201}) {
        EXPECT_TRUE(namings.isNamed(pid));
        EXPECT_TRUE(namings.ended(pid).empty());
    }
    // The same PMT again ends and starts nothing.
    auto again = test::pmtTable(1, 0x0201, {{0x02, 0x0201}, {0x04, 0x0202}}, 1);
    namings.takePmt(v1.get(), *again, 9000);
    EXPECT_TRUE(namings.isNamed(0x0201));
    EXPECT_TRUE(namings.ended(0x0201).empty());
}

// The CAT names its EMM PIDs until a version drops one; the PAT its PMT PIDs and the network PID.
TEST(PidNamings, TheCatAndThePatNameTheirPidsUntilAVersionDropsThem)
{
    PidNamings namings(nullptr);
    namings.takeCat(
        *test::catTable(test::concat({test::caDescriptor(0x0500, 0x0020), test::caDescriptor(0x0100, 0x0021)})), 100);
    namings.takeCat(*test::catTable(test::caDescriptor(0x0100, 0x0021)), 200);
    EXPECT_FALSE(namings.isNamed(0x0020));
    EXPECT_TRUE(namings.isNamed(0x0021));
    ASSERT_EQ(namings.ended(0x0020).size(), 1u);
    EXPECT_EQ(namings.ended(0x0020)[0].by, By::Cat);
    const std::string emm = namings.label(namings.ended(0x0020)[0]);
    EXPECT_EQ(emm.rfind("EMM ", 0), 0u) << emm;
    EXPECT_NE(emm.find("(0x0500)"), std::string::npos) << emm;

    namings.takePat(*test::patTable(1, {{0, 0x0010}, {4, 0x0104}}), 300);
    namings.takePat(*test::patTable(1, {{4, 0x0105}}), 400);
    ASSERT_EQ(namings.ended(0x0010).size(), 1u);
    EXPECT_EQ(namings.label(namings.ended(0x0010)[0]), "NIT");
    ASSERT_EQ(namings.ended(0x0104).size(), 1u);
    EXPECT_EQ(namings.label(namings.ended(0x0104)[0]), "Program 4 PMT");
    EXPECT_EQ(namings.ended(0x0104)[0].from, 300u);
    EXPECT_EQ(namings.ended(0x0104)[0].to, 400u);
    EXPECT_TRUE(namings.isNamed(0x0105));
}

// A PID no namer names any more: earlier, when none of its packets came after, else dropped; a PID
// that two namers name stays named while one of them does.
TEST(PidNamings, TheMapIsToldWhatNamedAPidEarlierAndWhetherItWasCarriedAfter)
{
    PidStatistics statistics;
    PidNamings namings(&statistics);
    namings.takePat(*test::patTable(1, {{0, 0x0010}, {2, 0x0111}, {3, 0x0112}}), 0);
    auto pmt3 = test::pmtTable(3, 0x0112, {{0x04, 0x0111}});
    namings.takePmt(nullptr, *pmt3, 0);
    countPackets(statistics, 0x0112, 10);
    namings.takePat(*test::patTable(1, {{0, 0x0010}}), 188000);
    // 0x0111 is still program 3's audio; 0x0112 is still its PCR PID; the PAT names them no more.
    EXPECT_TRUE(namings.isNamed(0x0111));
    EXPECT_TRUE(namings.isNamed(0x0112));
    auto pmt3v1 = test::pmtTable(3, 0x1FFF, {{0x04, 0x0113}}, 1);
    namings.takePmt(pmt3.get(), *pmt3v1, 376000);
    countPackets(statistics, 0x0111, 3);  // after every naming of it ended

    PidUsageMap map;
    namings.tellEarlierUses(map);
    const PidIdentity pcr = map.whatIs(0x0112);
    EXPECT_EQ(pcr.naming, PidIdentity::Naming::Earlier);
    EXPECT_EQ(pcr.label(), "Program 3 PCR PID");
    ASSERT_NE(pcr.earlier, nullptr);
    EXPECT_EQ(pcr.earlier->pcrProgram, 3);
    EXPECT_EQ(pcr.earlier->from, 0u);
    EXPECT_EQ(pcr.earlier->to, 376000u);
    EXPECT_TRUE(pcr.referenced());
    const PidIdentity audio = map.whatIs(0x0111);
    EXPECT_EQ(audio.naming, PidIdentity::Naming::Dropped);
    EXPECT_EQ(audio.label(), "Program 3 MPEG-2 Audio Stream");
    EXPECT_FALSE(audio.referenced());
    // Named now (not told), and never named.
    EXPECT_EQ(map.whatIs(0x0010).naming, PidIdentity::Naming::Never);
    EXPECT_EQ(map.whatIs(0x0113).naming, PidIdentity::Naming::Never);
    EXPECT_FALSE(map.whatIs(0x0114).referenced());
}

// 1,000 PAT versions, each moving program 1 to the other of two PMT PIDs: per PID the last four
// ended namings are kept and the others counted; the one that moves it back is the last.
TEST(PidNamings, EndedNamingsAreBoundedPerPidWhateverTheVersions)
{
    PidNamings namings(nullptr);
    constexpr int kVersions = 1000;
    for (int v = 0; v < kVersions; ++v)
        namings.takePat(*test::patTable(1, {{1, uint16_t(0x0100 + v % 2)}}), uint64_t(v) * 188);
    for (uint16_t pid : {0x0100, 0x0101}) {
        SCOPED_TRACE(pid);
        const auto ended = namings.ended(pid);
        ASSERT_EQ(ended.size(), PidNamings::kKeptEnded);
        EXPECT_EQ(ended.size() + namings.endedLeftOut(pid), size_t(kVersions / 2 - (pid == 0x0101 ? 1 : 0)));
        EXPECT_EQ(ended.back().by, By::Pat);
        EXPECT_EQ(namings.label(ended.back()), "Program 1 PMT");
        EXPECT_LT(ended.front().to, ended.back().to);
    }
    EXPECT_TRUE(namings.isNamed(0x0101));
    EXPECT_FALSE(namings.isNamed(0x0100));
    namings.reset();
    EXPECT_FALSE(namings.isNamed(0x0101));
    EXPECT_TRUE(namings.ended(0x0100).empty());
}

}  // namespace
}  // namespace orv
