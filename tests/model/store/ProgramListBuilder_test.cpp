// The program list built from the kept PMTs, the actual SDT and the actual NIT.

#include "engine/model/store/ProgramListBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/demux/PidStatistics.h"
#include "engine/model/store/SITableStore.h"
#include "model/store/ModelFixtures.h"

namespace orv {
namespace {

using test::Bytes;
using test::concat;
using test::descriptor;
using Lines = std::vector<std::string>;

// One component as a line: PID, name, tags and flags.
std::string componentLine(const ComponentEntry& c)
{
    char pid[16];
    std::snprintf(pid, sizeof pid, "0x%04X ", c.getPid());
    std::string line = pid + std::string(c.getName());
    // Room for 16 tags, more than the 8 that the test with ten tags expects, so the cut seen there
    // is the entry's own and not caused by this buffer.
    uint8_t tags[16];
    const int count = c.getComponentTags(tags, 16);
    if (count > 0) {
        line += " tags";
        for (int i = 0; i < count; ++i)
            line += (i ? "," : " ") + std::to_string(tags[i]);
    }
    if (c.isElementaryStream())
        line += " es";
    if (c.isScrambled())
        line += " ca";
    // Separate from "ca": that mark follows from the ECMs named in the PMT, this one from the
    // packets counted in the statistics, so a stream can have the first without the second.
    if (c.hasScrambledPackets())
        line += " scrambled";
    if (c.pcrSharesStream())
        line += " shares";
    return line;
}

Lines programLines(const ProgramList& programs)
{
    Lines lines;
    for (const auto& program : programs) {
        lines.push_back(std::string("program ") + program->getName());
        ComponentIterator components = program->components();
        while (components.hasNext())
            lines.push_back("  " + componentLine(*components.next()));
    }
    return lines;
}

Bytes streamIdentifier(uint8_t tag)
{
    return descriptor(0x52, Bytes{tag});  // component_tag
}

// The tag is 16 bits wide, but the component tag read from it is the low byte: 0x0103 and 0x0203
// both count as tag 3.
Bytes associationTag(uint16_t tag)
{
    Bytes body;
    test::put16(body, tag);     // association_tag
    test::put16(body, 0x0000);  // use
    test::put8(body, 0);        // selector_byte_length
    return descriptor(0x14, body);
}

// The UK logical channel descriptor (under private_data_specifier 0x233A) for (service, LCN) pairs.
Bytes logicalChannels(std::initializer_list<std::pair<uint16_t, uint16_t>> channels)
{
    Bytes body;
    for (const auto& [service, lcn] : channels) {
        test::put16(body, service);                    // service_id
        // The channel number has the low 10 bits, with the six above all set: LCN 12 is written as
        // 0xFC0C. Numbers over 1023 would run into the set bits and be lost.
        test::put16(body, 0x8000 | 0x7C00 | lcn);      // visible_service_flag, reserved, logical_channel_number
    }
    Bytes specifier;
    test::put32(specifier, 0x0000233A);
    // The specifier has to come first, since it says whose private descriptors follow; tag 0x83
    // has no fixed meaning without it.
    return concat({descriptor(0x5F, specifier), descriptor(0x83, body)});
}

// An empty name still gives a service descriptor, which is not the same as a service missing from
// the SDT.
test::SdtService named(uint16_t serviceId, std::string_view name)
{
    test::SdtService service{serviceId};
    service.descriptors = test::serviceDescriptor(0x01, "Provider", name);
    return service;
}

TEST(ProgramListBuilder, NamesComeFromTheActualSdtOrTheLogicalChannel)
{
    SITableStore store(nullptr);
    store.storePat(test::patTable(0x0001, {{5, 0x0100}, {6, 0x0200}, {7, 0x0300}, {8, 0x0400}}).get());
    store.storeSdt(test::sdtTable(0x0001, {named(7, "BBC ONE"), named(8, "")}).get());
    // The actual NIT gives service 5 LCN 12 on the PAT's transport stream; service 6 has a channel
    // only on another transport stream.
    store.storeNit(test::nitTable(0x3001, {{0x0002, 0x233A, logicalChannels({{6, 99}, {5, 77}})},
                                           {0x0001, 0x233A, logicalChannels({{5, 12}})}})
                       .get());
    // Each program takes another path to its name: 7 has an SDT name; 8 is in the SDT with an
    // empty one, which is shown as such and not replaced by its number; 5 is not in the SDT and
    // falls back to number and channel; 6 has neither and keeps its bare number.
    for (uint16_t program : {5, 6, 7, 8})
        store.storePmt(test::pmtTable(program, 0x1FFF, {}).get());
    std::unique_ptr<ProgramList> programs = store.buildProgramList();
    ASSERT_NE(programs, nullptr);
    EXPECT_EQ(programLines(*programs), (Lines{"program 5 (LCN 12)", "program 6", "program BBC ONE",
                                              "program (empty name)"}));
    // The other transport stream comes first in the NIT and gives service 5 channel 77, so a
    // lookup that ignored the transport stream would return that.
    EXPECT_EQ((*programs)[0]->getLogicalChannel(), 12);
    // 0 stands for no logical channel.
    EXPECT_EQ((*programs)[1]->getLogicalChannel(), 0);
}

TEST(ProgramListBuilder, ComponentsEcmsTagsAndThePcrEntry)
{
    // Declared before the store that is given its address, so it is destroyed after the store.
    PidStatistics statistics;
    std::array<uint8_t, 188> packet{0x47, 0x01, 0x02, 0x90};  // PID 0x0102, scrambled with the odd key
    // Only 0x0102 gets a packet, so it is the one entry that can be marked "scrambled"; the other
    // streams show just "ca".
    statistics.countPacket(0x0102, packet.data(), 188);
    SITableStore store(&statistics);
    const Bytes ecm = test::caDescriptor(0x0500, 0x0050);
    // Two equal stream identifiers and two association tags ending in 03 all come down to tag 3,
    // which is listed once.
    const Bytes fourEqualTags = concat({streamIdentifier(3), streamIdentifier(3), associationTag(0x0103),
                                        associationTag(0x0203)});
    // Ten different tags, of which the entry keeps the first eight.
    Bytes tenTags;
    for (uint8_t tag = 1; tag <= 10; ++tag)
        tenTags = concat({tenTags, streamIdentifier(tag)});
    // Expected order: the program's ECMs, then each stream followed by its own new ECMs, then the
    // PCR. The ECM at program level covers all streams, which is why 0x0101 and 0x0103 are "ca"
    // without a CA descriptor of their own.
    store.storePmt(test::pmtTable(1, 0x0101,
                                  {{0x02, 0x0101, fourEqualTags},
                                   {0x03, 0x0102, concat({ecm, test::caDescriptor(0x0500, 0x0051)})},
                                   {0x06, 0x0103, tenTags}},
                                  0, ecm)
                       .get());
    // A PCR PID that is no stream of the program gets an entry without "shares"; program 3's
    // 0x1FFF means no PCR and adds no entry.
    store.storePmt(test::pmtTable(2, 0x01FF, {}).get());
    store.storePmt(test::pmtTable(3, 0x1FFF, {}).get());
    std::unique_ptr<ProgramList> programs = store.buildProgramList();
    ASSERT_NE(programs, nullptr);
    EXPECT_EQ(programLines(*programs),
              (Lines{"program 1",
                     // The program's ECM first; the same ECM named again by the stream is not repeated.
                     "  0x0050 Program 1 ECM France Telecom (0x0500)",
                     "  0x0101 Program 1 MPEG-2 Video Stream tags 3 es ca",
                     "  0x0102 Program 1 MPEG-1 Audio Stream es ca scrambled",
                     "  0x0051 Program 1 ECM France Telecom (0x0500)",
                     "  0x0103 Program 1 MPEG-2 PES Packets Private Data tags 1,2,3,4,5,6,7,8 es ca",
                     // The PCR rides on the video PID: its entry is there all the same.
                     "  0x0101 PCR PID shares",
                     "program 2", "  0x01FF PCR PID",
                     "program 3"}));
}

TEST(ProgramListBuilder, ALongUtf8NameIsCutOnACharacterBoundary)
{
    // 200 bytes: "é" (2 bytes) a hundred times, behind the UTF-8 selector of EN 300 468.
    std::string name = "\x15";
    // With the selector the name is 201 bytes, which still fits the one-byte lengths of the
    // descriptor, so the cut comes from the program entry and not from the encoding.
    for (int i = 0; i < 100; ++i)
        name += "\xC3\xA9";
    SITableStore store(nullptr);
    store.storePat(test::patTable(1, {{5, 0x0100}}).get());
    store.storeSdt(test::sdtTable(1, {named(5, name)}).get());
    store.storePmt(test::pmtTable(5, 0x1FFF, {}).get());
    std::unique_ptr<ProgramList> programs = store.buildProgramList();
    ASSERT_NE(programs, nullptr);
    ASSERT_EQ(programs->size(), 1u);
    uint16_t lengthWithNul = 0;
    const std::string kept = (*programs)[0]->getNameUtf8(lengthWithNul);
    EXPECT_EQ(kept.size(), 126u);  // 63 whole characters; the 64th would pass 127 bytes
    EXPECT_EQ(lengthWithNul, 127);
    // Starts at 1 because the selector byte only announces the encoding and is not part of the
    // kept text.
    EXPECT_EQ(kept, name.substr(1, 126));
}

TEST(ProgramListBuilder, TheListOutlivesItsBuilderAndTheStore)
{
    SITableStore store(nullptr);
    store.storePat(test::patTable(1, {{5, 0x0100}}).get());
    store.storePmt(test::pmtTable(5, 0x0101, {{0x02, 0x0101}}).get());
    std::unique_ptr<ProgramList> first = store.buildProgramList();
    store.clear();
    // No PAT is kept this time: the list is made from the PMTs, so program 6 appears without one.
    store.storePmt(test::pmtTable(6, 0x1FFF, {}).get());
    std::unique_ptr<ProgramList> second = store.buildProgramList();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Compared after the store was cleared and filled again, so the entries have to hold their own
    // names and PIDs.
    EXPECT_EQ(programLines(*first),
              (Lines{"program 5", "  0x0101 Program 5 MPEG-2 Video Stream es", "  0x0101 PCR PID shares"}));
    EXPECT_EQ(programLines(*second), (Lines{"program 6"}));
}

}  // namespace
}  // namespace orv
