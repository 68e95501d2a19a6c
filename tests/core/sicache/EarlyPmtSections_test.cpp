#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/demux/DemuxTestKit.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/PidHandler.h"
#include "engine/core/sicache/EarlyPmtSections.h"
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

struct EarlyCase {
    const char* name;
    std::function<void(TsBuilder&)> stream;
    uint16_t program;  // taken from kWatchedPid
    Bytes expected;    // empty: nothing kept for that program
};

// What is kept is what a receiver would have taken from the PID: the last whole, current PMT
// section whose CRC checks, whatever packets it spans and whatever else the packets carry.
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
        {"one packet", [&](TsBuilder& ts) { ts.section(kWatchedPid, small); }, 1, small},
        {"two packets", [&](TsBuilder& ts) { ts.section(kWatchedPid, large); }, 1, large},
        {"the last of two versions",
         [&](TsBuilder& ts) { ts.section(kWatchedPid, small).section(kWatchedPid, programMap(1, 2)); }, 1, programMap(1, 2)},
        {"after another section in the same packet",
         [&](TsBuilder& ts) { ts.sections(kWatchedPid, {test::pat(1, {{1, kWatchedPid}}), small}, true); }, 1, small},
        {"repeated packet inside it",
         [&](TsBuilder& ts) {
             TsBuilder copy;
             copy.section(kWatchedPid, large);
             ts.raw(Bytes(copy.packets()[0].begin(), copy.packets()[0].end()));
             ts.raw(Bytes(copy.packets()[0].begin(), copy.packets()[0].end()));
             ts.raw(Bytes(copy.packets()[1].begin(), copy.packets()[1].end()));
         },
         1, large},
        {"another program's PMT", [&](TsBuilder& ts) { ts.section(kWatchedPid, programMap(2)); }, 1, {}},
        {"a continuity gap inside it",
         [&](TsBuilder& ts) {
             TsBuilder copy;
             copy.section(kWatchedPid, large);
             Bytes second(copy.packets()[1].begin(), copy.packets()[1].end());
             second[3] = uint8_t((second[3] & 0xF0) | ((second[3] + 1) & 0x0F));
             ts.raw(Bytes(copy.packets()[0].begin(), copy.packets()[0].end())).raw(second);
         },
         1, {}},
        {"a bad CRC", [&](TsBuilder& ts) { ts.section(kWatchedPid, broken); }, 1, {}},
        {"not current yet", [&](TsBuilder& ts) { ts.section(kWatchedPid, notYet); }, 1, {}},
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
         1, {}},
    };
    for (const EarlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        PacketRouter router(nullptr, nullptr, nullptr);
        EarlyPmtSections early(&router);
        early.arm();
        TsBuilder ts;
        c.stream(ts);
        for (size_t at = 0; at + 188 <= ts.bytes().size(); at += 188)
            router.route(ts.bytes().data() + at, 188);
        EXPECT_EQ(early.take(kWatchedPid, c.program), c.expected);
        EXPECT_TRUE(early.take(kWatchedPid, c.program).empty()) << "handed over once";
    }
}

// It watches only the PIDs no one else takes, from arm until it is disarmed or handed over; arming
// again forgets what was kept.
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
    EXPECT_EQ(early.keptCount(), 0u) << "not armed";

    early.arm();
    PidOwner owner;
    router.setHandler(0x300, &owner);
    send(0x300, programMap(3));
    send(kWatchedPid, section);
    EXPECT_EQ(early.keptCount(), 1u);
    EXPECT_TRUE(early.take(0x300, 3).empty()) << "a PID with a handler of its own";

    early.arm();
    EXPECT_EQ(early.keptCount(), 0u);
    early.disarm();
    send(kWatchedPid, section);
    EXPECT_EQ(early.keptCount(), 0u) << "disarmed";

    // An input whose PAT never comes whole is watched to its end, however long.
    early.arm();
    TsBuilder nulls;
    nulls.nullPackets(1);
    for (uint32_t i = 0; i < 2 * EarlyPmtSections::kFinishPackets; ++i)
        router.route(nulls.packets()[0].data(), 188);
    send(kWatchedPid, section);
    EXPECT_EQ(early.keptCount(), 1u) << "watched until handed over";
    early.handOver();
    send(0x102, programMap(2));
    EXPECT_TRUE(early.take(0x102, 2).empty()) << "handed over: nothing new kept";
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
    EXPECT_EQ(early.take(kWatchedPid, 1), small) << "the bad one is not kept";
}

}  // namespace
}  // namespace orv
