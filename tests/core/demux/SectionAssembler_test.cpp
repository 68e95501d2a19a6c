/*
 * Feeds hand-built transport packets to the demultiplexer and checks the sections that come out. A
 * TsBuilder collects the packets and DemuxHarness routes them. Each result is then checked on two
 * paths: the records read back through readSections, with bytes, CRC flag and owning filter
 * handles, and the calls seen by the harness's monitor. A filter has to be open on the PID before
 * the packets are routed. The SectionSpec tests need no packets: they take specs straight from a
 * DemuxFilterRegistry and check matching, length limits and the reuse of ids.
 */
#include "DemuxTestKit.h"
#include "engine/core/demux/Crc32.h"
#include "engine/core/demux/SectionSpec.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace test;

constexpr uint16_t kPid = 0x0012;

// One row of the table run by SectionAssembly. The defaults describe the plain outcome: no
// pointer_field error, no updatePidMax call and a good CRC flag on each expected section.
struct AssemblyCase {
    // Also the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores. The test body compares it with one literal, so renaming that row
    // here alone would leave its second packet unsent.
    const char* name;
    // Fills the stream and the sections expected out of it, in order.
    std::function<void(TsBuilder&, std::vector<Bytes>&)> build;
    int pointerFieldErrors = 0;
    // A value is expected only where one packet completes several sections: three sections ending
    // together give {3}, while a section that ends alone in its packet gives none.
    std::vector<uint16_t> pidMax{};    // updatePidMax values, in order
    // When not empty it needs one entry per expected section, since the test indexes it with the
    // section's number.
    std::vector<uint8_t> crcFlags{};   // per expected section; empty: all 1
};

// total is the size of the whole section, header and CRC included. Different extensions make
// sections of one table_id differ in content, so a wrong order or a mix-up shows in the byte
// comparison.
Bytes longOf(size_t total, uint8_t tableId = 0x4E, uint16_t extension = 1)
{
    return privateLongSection({.tableId = tableId, .tableIdExtension = extension}, total);
}

// The caller supplies the pointer_field as the first payload byte when pusi is set. The payload is
// brought to exactly 184 bytes: a shorter one is filled with 0xFF, a longer one would be cut.
Packet withPayload(uint16_t pid, bool pusi, const Bytes& payload, uint8_t cc)
{
    PacketFields f;
    f.pid = pid;
    f.pusi = pusi;
    f.continuityCounter = cc;
    f.payload = payload;
    f.payload.resize(184, 0xFF);
    return makePacket(f);
}

// A section packetised as ts.section does (pointer_field 0, then 184 bytes a packet, 0xFF after
// it), the packets listed sent with transport_scrambling_control 3. Their bytes are left as they
// were: what counts is the scrambling bits, however clear the bytes may look.
void scrambledSection(TsBuilder& ts, const Bytes& section, std::initializer_list<size_t> scrambled)
{
    // The pointer_field counts towards the first packet's 184 bytes, so that packet carries 183
    // bytes of the section. A 500-byte section makes 501 bytes of payload and takes three packets,
    // with indexes 0 to 2.
    Bytes payload{0x00};
    payload.insert(payload.end(), section.begin(), section.end());
    for (size_t at = 0, index = 0; at < payload.size(); at += 184, ++index) {
        PacketFields f;
        f.pid = kPid;
        f.pusi = at == 0;
        // The end is clamped because the last slice is usually short: for 501 bytes it starts at
        // 368 and holds 133 bytes, and the resize below adds 51 bytes of 0xFF.
        f.payload.assign(payload.begin() + long(at), payload.begin() + long(std::min(payload.size(), at + 184)));
        f.payload.resize(184, 0xFF);
        if (std::find(scrambled.begin(), scrambled.end(), index) != scrambled.end())
            f.scrambling = 3;
        ts.packet(f);
    }
}

// Where a row expects nothing from its first packets, it ends with an intact section. That one
// must still arrive, which shows that the assembler recovered and did not merely fall silent.
const AssemblyCase kCases[] = {
    {"ScrambledPacketsAssembleNothing",
     [](TsBuilder& ts, std::vector<Bytes>& out) {
         scrambledSection(ts, longOf(100), {0});
         scrambledSection(ts, longOf(500, 0x4E, 2), {0, 1, 2});
         out = {longOf(60, 0x4E, 3)};
         ts.section(kPid, out[0]);
     }},
    {"AScrambledPacketDropsThePartialSection",
     [](TsBuilder& ts, std::vector<Bytes>& out) {
         // Only the middle one of three packets is scrambled. The clear third packet must not be
         // joined to the first, or a section with a hole of 184 bytes would come out.
         scrambledSection(ts, longOf(500), {1});
         out = {longOf(60, 0x4E, 3)};
         ts.section(kPid, out[0]);
     }},

    {"ThreeSectionsEndInOnePacket",
     [](TsBuilder& ts, std::vector<Bytes>& out) {
         // The first packet takes 183 bytes of the 300, leaving 117. With a pointer_field, those
         // 117 bytes and the sections of 20 and 30 bytes need 168 of the second packet's 184, so
         // all three end there and the maximum is 3.
         out = {longOf(300), longOf(20, 0x4E, 2), longOf(30, 0x4E, 3)};
         ts.sections(kPid, out, true);
     },
     0, {3}, {}},
    {"SectionAcrossPackets",
     [](TsBuilder& ts, std::vector<Bytes>& out) {
         out = {longOf(1000)};
         ts.section(kPid, out[0]);
     }},
    {"PointerFieldPastTheEndContinuesButStartsNothing",
     [](TsBuilder& ts, std::vector<Bytes>& out) {
         const Bytes a = longOf(300);
         const Bytes b = longOf(40, 0x4E, 9);
         ts.section(kPid, truncated(a, 183));  // first packet of a: pointer 0, 183 bytes of a
         // The second packet (pointer_field 200, beyond the packet) is routed by the test below.
         (void)b;
         out = {a};
     },
     1},
    {"PusiWithoutPayloadStartsNothing",
     [](TsBuilder& ts, std::vector<Bytes>& out) {
         PacketFields f;
         f.pid = kPid;
         f.pusi = true;
         // The length byte and the 183 bytes it announces use up all 184 bytes after the packet
         // header, so there is not even a pointer_field to read. No pointer_field error is
         // expected for this.
         f.adaptationFieldLength = 183;  // payload announced, none left
         ts.packet(f);
         PacketFields g;
         g.pid = kPid;
         g.pusi = true;
         g.hasPayload = false;
         ts.packet(g);
         out = {longOf(100)};
         ts.section(kPid, out[0]);
     }},
    {"MaximumSectionAndTheNextInItsLastPacket",
     [](TsBuilder& ts, std::vector<Bytes>& out) {
         // 183 bytes go in the first packet and 21 full packets take 3864 more, which leaves 49
         // for the last one. The 12-byte section follows there, so two sections end in the same
         // packet.
         out = {longOf(4096, 0x80), longOf(12, 0x80, 2)};
         ts.sections(kPid, out, true);
     },
     0, {2}, {}},
    {"BadCrcDeliveredWithItsFlag",
     [](TsBuilder& ts, std::vector<Bytes>& out) {
         Bytes bad = longOf(200);
         corruptCrc(bad);
         out = {bad, longOf(50)};
         ts.sections(kPid, out);
     },
     0, {}, {0, 1}},
    {"ShortFormSectionHasNoCrcCheck",
     [](TsBuilder& ts, std::vector<Bytes>& out) {
         // Neither section is checked against a CRC, yet both are expected with the flag at 1: the
         // flag reads 0 for a failed check, not for an absent one.
         out = {privateShortSection(0x90, 77), tdt(utcTime(2020, 12, 14, 11, 16, 35))};
         ts.sections(kPid, out);
     }},
    {"StuffingAfterASectionEndsThePacket",
     [](TsBuilder& ts, std::vector<Bytes>& out) {
         const Bytes a = longOf(40);
         Bytes payload{0};
         payload.insert(payload.end(), a.begin(), a.end());
         payload.insert(payload.end(), 30, 0xFF);
         // The section is well formed and lies in the same packet, so only the 0xFF found where a
         // table_id should be keeps it from being delivered.
         const Bytes hidden = longOf(20, 0x4E, 5);  // after stuffing: not a section
         payload.insert(payload.end(), hidden.begin(), hidden.end());
         PacketFields f;
         f.pid = kPid;
         f.pusi = true;
         f.payload = payload;
         f.payload.resize(184, 0xFF);
         ts.packet(f);
         out = {a};
     }},
    {"TruncatedSectionDroppedAtTheNextStart",
     [](TsBuilder& ts, std::vector<Bytes>& out) {
         // 350 bytes are still awaited when the next packet starts a new section with
         // pointer_field 0. The unfinished one must be given up without a record or a monitor
         // call.
         ts.section(kPid, truncated(longOf(500), 150));
         out = {longOf(60, 0x4E, 7)};
         ts.section(kPid, out[0]);
     }},
    {"ImpossibleSectionLengthSkipsThePacket",
     [](TsBuilder& ts, std::vector<Bytes>& out) {
         // With its 3 header bytes the section would be 4098 bytes long, 2 more than the 4096 of
         // the largest section delivered above.
         Bytes bogus{0x80, 0xBF, 0xFF, 1, 2, 3};  // section_length 4095
         ts.section(kPid, bogus);
         out = {longOf(60)};
         ts.section(kPid, out[0]);
     }},
};

class SectionAssembly : public ::testing::TestWithParam<AssemblyCase> {};

TEST_P(SectionAssembly, DeliversTheSectionsAndReportsToTheMonitor)
{
    const AssemblyCase& c = GetParam();
    TsBuilder ts;
    std::vector<Bytes> expected;
    c.build(ts, expected);
    DemuxHarness h;
    // The filter is opened before routing, and its handle is kept to be compared with the owner in
    // each record.
    FilterHandle* handle = h.openSections(kPid);
    h.route(ts);
    if (std::string(c.name) == "PointerFieldPastTheEndContinuesButStartsNothing") {
        // Second packet built by hand (pointer_field 200).
        const Bytes a = expected[0];
        const Bytes b = longOf(40, 0x4E, 9);
        Bytes payload{200};
        // The remaining 117 bytes of a stand directly after the pointer_field. The value 200
        // exceeds the 183 bytes that follow it, so the assembler finishes a, counts one error and
        // never starts b.
        payload.insert(payload.end(), a.begin() + 183, a.end());
        payload.insert(payload.end(), b.begin(), b.end());
        const Packet p = withPayload(kPid, true, payload, 1);
        h.demux.router().route(p.data(), 188);
    }

    const auto read = h.readSections();
    // The sizes are asserted, not just expected, because the loop below indexes both lists by the
    // expected count.
    ASSERT_EQ(read.size(), expected.size());
    ASSERT_EQ(h.monitor.sections.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const uint8_t crcFlag = c.crcFlags.empty() ? 1 : c.crcFlags[i];
        EXPECT_EQ(read[i].bytes, expected[i]) << "section " << i;
        EXPECT_EQ(read[i].crcOk, crcFlag) << "section " << i;
        EXPECT_EQ(read[i].pid, kPid);
        ASSERT_EQ(read[i].owners.size(), 1u);
        EXPECT_EQ(read[i].owners[0], handle);
        EXPECT_EQ(h.monitor.sections[i].section, expected[i]);
        EXPECT_EQ(h.monitor.sections[i].crcOk, crcFlag);
        EXPECT_EQ(h.monitor.sections[i].pid, kPid);
    }
    EXPECT_EQ(h.monitor.pointerFieldErrors, c.pointerFieldErrors);
    std::vector<uint16_t> maxima;
    for (const auto& [pid, n] : h.monitor.pidMax) {
        EXPECT_EQ(pid, kPid);
        maxima.push_back(n);
    }
    EXPECT_EQ(maxima, c.pidMax);
}

INSTANTIATE_TEST_SUITE_P(Table, SectionAssembly, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 401 bytes of payload fill three packets after two null ones. The position is the offset just
// past the completing packet, 5 * 188 = 940, while the packet count is 3 because null packets are
// left out.
TEST(SectionAssembler, MonitorSeesPositionAndPacketCountOfTheCompletingPacket)
{
    DemuxHarness h;
    h.openSections(kPid);
    TsBuilder ts;
    ts.nullPackets(2).section(kPid, longOf(400));  // packets 3, 4, 5 carry the section
    h.route(ts);
    ASSERT_EQ(h.monitor.sections.size(), 1u);
    EXPECT_EQ(h.monitor.sections[0].position, 5u * 188);
    EXPECT_EQ(h.monitor.sections[0].packetCount, 3u);
}

// The sections of a PID are timed unless every filter on it is an untimed one (the filters of an
// analysis the settings switch): the repetition list is then the same whichever analyses read it.
// Their sections are delivered all the same.
TEST(SectionAssembler, APidReadOnlyByUntimedFiltersIsNotTimed)
{
    struct Case {
        const char* name;
        std::vector<bool> filters;  // timed, per filter on the PID
        size_t timedSections;
    };
    const Case cases[] = {
        {"one timed filter", {true}, 1},
        {"one untimed filter", {false}, 0},
        {"an untimed and a timed filter", {false, true}, 1},
        {"two untimed filters", {false, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemuxHarness h;
        FilterHandle* first = h.openSections(kPid);
        first->spec()->setTimed(c.filters.front());
        // The channel is given plain pointers, so this vector owns the extra handles. Being
        // declared after the harness, it is destroyed before it.
        std::vector<std::unique_ptr<FilterHandle>> more;
        for (size_t i = 1; i < c.filters.size(); ++i) {
            more.push_back(h.demux.newFilterHandle(0));
            const uint8_t m[8] = {};
            // A set mask bit means that the bit is ignored, so this filter accepts any section.
            // Timing is then the only thing in which the filters differ.
            const uint8_t k[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            more.back()->setMatch(8, m, k);
            more.back()->spec()->setTimed(c.filters[i]);
            ASSERT_EQ(h.channel->addFilter(more.back().get()), 0);
        }
        TsBuilder ts;
        ts.section(kPid, longOf(64));
        h.route(ts);
        EXPECT_EQ(h.monitor.sections.size(), c.timedSections);
        EXPECT_EQ(h.readSections().size(), 1u);
    }
}

struct MatchCase {
    const char* name;
    // Position 0 is compared with table_id and positions 1 to 7 with section bytes 3 to 9. Bits
    // set in the mask are ignored: 0xC1 against 0xC3 differs only in 0x02, so a mask of 0x02 makes
    // them match. Positions left out count as zero and are compared, which is why a lone 0x42
    // fails against a section with other bytes set.
    std::vector<uint8_t> match, mask;
    bool expected;
};

class SpecMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(SpecMatching, ComparesTableIdThenTheBytesAfterSectionLength)
{
    // table_id 0x42, section_length bytes (ignored), then bytes 3..9: 00 01 C3 00 00 FF 01.
    const Bytes section{0x42, 0xF0, 0x20, 0x00, 0x01, 0xC3, 0x00, 0x00, 0xFF, 0x01, 0x55};
    DemuxFilterRegistry registry(nullptr, nullptr, nullptr, nullptr);
    auto spec = registry.newFilterSpec(0, nullptr);
    const MatchCase& c = GetParam();
    ASSERT_EQ(spec->setMatch(c.match.size(), c.match.data(), c.mask.data()), 0);
    EXPECT_EQ(spec->matches(section.data(), section.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpecMatching,
    ::testing::Values(
        MatchCase{"AllMaskedMatchesAnything", {0, 0, 0, 0, 0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
        MatchCase{"TableIdAloneDemandsZeroesAfter", {0x42}, {0x00}, false},
        MatchCase{"TableIdWithTheRestMasked", {0x42, 0, 0, 0, 0, 0, 0, 0}, {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
        MatchCase{"WrongTableId", {0x46, 0, 0, 0, 0, 0, 0, 0}, {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        MatchCase{"ExtensionAtBytes3And4", {0x42, 0x00, 0x01, 0, 0, 0, 0, 0}, {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
        MatchCase{"OtherExtension", {0x42, 0x00, 0x02, 0, 0, 0, 0, 0}, {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        MatchCase{"VersionBitsWithAMask", {0x42, 0, 0, 0xC1, 0, 0, 0, 0}, {0, 0xFF, 0xFF, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}, true},
        MatchCase{"ByteNineIsTheLastPosition", {0, 0, 0, 0, 0, 0, 0, 0x01}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}, true},
        MatchCase{"ByteNineMismatch", {0, 0, 0, 0, 0, 0, 0, 0x02}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}, false},
        MatchCase{"ByteTwoIsNeverCompared", {0x42, 0, 0x01}, {0, 0xFF, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SectionSpec, LimitsAndShortSections)
{
    DemuxFilterRegistry registry(nullptr, nullptr, nullptr, nullptr);
    auto spec = registry.newFilterSpec(0, nullptr);
    const uint8_t nine[9] = {};
    // Eight positions, table_id and bytes 3 to 9, are the most a spec can hold; a ninth is
    // refused.
    EXPECT_EQ(spec->setMatch(9, nine, nine), -1);
    const uint8_t match[1] = {0x70};
    const uint8_t mask[1] = {0};
    // Only table_id is given, so the other seven positions demand zero. The TDT for time 0 meets
    // that with zero bytes in its body.
    ASSERT_EQ(spec->setMatch(1, match, mask), 0);
    // An 8-byte TDT: bytes 8 and 9 lie past its end and count as zero. So does a section cut
    // shorter still, as long as its header is whole: what reads it names it.
    const Bytes tdtSection = tdt(0);
    ASSERT_EQ(tdtSection.size(), 8u);
    EXPECT_TRUE(spec->matches(tdtSection.data(), tdtSection.size()));
    EXPECT_TRUE(spec->matches(tdtSection.data(), 7));
    // Three bytes are the smallest section that can match: table_id and section_length are whole,
    // and bytes 3 to 9 all count as zero. With two bytes the header is incomplete and the answer
    // is no.
    EXPECT_TRUE(spec->matches(tdtSection.data(), 3));
    EXPECT_FALSE(spec->matches(tdtSection.data(), 2));
    const uint8_t otherTable[3] = {0x73, 0x70, 0x00};
    EXPECT_FALSE(spec->matches(otherTable, 3));
    EXPECT_EQ(registry.newFilterSpec(1, nullptr), nullptr);
}

// Ids run from 1 to 255 and belong to living specs. With all 255 taken the registry returns null;
// destroying a spec frees its id, and as the only free one it must be given out next.
TEST(SectionSpec, IdsRunOutAndComeBack)
{
    DemuxFilterRegistry registry(nullptr, nullptr, nullptr, nullptr);
    // Declared after the registry, so the specs are destroyed while the registry still exists to
    // take their ids back.
    std::vector<std::unique_ptr<SectionSpec>> specs;
    for (int i = 0; i < 255; ++i)
        specs.push_back(registry.newFilterSpec(0, nullptr));
    EXPECT_EQ(specs.front()->getId(), 1);
    EXPECT_EQ(specs.back()->getId(), 255);
    EXPECT_EQ(registry.newFilterSpec(0, nullptr), nullptr);
    specs[10].reset();  // id 11 goes back
    auto again = registry.newFilterSpec(0, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getId(), 11);
}

TEST(SectionAssembler, RecordCarriesEveryMatchingSpecAndForgetsReleasedOnes)
{
    DemuxHarness h;
    FilterHandle* all = h.openSections(kPid);
    auto byTableId = h.demux.newFilterHandle(0);
    const uint8_t m[8] = {0x4E};
    // Only table_id is compared. The section sent has 0x4E, so byTableId and third match it and
    // other, set to 0x4F, does not.
    const uint8_t k[8] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    byTableId->setMatch(8, m, k);
    auto other = h.demux.newFilterHandle(0);
    const uint8_t m2[8] = {0x4F};
    other->setMatch(8, m2, k);
    auto third = h.demux.newFilterHandle(0);
    third->setMatch(8, m, k);
    for (auto* handle : {byTableId.get(), other.get(), third.get()})
        ASSERT_EQ(h.channel->addFilter(handle), 0);

    TsBuilder ts;
    ts.section(kPid, longOf(64));
    h.route(ts);
    // The section is already written with third among its matches. The handle is taken off the
    // channel before it is destroyed, and the later read must leave it out instead of returning a
    // dangling pointer.
    h.channel->removeFilter(third.get());
    third.reset();  // released after the section was written
    const auto read = h.readSections();
    ASSERT_EQ(read.size(), 1u);
    // The order counts too: the handles come back in the order in which they were added to the
    // channel.
    EXPECT_EQ(read[0].owners, (std::vector<FilterHandle*>{all, byTableId.get()}));

    // Sixteen places at most.
    std::vector<std::unique_ptr<FilterHandle>> more;
    int added = 0;
    for (int i = 0; i < 20; ++i) {
        more.push_back(h.demux.newFilterHandle(0));
        added += h.channel->addFilter(more.back().get()) == 0 ? 1 : 0;
    }
    // Thirteen of the twenty fit. The figure also shows that removing third gave its place back,
    // as otherwise only twelve would.
    EXPECT_EQ(added, 16 - 3);  // all, byTableId and other hold three places
}

} // namespace
} // namespace orv
