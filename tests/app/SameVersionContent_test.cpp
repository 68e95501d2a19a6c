// A table is what a receiver reads of it: the PAT its map from program to PID, the PMT its streams
// by PID, the SDT its services, the NIT and the BAT their transport streams, each by its ids. The
// same table sent in another layout (other sections, another order) is no change; other content
// under the version_number a receiver holds is one, however many sections it comes in: counted in
// one row per sub-table that names what changed, and never taken (the receiver keeps the content
// it had).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WholeRoad.h"
#include "core/engine/TempFolder.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::sameversion {
namespace {

struct Sent {
    uint32_t ms;
    uint16_t pid;
    Bytes section;
};

// A stream of 1000 packets a second (a PCR every 40 ms on PID 0x01FF), ms packets long: each
// section goes out in the first free packet from its millisecond on.
std::string timedStream(const TempFolder& folder, uint32_t ms, const std::vector<Sent>& sections)
{
    TsBuilder ts;
    size_t next = 0;
    while (ts.packetCount() < ms) {
        const uint64_t now = ts.packetCount();
        if (now % 40 == 0)
            ts.pcrPacket(0x01FF, now * 27000);
        else if (next < sections.size() && sections[next].ms <= now)
            ts.section(sections[next].pid, sections[next].section), ++next;
        else
            ts.nullPackets(1);
    }
    return ts.writeFile(folder.path() + "/content.ts");
}

ListLines scanLists(const std::string& path)
{
    WholeRoad road;
    EXPECT_EQ(road.scan(path), 1);
    return road.lists();
}

SectionHeader part(uint8_t version, uint8_t number, uint8_t last)
{
    SectionHeader header;
    header.version = version;
    header.sectionNumber = number;
    header.lastSectionNumber = last;
    return header;
}

SdtService named(uint16_t serviceId, const char* name)
{
    return {serviceId, false, true, 4, false, serviceDescriptor(1, "P", name)};
}

// The multiplex around the table under test: its PAT (programs 1 to 3 on PIDs 0x0100, 0x0200,
// 0x0300, the NIT on 0x0010) and the PMTs of programs 1 and 2, each with one video stream, unless
// the table under test is on that PID.
void sendOwn(std::vector<Sent>& sections, uint32_t ms, uint16_t tablePid)
{
    if (tablePid != 0x0000)
        sections.push_back({ms, 0x0000, pat(1, {{0, 0x0010}, {1, 0x0100}, {2, 0x0200}, {3, 0x0300}})});
    for (const uint16_t program : {1, 2}) {
        const auto pid = static_cast<uint16_t>(program << 8);
        if (pid != tablePid)
            sections.push_back({ms, pid, pmt(program, uint16_t(pid + 1), {}, {{0x02, uint16_t(pid + 1)}})});
    }
}

// One table kind: how it is built from two of its entries (first, second: ids 1, 2 or 3) in a
// section of the given header, where it goes, and the words of its rows.
struct Kind {
    const char* table;  // the rule ids' prefix
    uint16_t pid;
    Bytes (*build)(const std::vector<int>& entries, SectionHeader header);
    const char* subject;  // of the rows
    const char* entry;    // how the row names entry 3
};

Bytes patOf(const std::vector<int>& entries, SectionHeader header)
{
    std::vector<PatEntry> programs;
    for (const int id : entries)
        programs.push_back({uint16_t(id), uint16_t(id << 8)});
    return pat(1, programs, header);
}

Bytes sdtOf(const std::vector<int>& entries, SectionHeader header)
{
    const char* names[] = {"", "One", "Two", "Three"};
    std::vector<SdtService> services;
    for (const int id : entries)
        services.push_back(named(uint16_t(id), names[id]));
    return sdt(true, 1, 1, services, header);
}

Bytes nitOf(const std::vector<int>& entries, SectionHeader header)
{
    std::vector<TransportStreamEntry> streams;
    for (const int id : entries)
        streams.push_back({uint16_t(id), 1});
    return nit(true, 0x3001, networkNameDescriptor("Net"), streams, header);
}

Bytes batOf(const std::vector<int>& entries, SectionHeader header)
{
    std::vector<TransportStreamEntry> streams;
    for (const int id : entries)
        streams.push_back({uint16_t(id), 1});
    return bat(0x1001, networkNameDescriptor("Bq"), streams, header);
}

Bytes pmtOf(const std::vector<int>& entries, SectionHeader header)
{
    std::vector<PmtStream> streams;
    for (const int id : entries)
        streams.push_back({0x02, uint16_t(0x0300 + id)});
    return pmt(3, 0x0301, {}, streams, header);
}

const Kind kKinds[] = {
    {"PAT", 0x0000, patOf, "PAT 0x0001", "program 3"},
    {"SDT", 0x0011, sdtOf, "SDT 0x0001", "service 0x0003"},
    {"NIT", 0x0010, nitOf, "NIT 0x3001", "transport stream 0x0003 of original network 0x0001"},
    {"BAT", 0x0011, batOf, "BAT 0x1001", "transport stream 0x0003 of original network 0x0001"},
    {"PMT", 0x0300, pmtOf, "PMT program 3", "stream on PID 0x0303"},
};

// Every 100 ms for 10 s, version 0 of the table by turns in two sections (entry 1 | entry 2) and in
// one that lists them the other way round (entry 2, entry 1): the same table each time. Nothing
// says its content changed, nothing is an update; one row counts the changes of its section count.
TEST(SameVersionContent, AnotherLayoutAndOrderIsTheSameTable)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.table);
        std::vector<Sent> sections;
        for (uint32_t ms = 0; ms < 10000; ms += 100) {
            if (ms % 200 == 0) {
                sections.push_back({ms, kind.pid, kind.build({1}, part(0, 0, 1))});
                sections.push_back({ms, kind.pid, kind.build({2}, part(0, 1, 1))});
            } else {
                sections.push_back({ms, kind.pid, kind.build({2, 1}, part(0, 0, 0))});
            }
            sendOwn(sections, ms, kind.pid);
        }
        TempFolder folder;
        const ListLines lists = scanLists(timedStream(folder, 10000, sections));
        const std::string family = kind.table;
        EXPECT_TRUE(rowsWith(lists.at("VIOLATIONS"), family + ".VersionChange").empty())
            << ::testing::PrintToString(rowsWith(lists.at("VIOLATIONS"), family + ".VersionChange"));
        EXPECT_TRUE(rowsWith(lists.at("DYNAMICCHANGES"), family + ".VersionChange").empty());
        EXPECT_EQ(rowsWith(lists.at("VIOLATIONS"), family + ".SectionCount|").size(), 1u);
    }
}

// One-section table, version 4 all along, every 100 ms for 12 s: at 5 s its section gains entry
// 3, at 10 s loses it again, each section sound. A receiver holding version 4 keeps what it took:
// one row counts the two changes and names what the first one changed; no update, and entry 3 is
// not taken (the program list shows no program 3, the services no service 3).
TEST(SameVersionContent, AChangeUnderTheHeldVersionIsCountedInOneRowAndNamed)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.table);
        std::vector<Sent> sections;
        for (uint32_t ms = 0; ms < 12000; ms += 100) {
            const bool gained = ms >= 5000 && ms < 10000;
            sections.push_back(
                {ms, kind.pid, kind.build(gained ? std::vector<int>{1, 2, 3} : std::vector<int>{1, 2}, part(4, 0, 0))});
            sendOwn(sections, ms, kind.pid);
        }
        TempFolder folder;
        const ListLines lists = scanLists(timedStream(folder, 12000, sections));
        const std::string family = kind.table;
        EXPECT_EQ(rowsWith(lists.at("VIOLATIONS"), family + ".VersionChange"),
                  std::vector<std::string>{family + ".VersionChange|" + kind.subject +
                                           " changed its content 2 times without a new version_number (still "
                                           "version 4; first change: " +
                                           kind.entry + " added): a receiver keeps the content it had| p1 i0 k0"});
        EXPECT_TRUE(rowsWith(lists.at("DYNAMICCHANGES"), "update to version").empty())
            << ::testing::PrintToString(lists.at("DYNAMICCHANGES"));
        if (family == "PAT") {
            EXPECT_TRUE(rowsWith(lists.at("PROGLIST"), "Program 3 ").empty())
                << ::testing::PrintToString(lists.at("PROGLIST"));
        }
        if (family == "SDT") {
            EXPECT_TRUE(rowsWith(lists.at("SERVICESACTUALTS"), "Three").empty())
                << ::testing::PrintToString(lists.at("SERVICESACTUALTS"));
        }
    }
}

// The content another at every section (a PAT whose program 2 is on PID 0x0200 and 0x0222 by
// turns, version 4, every 50 ms for 5 s): one row, counting every change, naming the program.
TEST(SameVersionContent, ContentAnotherAtEverySectionIsOneCountedRow)
{
    std::vector<Sent> sections;
    int sent = 0;
    for (uint32_t ms = 0; ms < 5000; ms += 50, ++sent) {
        const uint16_t pid = sent % 2 == 0 ? 0x0200 : 0x0222;
        sections.push_back({ms, 0x0000, pat(1, {{0, 0x0010}, {1, 0x0100}, {2, pid}}, part(4, 0, 0))});
        sendOwn(sections, ms, 0x0000);
    }
    TempFolder folder;
    const ListLines lists = scanLists(timedStream(folder, 5000, sections));
    EXPECT_EQ(rowsWith(lists.at("VIOLATIONS"), "PAT.VersionChange"),
              std::vector<std::string>{"PAT.VersionChange|PAT 0x0001 changed its content " + std::to_string(sent - 1) +
                                       " times without a new version_number (still version 4; first change: "
                                       "program 2 changed): a receiver keeps the content it had| p1 i0 k0"});
    EXPECT_TRUE(rowsWith(lists.at("DYNAMICCHANGES"), "PAT.PidChange").empty());
}

// A NIT whose network descriptors are split between its two sections one way, then the other (the
// name and a private_data_specifier in section 0 | none in section 1, by turns with the name in
// section 0 | the specifier in section 1), version 0 all along: a receiver reads the network's
// descriptors from all sections alike, so it is the same table each time.
TEST(SameVersionContent, NetworkDescriptorsSplitAnotherWayAreTheSameTable)
{
    const uint8_t specifier[] = {0x00, 0x00, 0x00, 0x28};
    const Bytes name = networkNameDescriptor("Net");
    const Bytes pds = descriptor(0x5F, specifier);
    std::vector<Sent> sections;
    for (uint32_t ms = 0; ms < 10000; ms += 100) {
        const bool together = ms % 200 == 0;
        sections.push_back({ms, 0x0010, nit(true, 0x3001, together ? concat({name, pds}) : name, {{1, 1}}, part(0, 0, 1))});
        sections.push_back({ms, 0x0010, nit(true, 0x3001, together ? Bytes{} : pds, {{2, 1}}, part(0, 1, 1))});
        sendOwn(sections, ms, 0x0010);
    }
    TempFolder folder;
    const ListLines lists = scanLists(timedStream(folder, 10000, sections));
    EXPECT_TRUE(rowsWith(lists.at("VIOLATIONS"), "NIT.VersionChange").empty())
        << ::testing::PrintToString(rowsWith(lists.at("VIOLATIONS"), "NIT.VersionChange"));
}

// A two-section PAT, version 0 (program 1 | program 2), its section 0 sent twice as often as its
// section 1; from 5 s every other section 0 lists program 3 too (sound CRC, still version 0). The
// table then says program 3 under the version a receiver holds without it: a change, counted,
// though section 1 never comes between the changed section 0 and the one sent back.
TEST(SameVersionContent, AChangedSectionSentBackBeforeTheOthersComeIsCounted)
{
    std::vector<Sent> sections;
    for (uint32_t ms = 0; ms < 10000; ms += 100) {
        const bool changed = ms >= 5000;
        sections.push_back({ms, 0x0000, patOf(changed ? std::vector<int>{1, 3} : std::vector<int>{1}, part(0, 0, 1))});
        sections.push_back({ms + 30, 0x0000, patOf({1}, part(0, 0, 1))});
        sections.push_back({ms + 60, 0x0000, patOf({2}, part(0, 1, 1))});
        sendOwn(sections, ms + 60, 0x0000);
    }
    TempFolder folder;
    const ListLines lists = scanLists(timedStream(folder, 10000, sections));
    const std::vector<std::string> rows = rowsWith(lists.at("VIOLATIONS"), "PAT.VersionChange");
    ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(lists.at("VIOLATIONS"));
    EXPECT_NE(rows[0].find("first change: program 3 added"), std::string::npos) << rows[0];
}

// Program 1's PMT (version 0: video on 0x0101) on 0x0100; from 5 s PAT version 2 lists program 1
// on 0x0300, where its PMT, version 0 too, carries video on 0x0301 and audio on 0x0302. The
// program moved and changed at once: the one PMT of the program the multiplex sends now is the
// one the program list shows, and no row says its content changed under a version a receiver
// holds (one that follows the program reads its PMT afresh on the PID it moved to).
TEST(SameVersionContent, AProgramMovedAndChangedAtOnceShowsItsPresentStreams)
{
    SectionHeader v2;
    v2.version = 2;
    std::vector<Sent> sections;
    for (uint32_t ms = 0; ms < 10000; ms += 100) {
        const bool moved = ms >= 5000;
        sections.push_back({ms, 0x0000, moved ? pat(1, {{0, 0x0010}, {1, 0x0300}}, v2) : pat(1, {{0, 0x0010}, {1, 0x0100}})});
        if (moved)
            sections.push_back({ms, 0x0300, pmt(1, 0x0301, {}, {{0x02, 0x0301}, {0x04, 0x0302}})});
        else
            sections.push_back({ms, 0x0100, pmt(1, 0x0101, {}, {{0x02, 0x0101}})});
    }
    TempFolder folder;
    const ListLines lists = scanLists(timedStream(folder, 10000, sections));
    EXPECT_FALSE(rowsWith(lists.at("PROGLIST"), "|0x0302|Program 1 ").empty())
        << ::testing::PrintToString(lists.at("PROGLIST"));
    EXPECT_TRUE(rowsWith(lists.at("PROGLIST"), "|0x0101|").empty()) << ::testing::PrintToString(lists.at("PROGLIST"));
    EXPECT_TRUE(rowsWith(lists.at("VIOLATIONS"), "PMT.VersionChange").empty())
        << ::testing::PrintToString(lists.at("VIOLATIONS"));
}

}  // namespace
}  // namespace orv::test::sameversion
