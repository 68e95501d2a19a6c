#include "DemuxTestKit.h"
#include "engine/core/demux/SectionSpec.h"
#include "support/MemoryPacketSource.h"

#include <gtest/gtest.h>

#include <optional>

namespace orv {
namespace {

using namespace test;

// Remembers what reached it.
class RecordingHandler : public PidHandler {
public:
    int onPacket(uint64_t position, uint16_t pid, const uint8_t*, uint32_t) override
    {
        calls.push_back({position, pid});
        return 0;
    }
    std::vector<std::pair<uint64_t, uint16_t>> calls;
};

Packet payloadPacket(uint16_t pid, uint8_t cc = 0)
{
    PacketFields f;
    f.pid = pid;
    f.continuityCounter = cc;
    f.payload.assign(184, 0x11);
    return makePacket(f);
}

TEST(PacketRouter, ShortPacketIsCountedButReachesNothing)
{
    PidStatistics stats;
    FakePcrAnalyser pcr;
    LastPcrStore last;
    PacketRouter router(&stats, &pcr, &last);
    RecordingHandler handler;
    ASSERT_EQ(router.setHandler(0x100, &handler), 0);
    const Packet p = payloadPacket(0x100);
    EXPECT_EQ(router.route(p.data(), 187), -1);
    EXPECT_EQ(router.getPacketCount(), 1u);
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(stats.getTotalPackets(), 0u);
    EXPECT_EQ(router.route(p.data(), 188), 0);
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].first, 2u * 188);
    EXPECT_EQ(router.setHandler(8192, &handler), -1);
}

// Only a PCR field that lies whole inside its adaptation field, and an adaptation field that lies
// inside the packet, reaches the analyser and the store. A field longer than the packet is
// counted, and nothing is read from it (not even an empty flags byte); a field of length 0 has no
// flags byte.
TEST(PacketRouter, OnlyAWholePcrFieldReachesTheAnalyserAndTheStore)
{
    struct Case {
        const char* name;
        uint8_t afc;
        uint8_t afLength;
        uint8_t flags;
        bool reaches;
        bool emptyFlags;
        uint32_t fieldErrors;
    } cases[] = {
        {"PcrFlagWithLengthZero", 2, 0, 0x10, false, false, 0},
        {"PcrFlagInAFieldTooShort", 3, 3, 0x10, false, false, 0},
        {"NoPcrFlag", 2, 183, 0x00, false, true, 0},
        {"NoAdaptationField", 1, 0x10, 0x10, false, false, 0},
        {"WholePcrAdaptationOnly", 2, 183, 0x10, true, false, 0},
        {"WholePcrWithPayload", 3, 7, 0x10, true, false, 0},
        {"PcrInAFieldLongerThanThePacket", 3, 200, 0x10, false, false, 1},
        {"PcrInAnAdaptationOnlyFieldOf184", 2, 184, 0x90, false, false, 1},
        {"EmptyFlagsInAFieldLongerThanThePacket", 2, 255, 0x00, false, false, 1},
        {"LengthZeroBeforeAZeroByte", 3, 0, 0x00, false, false, 0},
    };
    for (const auto& c : cases) {
        PidStatistics stats;
        FakePcrAnalyser pcr;
        LastPcrStore last;
        PacketRouter router(&stats, &pcr, &last);
        Packet p{};
        p.fill(0xFF);
        p[0] = 0x47;
        p[1] = 0x01;
        p[2] = 0x00;
        p[3] = uint8_t(c.afc << 4);
        p[4] = c.afLength;
        p[5] = c.flags;
        for (int i = 6; i < 12; ++i)
            p[size_t(i)] = uint8_t(i);
        router.route(p.data(), 188);
        EXPECT_EQ(pcr.calls.size(), c.reaches ? 1u : 0u) << c.name;
        EXPECT_EQ(last.last().baseHigh != 0, c.reaches) << c.name;
        EXPECT_EQ(stats.getPidRecord(0x100).hasEmptyAdaptationFlags(), c.emptyFlags) << c.name;
        EXPECT_EQ(stats.getPidRecord(0x100).getAdaptationFieldErrors(), c.fieldErrors) << c.name;
        EXPECT_EQ(stats.getAdaptationFieldErrorsTotal(), c.fieldErrors) << c.name;
    }
}

TEST(PacketRouter, RemovedHandlerStillLeavesTheStatistics)
{
    PidStatistics stats;
    PacketRouter router(&stats, nullptr, nullptr);
    RecordingHandler handler, other;
    router.setHandler(0x100, &handler);
    router.removeHandler(0x100, &other);  // not its handler: nothing changes
    router.removeHandler(0x100, nullptr);
    const Packet p = payloadPacket(0x100);
    router.route(p.data(), 188);
    router.removeHandler(0x100, &handler);
    const Packet q = payloadPacket(0x100, 1);
    router.route(q.data(), 188);
    EXPECT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(stats.getPidRecord(0x100).present, 1);
    EXPECT_EQ(stats.getPackets(0x100), 2u);
}

TEST(PacketRouter, PositionsPastFourGibibytesStay64Bit)
{
    DemuxHarness h;
    h.openSections(0x0010);
    const uint64_t start = (uint64_t(5) << 32) / 188;  // about 5 GiB in
    h.demux.router().setPacketCount(start);
    TsBuilder ts;
    ts.section(0x0010, nit(true, 1, networkNameDescriptor("N"), {}));
    ts.pcrPacket(0x0100, 27000000);
    h.route(ts);
    ASSERT_EQ(h.monitor.sections.size(), 1u);
    EXPECT_EQ(h.monitor.sections[0].position, (start + 1) * 188);
    EXPECT_GT(h.monitor.sections[0].position, uint64_t(1) << 32);
    ASSERT_EQ(h.pcr.calls.size(), 1u);
    EXPECT_EQ(h.pcr.calls[0].first, (start + 2) * 188);
}

TEST(LastPcrStore, KeepsThePcrPerPidAndOverall)
{
    LastPcrStore store;
    TsBuilder ts;
    ts.pcrPacket(0x100, 2700000000ull * 3 + 299);  // base odd or even, extension 299
    PacketFields broken;
    broken.pid = 0x100;
    broken.hasPayload = false;
    broken.pcr = 1234567;
    broken.transportError = true;
    ts.packet(broken);
    for (const auto& p : ts.packets())
        store.onPcrPacket(0, packetPid(p.data()), p.data(), 188);
    uint32_t high;
    uint8_t low;
    uint16_t ext;
    ASSERT_TRUE(store.getPidPcr(0x100, high, low, ext));
    const uint64_t base = pcrBase(2700000000ull * 3 + 299);
    EXPECT_EQ(high, uint32_t(base >> 1));
    EXPECT_EQ(low, uint8_t(base & 1));
    EXPECT_EQ(ext, 299);
    ASSERT_TRUE(store.getLastPcr(high, low, ext));
    EXPECT_EQ(high, uint32_t(base >> 1));
    ASSERT_TRUE(store.getPidPcr(0x200, high, low, ext));
    EXPECT_EQ(high | low | ext, 0u);
    EXPECT_FALSE(store.getPidPcr(8192, high, low, ext));
}

class DemuxThreadStrides : public ::testing::TestWithParam<size_t> {};

TEST_P(DemuxThreadStrides, ReadThreadRoutesEveryPacketAt188BytesEach)
{
    const size_t stride = GetParam();
    const Bytes patSection = pat(7, {{0, 0x10}, {1, 0x100}});
    const Bytes sdtSection = sdt(true, 7, 1, {{.serviceId = 1, .descriptors = serviceDescriptor(1, "P", "S")}});
    TsBuilder ts(stride);
    ts.nullPackets(3).section(0x0000, patSection).nullPackets(2).section(0x0011, sdtSection);
    MemoryPacketSource source(ts.bytes(), stride);
    PidStatistics stats;
    FakeMonitor monitor;
    TsDemux demux(&source, &stats, nullptr, &monitor);
    auto pat = demux.newPidChannel(kSectionChannel);
    auto sdtChannel = demux.newPidChannel(kSectionChannel);
    auto buffer = demux.newSectionBuffer(65536);
    pat->setBuffer(buffer.get());
    sdtChannel->setBuffer(buffer.get());
    auto handle = demux.newFilterHandle(0);
    const uint8_t any[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    handle->setMatch(8, any, any);
    pat->addFilter(handle.get());
    sdtChannel->addFilter(handle.get());
    pat->attach(0x0000);
    sdtChannel->attach(0x0011);
    ASSERT_TRUE(demux.start());
    ASSERT_TRUE(source.waitUntilConsumed(10000));
    demux.stop();
    EXPECT_EQ(stats.getTotalPackets(), ts.packetCount());
    EXPECT_EQ(demux.router().getPacketCount(), ts.packetCount());
    ASSERT_EQ(monitor.sections.size(), 2u);
    EXPECT_EQ(monitor.sections[0].position, 4u * 188);
    EXPECT_EQ(monitor.sections[0].section, patSection);
    EXPECT_EQ(monitor.sections[1].position, 7u * 188);
    EXPECT_EQ(monitor.sections[1].section, sdtSection);
}

INSTANTIATE_TEST_SUITE_P(Strides, DemuxThreadStrides, ::testing::Values(188u, 192u, 204u));

// The router assembles the sections of the PIDs it is given itself, whatever is on them: each
// section of such a PID reaches the monitor once, whether no filter, a timed one or only an untimed
// one listens there, whenever a filter comes or goes, and whenever the PID is given or taken back, a
// section under way then included; and the sink gets every section the router's own assembler
// completed, each once, also while a PES assembler takes the PID's packets (a handler of another
// program that lists the PID as a stream). A PID it is not given is timed as its filters say, and
// handed to no sink.
TEST(PacketRouter, AnAssembledPidHasEachOfItsSectionsTimedOnceWhateverListensThere)
{
    constexpr uint16_t kTimedPid = 0x1001;
    enum class On { Nothing, Filter, UntimedFilter, Pes, FilterFromTheSecondPacket };
    struct Case {
        const char* name;
        On on;
        bool timed;
        size_t sectionsTimed;
        size_t sectionsHandedOn;
        // The packet before which the PID is given (when not timed from the start), taken back.
        std::optional<size_t> timedFrom{};
        std::optional<size_t> untimedFrom{};
        // The first section handed on (none given: the last sectionsHandedOn sections are).
        std::optional<size_t> firstHandedOn{};
    };
    const Case cases[] = {
        {"nothing, not timed", On::Nothing, false, 0, 0},
        {"nothing, timed", On::Nothing, true, 3, 3},
        {"a filter, not timed", On::Filter, false, 3, 0},
        {"a filter, timed", On::Filter, true, 3, 3},
        {"an untimed filter, not timed", On::UntimedFilter, false, 0, 0},
        {"an untimed filter, timed", On::UntimedFilter, true, 3, 3},
        {"a PES assembler, timed", On::Pes, true, 3, 3},
        {"a filter from the second packet on, not timed", On::FilterFromTheSecondPacket, false, 2, 0},
        {"a filter from the second packet on, timed", On::FilterFromTheSecondPacket, true, 3, 3},
        {"nothing, timed until the first section is done", On::Nothing, true, 1, 1, {}, 2, 0},
        {"a filter, timed from the middle of the first section", On::Filter, false, 3, 2, 1},
        {"a filter, timed until the middle of the first section", On::Filter, true, 3, 0, {}, 1},
        {"a filter, timed from the middle of the second section", On::Filter, false, 3, 1, 3},
    };
    // Three sections of two packets each.
    TsBuilder ts;
    std::vector<Bytes> sent;
    for (uint16_t n = 0; n < 3; ++n) {
        sent.push_back(privateLongSection({.tableId = 0x02, .tableIdExtension = n}, 300));
        ts.section(kTimedPid, sent.back());
    }
    ASSERT_EQ(ts.packets().size(), 6u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemuxHarness h;
        RecordingSectionSink sink;
        h.demux.router().setSectionSink(&sink);
        if (c.timed) {
            const uint16_t pids[] = {0x0100, kTimedPid};
            h.demux.router().assembleSectionsOf(pids);
            EXPECT_EQ(h.demux.router().assembledPidCount(), 2u);
        }
        if (c.on == On::Filter || c.on == On::UntimedFilter)
            h.openSections(kTimedPid)->spec()->setTimed(c.on == On::Filter);
        if (c.on == On::Pes)
            h.openPes(kTimedPid);
        for (size_t i = 0; i < ts.packets().size(); ++i) {
            if (i == 1 && c.on == On::FilterFromTheSecondPacket)
                h.openSections(kTimedPid);
            if (c.timedFrom == i) {
                const uint16_t pids[] = {kTimedPid};
                h.demux.router().assembleSectionsOf(pids);
            }
            if (c.untimedFrom == i)
                h.demux.router().assembleSectionsOf({});
            h.demux.router().route(ts.packets()[i].data(), 188);
        }
        EXPECT_EQ(h.monitor.sections.size(), c.sectionsTimed);
        for (const MonitorSection& section : h.monitor.sections)
            EXPECT_EQ(section.pid, kTimedPid);
        // In the order sent, none twice.
        for (size_t i = 1; i < h.monitor.sections.size(); ++i)
            EXPECT_LT(h.monitor.sections[i - 1].section.at(4), h.monitor.sections[i].section.at(4));
        ASSERT_EQ(sink.sections.size(), c.sectionsHandedOn);
        for (size_t i = 0; i < sink.sections.size(); ++i) {
            EXPECT_EQ(sink.sections[i].pid, kTimedPid);
            EXPECT_EQ(sink.sections[i].crcOk, 1);
            // Those sent whole since the PID was given.
            EXPECT_EQ(sink.sections[i].section, sent.at(c.firstHandedOn.value_or(3 - c.sectionsHandedOn) + i));
        }
        h.demux.router().assembleSectionsOf({});
    }
}

TEST(TsDemux, FactoriesAndStop)
{
    MemoryPacketSource source;
    auto demux = TsDemux::create(&source, nullptr, nullptr, nullptr);
    ASSERT_NE(demux, nullptr);
    EXPECT_TRUE(demux->running());
    EXPECT_EQ(TsDemux::create(nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(demux->newPidChannel(7), nullptr);
    auto nullChannel = demux->newPidChannel(3);
    ASSERT_NE(nullChannel, nullptr);
    EXPECT_EQ(nullChannel->attach(0x50), 0);
    const Packet p = payloadPacket(0x50);
    EXPECT_EQ(nullChannel->handler()->onPacket(188, 0x50, p.data(), 188), -1);
    EXPECT_EQ(nullChannel->detach(), 0);
    EXPECT_EQ(nullChannel->detach(), -1);
    std::vector<std::unique_ptr<FilterHandle>> handles;
    for (int i = 0; i < 255; ++i)
        handles.push_back(demux->newFilterHandle(0));
    EXPECT_EQ(demux->newFilterHandle(0), nullptr);
    EXPECT_EQ(demux->newFilterHandle(1), nullptr);
    demux->stop();
    EXPECT_FALSE(demux->running());
}

} // namespace
} // namespace orv
