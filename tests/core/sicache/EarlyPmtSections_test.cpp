#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/demux/DemuxTestKit.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/PidHandler.h"
#include "engine/core/sicache/EarlyPmtSections.h"
#include "engine/core/sicache/PmtStore.h"
#include "tests/support/SectionBuilder.h"
#include "tests/support/TsBuilder.h"

namespace orv {
namespace {

using test::Bytes;
using test::TsBuilder;

constexpr uint16_t kWatchedPid = 0x100;

// A PMT of a program with `streams` streams (enough of them take more than one packet).
Bytes programMap(uint16_t program, uint8_t version = 1, int streams = 2)
{
    std::vector<test::PmtStream> list;
    for (int i = 0; i < streams; ++i)
        list.push_back({0x04, uint16_t(0x200 + i)});
    test::SectionHeader header;
    header.version = version;
    return test::pmt(program, 0x200, {}, list, header);
}

// Takes the packets of a PID, so that they are not the fallback's.
class PidOwner final : public PidHandler {
public:
    int onPacket(uint64_t, uint16_t, const uint8_t*, uint32_t) override { return 0; }
};

void routeAll(PacketRouter& router, const TsBuilder& ts)
{
    for (size_t at = 0; at + 188 <= ts.bytes().size(); at += 188)
        router.route(ts.bytes().data() + at, 188);
}

// What the first whole PAT takes when it lists these programs, each on its PID, by program.
std::vector<EarlyPmt> judged(EarlyPmtSections& early, const std::vector<ListedProgram>& listed)
{
    early.judge(listed);
    return early.takeDue();
}

// What the first whole PAT takes of one program on one PID (none: nothing came of it).
std::optional<EarlyPmt> judgedOne(EarlyPmtSections& early, uint16_t pid, uint16_t program)
{
    std::vector<EarlyPmt> due = judged(early, {{program, pid, 0}});
    if (due.empty())
        return std::nullopt;
    EXPECT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].pid, pid);
    EXPECT_EQ(due[0].programNumber, program);
    return due[0];
}

struct EarlyCase {
    const char* name;
    std::function<void(TsBuilder&)> stream;
    uint16_t program;               // listed on kWatchedPid
    std::vector<Bytes> expected;    // the sections kept of it
    bool read;                      // a sound section of it came
    bool damaged;                   // a section of it whose CRC failed came
};

// What is kept is what a receiver would have taken from the PID: the last whole, current PMT
// section whose CRC checks, whatever packets it spans and whatever else the packets carry; what
// came besides is noted (a section whose CRC failed as damaged).
TEST(EarlyPmtSections, KeepsTheLastWholePmtOfEachPid)
{
    const Bytes small = programMap(1);
    const Bytes large = programMap(1, 1, 60);
    Bytes broken = small;
    test::corruptCrc(broken);
    test::SectionHeader next;
    next.currentNext = false;
    const Bytes notYet = test::pmt(1, 0x200, {}, {{0x04, 0x200}}, next);
    const EarlyCase cases[] = {
        {"one packet", [&](TsBuilder& ts) { ts.section(kWatchedPid, small); }, 1, {small}, true, false},
        {"two packets", [&](TsBuilder& ts) { ts.section(kWatchedPid, large); }, 1, {large}, true, false},
        {"the last of two versions",
         [&](TsBuilder& ts) { ts.section(kWatchedPid, small).section(kWatchedPid, programMap(1, 2)); }, 1,
         {programMap(1, 2)}, true, false},
        {"after another section in the same packet",
         [&](TsBuilder& ts) { ts.sections(kWatchedPid, {test::pat(1, {{1, kWatchedPid}}), small}, true); }, 1,
         {small}, true, false},
        {"repeated packet inside it",
         [&](TsBuilder& ts) {
             TsBuilder copy;
             copy.section(kWatchedPid, large);
             ts.raw(Bytes(copy.packets()[0].begin(), copy.packets()[0].end()));
             ts.raw(Bytes(copy.packets()[0].begin(), copy.packets()[0].end()));
             ts.raw(Bytes(copy.packets()[1].begin(), copy.packets()[1].end()));
         },
         1, {large}, true, false},
        {"another program's PMT", [&](TsBuilder& ts) { ts.section(kWatchedPid, programMap(2)); }, 1, {}, false, false},
        {"a continuity gap inside it",
         [&](TsBuilder& ts) {
             TsBuilder copy;
             copy.section(kWatchedPid, large);
             Bytes second(copy.packets()[1].begin(), copy.packets()[1].end());
             second[3] = uint8_t((second[3] & 0xF0) | ((second[3] + 1) & 0x0F));
             ts.raw(Bytes(copy.packets()[0].begin(), copy.packets()[0].end())).raw(second);
         },
         1, {}, false, false},
        {"a bad CRC", [&](TsBuilder& ts) { ts.section(kWatchedPid, broken); }, 1, {}, false, true},
        {"a bad CRC after a sound one",
         [&](TsBuilder& ts) { ts.section(kWatchedPid, small).section(kWatchedPid, broken); }, 1, {small}, true, true},
        {"not current yet", [&](TsBuilder& ts) { ts.section(kWatchedPid, notYet); }, 1, {}, false, false},
        {"scrambled",
         [&](TsBuilder& ts) {
             test::PacketFields fields;
             fields.pid = kWatchedPid;
             fields.pusi = true;
             fields.scrambling = 2;
             fields.payload = Bytes{0x00};
             fields.payload.insert(fields.payload.end(), small.begin(), small.end());
             ts.packet(fields);
         },
         1, {}, false, false},
    };
    for (const EarlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        PacketRouter router(nullptr, nullptr, nullptr);
        EarlyPmtSections early(&router);
        early.arm();
        TsBuilder ts;
        c.stream(ts);
        routeAll(router, ts);
        const std::optional<EarlyPmt> pmt = judgedOne(early, kWatchedPid, c.program);
        ASSERT_EQ(pmt.has_value(), c.read || c.damaged);
        if (pmt) {
            EXPECT_EQ(pmt->sections, c.expected);
            EXPECT_EQ(pmt->read, c.read);
            EXPECT_EQ(pmt->damaged, c.damaged);
            EXPECT_FALSE(pmt->notKept);
        }
        EXPECT_TRUE(early.takeDue().empty()) << "handed over once";
    }
}

// It watches only the PIDs no one else takes, from arm until it is disarmed or judged; arming
// again forgets what was noted.
TEST(EarlyPmtSections, WatchesOnlyWhatNoOneElseTakesWhileArmed)
{
    const Bytes section = programMap(1);
    PacketRouter router(nullptr, nullptr, nullptr);
    EarlyPmtSections early(&router);
    auto send = [&](uint16_t pid, const Bytes& bytes) {
        TsBuilder ts;
        ts.section(pid, bytes);
        for (const test::Packet& packet : ts.packets())
            router.route(packet.data(), 188);
    };

    send(kWatchedPid, section);
    EXPECT_EQ(early.notedCount(), 0u) << "not armed";

    early.arm();
    PidOwner owner;
    router.setHandler(0x300, &owner);
    send(0x300, programMap(3));
    send(kWatchedPid, section);
    EXPECT_EQ(early.notedCount(), 1u) << "not of a PID with a handler of its own";

    early.arm();
    EXPECT_EQ(early.notedCount(), 0u);
    early.disarm();
    send(kWatchedPid, section);
    EXPECT_EQ(early.notedCount(), 0u) << "disarmed";

    // An input whose PAT never comes whole is watched to its end, however long.
    early.arm();
    TsBuilder nulls;
    nulls.nullPackets(1);
    for (uint32_t i = 0; i < 2 * EarlyPmtSections::kFinishPackets; ++i)
        router.route(nulls.packets()[0].data(), 188);
    send(kWatchedPid, section);
    EXPECT_EQ(early.notedCount(), 1u) << "watched until judged";
    early.judge(std::vector<ListedProgram>{{1, kWatchedPid, 0}, {2, 0x102, 0}});
    send(0x102, programMap(2));
    const std::vector<EarlyPmt> due = early.takeDue();
    ASSERT_EQ(due.size(), 1u) << "judged: nothing new begun is taken";
    EXPECT_EQ(due[0].programNumber, 1);
    EXPECT_EQ(due[0].sections, std::vector<Bytes>{section});
}

// Every PMT section it completes is timed where its last packet lies, sound or not, whichever
// program it is of (the repetition monitor decides what is due); nothing of a PID with a handler.
TEST(EarlyPmtSections, TimesEveryPmtSectionItCompletes)
{
    const Bytes small = programMap(1);
    const Bytes large = programMap(2, 1, 60);
    Bytes broken = programMap(1, 2);
    test::corruptCrc(broken);
    PacketRouter router(nullptr, nullptr, nullptr);
    test::FakeMonitor monitor;
    EarlyPmtSections early(&router, &monitor);
    early.arm();
    PidOwner owner;
    router.setHandler(0x300, &owner);
    TsBuilder ts;
    ts.nullPackets(1).section(kWatchedPid, small).section(0x300, small).section(0x101, large).section(kWatchedPid,
                                                                                                      broken);
    for (const test::Packet& packet : ts.packets())
        router.route(packet.data(), 188);
    ASSERT_EQ(monitor.sections.size(), 3u);
    const std::vector<std::pair<uint16_t, uint64_t>> expected = {{kWatchedPid, 2 * 188}, {0x101, 5 * 188},
                                                                 {kWatchedPid, 6 * 188}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(monitor.sections[i].pid, expected[i].first);
        EXPECT_EQ(monitor.sections[i].position, expected[i].second);
        EXPECT_EQ(monitor.sections[i].crcOk, i == 2 ? 0 : 1);
    }
    EXPECT_EQ(monitor.sections[0].section, small);
    EXPECT_EQ(monitor.sections[1].section, large);
    const std::optional<EarlyPmt> kept = judgedOne(early, kWatchedPid, 1);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->sections, std::vector<Bytes>{small}) << "the bad one is not kept";
}

// Sent once each before the PAT, in any number and any shape, every PMT is kept for the PAT to
// take: the sections of 100 PIDs, of 20 PMTs of 1 KB whose packets are interleaved (all under way
// at once), of 10 programs sharing one PID, and the two sections of one program's PMT.
TEST(EarlyPmtSections, KeepsEveryPmtBeforeThePatWhateverTheirNumberOrShape)
{
    struct Sent {
        uint16_t program;
        uint16_t pid;
        std::vector<Bytes> sections;
    };
    const auto oneEach = [](int programs, int streams, uint16_t firstPid, bool onePid) {
        std::vector<Sent> sent;
        for (int p = 1; p <= programs; ++p)
            sent.push_back({uint16_t(p), uint16_t(onePid ? firstPid : firstPid + p - 1), {programMap(uint16_t(p), 1, streams)}});
        return sent;
    };
    std::vector<Sent> twoSections = {{7, 0x0107, {}}};
    for (uint8_t number = 0; number < 2; ++number) {
        test::SectionHeader header;
        header.sectionNumber = number;
        header.lastSectionNumber = 1;
        twoSections[0].sections.push_back(test::pmt(7, 0x200, {}, {{0x04, uint16_t(0x300 + number)}}, header));
    }
    struct Case {
        const char* name;
        std::vector<Sent> sent;
        bool interleaved;  // the packets of the sections in turn
    };
    const Case cases[] = {
        {"100 PIDs", oneEach(100, 2, 0x0021, false), false},
        {"20 PMTs of 1 KB, interleaved", oneEach(20, 200, 0x0021, false), true},
        {"10 programs on one PID", oneEach(10, 2, 0x0100, true), false},
        {"a PMT of two sections", twoSections, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.sent[0].sections[0].size(), c.interleaved ? 1000u : 0u);
        std::vector<std::vector<test::Packet>> packets;
        for (const Sent& sent : c.sent)
            for (const Bytes& section : sent.sections) {
                TsBuilder one;
                one.section(sent.pid, section);
                packets.push_back(one.packets());
            }
        TsBuilder ts;
        if (c.interleaved) {
            for (size_t i = 0; i < packets[0].size(); ++i)
                for (const std::vector<test::Packet>& of : packets)
                    ts.raw(Bytes(of.at(i).begin(), of.at(i).end()));
        } else {
            for (const std::vector<test::Packet>& of : packets)
                for (const test::Packet& packet : of)
                    ts.raw(Bytes(packet.begin(), packet.end()));
        }
        PacketRouter router(nullptr, nullptr, nullptr);
        EarlyPmtSections early(&router);
        early.arm();
        routeAll(router, ts);
        std::vector<ListedProgram> listed;
        for (const Sent& sent : c.sent)
            listed.push_back({sent.program, sent.pid, 0});
        const std::vector<EarlyPmt> due = judged(early, listed);
        ASSERT_EQ(due.size(), c.sent.size());
        for (size_t i = 0; i < due.size(); ++i) {
            EXPECT_EQ(due[i].programNumber, c.sent[i].program);
            EXPECT_EQ(due[i].pid, c.sent[i].pid);
            EXPECT_EQ(due[i].sections, c.sent[i].sections) << c.sent[i].program;
            EXPECT_TRUE(due[i].read);
            EXPECT_FALSE(due[i].notKept);
        }
    }
}

// Past the bytes it keeps, a sound section is read and not kept; past the (PID, program) pairs it
// notes, a listed program of which nothing was noted may have come, and is taken as read and not
// kept: neither is ever a PMT that did not come. Within both bounds, a listed program of which
// nothing came is not taken at all.
TEST(EarlyPmtSections, PastItsBoundsWhatCameIsReadAndNotKept)
{
    const uint64_t weight = programMap(1, 1, 200).size() + PmtStore::kSectionShare;
    struct Case {
        const char* name;
        uint64_t keptBytes;
        size_t pairs;
        std::vector<uint16_t> kept;     // programs whose section is kept
        std::vector<uint16_t> notKept;  // programs read, or perhaps read, and not kept
    };
    const Case cases[] = {
        {"within both bounds", PmtStore::kBytes, EarlyPmtSections::kMaxPairs, {1, 2, 3, 4, 5, 6}, {}},
        {"room for the sections of four", 4 * weight, EarlyPmtSections::kMaxPairs, {1, 2, 3, 4}, {5, 6}},
        {"room to note four pairs", PmtStore::kBytes, 4, {1, 2, 3, 4}, {5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacketRouter router(nullptr, nullptr, nullptr);
        EarlyPmtSections early(&router);
        early.setKeptBytes(c.keptBytes);
        early.setPairBound(c.pairs);
        early.arm();
        TsBuilder ts;
        std::vector<ListedProgram> listed;
        for (uint16_t p = 1; p <= 7; ++p) {
            if (p <= 6)
                ts.section(uint16_t(0x0100 + p), programMap(p, 1, 200));
            listed.push_back({p, uint16_t(0x0100 + p), 0});  // program 7 is never sent
        }
        routeAll(router, ts);
        std::vector<uint16_t> kept;
        std::vector<uint16_t> notKept;
        for (const EarlyPmt& pmt : judged(early, listed)) {
            if (!pmt.sections.empty())
                kept.push_back(pmt.programNumber);
            if (pmt.notKept) {
                EXPECT_TRUE(pmt.sections.empty());
                notKept.push_back(pmt.programNumber);
            }
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(notKept, c.notKept);
    }
}

// A PMT section under way when the first whole PAT comes is finished and, of a program the PAT
// lists on that PID, taken too; one of a program it does not list is not.
TEST(EarlyPmtSections, ASectionUnderWayWhenThePatComesIsTakenOfAListedProgram)
{
    const Bytes listedPmt = programMap(1, 1, 60);
    const Bytes otherPmt = programMap(2, 1, 60);
    TsBuilder ts;
    ts.section(kWatchedPid, listedPmt).section(0x0102, otherPmt);
    ASSERT_EQ(ts.packets().size(), 4u);
    PacketRouter router(nullptr, nullptr, nullptr);
    EarlyPmtSections early(&router);
    early.arm();
    router.route(ts.packets()[0].data(), 188);
    router.route(ts.packets()[2].data(), 188);
    early.judge(std::vector<ListedProgram>{{1, kWatchedPid, 0}, {3, 0x0103, 0}});
    EXPECT_FALSE(early.anyDue());
    router.route(ts.packets()[1].data(), 188);
    router.route(ts.packets()[3].data(), 188);
    const std::vector<EarlyPmt> due = early.takeDue();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].programNumber, 1);
    EXPECT_EQ(due[0].sections, std::vector<Bytes>{listedPmt});
}

}  // namespace
}  // namespace orv
