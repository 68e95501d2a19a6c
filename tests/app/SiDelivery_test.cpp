// What the SI cache hands on, seen where a user sees it: streams scanned by the whole engine, with
// the rows of its lists and the SI tree document it writes. Later versions of a bouquet, of
// another multiplex's SDT and of another network's NIT reach the rules, the tree and the model
// as later versions of the actual SDT do; an EIT present/following table whose following section
// never came is checked and shown as it was held, and is called incomplete only when the capture
// ran long enough for the section to come; EIT that a service's SDT entry promises is absent, and
// a PMT missing, likewise only once due; a PMT sent before the first PAT is handed on at that PAT,
// its components analysed from there on; a program that leaves the PAT and comes back has a first
// PMT again; every AIT PID of a PMT is collected; and tables of the other kind that carry the
// actual table's id are not compared with the actual one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WholeRoad.h"
#include "engine/core/runtime/IntMap.h"
#include "engine/core/sicache/ListenerOrder.h"
#include "engine/model/store/PidUsageMap.h"
#include "engine/si/tables/SdtTable.h"
#include "core/engine/TempFolder.h"
#include "handlers/audio/AudioTestKit.h"
#include "support/HostileStreams.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

SectionHeader version(uint8_t number)
{
    SectionHeader header;
    header.version = number;
    return header;
}

SdtService named(uint16_t serviceId, const char* name)
{
    return {serviceId, false, true, 4, false, serviceDescriptor(1, "P", name)};
}

// The multiplex's own PSI/SI: PAT, one PMT, SDT actual and NIT actual.
void ownTables(TsBuilder& ts, const std::vector<SdtService>& services)
{
    ts.section(0x0000, pat(0x0001, {{0, 0x0010}, {1, 0x0100}}));
    ts.section(0x0100, pmt(1, 0x0101, {}, {{0x02, 0x0101}}));
    ts.section(0x0011, sdt(true, 0x0001, 0x0001, services));
    ts.section(0x0010, nit(true, 0x3001, networkNameDescriptor("Own"), {{0x0001, 0x0001}}));
}

// The text of every <tag> element of the document (attributes and all), in document order.
std::vector<std::string> elements(const std::string& document, const std::string& tag)
{
    std::vector<std::string> found;
    const std::string open = "<" + tag;
    const std::string close = "</" + tag + ">";
    for (size_t at = document.find(open); at != std::string::npos; at = document.find(open, at + 1)) {
        const size_t name = at + open.size();
        if (name >= document.size() || (document[name] != '>' && document[name] != ' '))
            continue;  // another element whose name begins the same
        const size_t start = document.find('>', name);
        const size_t end = document.find(close, at);
        if (start == std::string::npos || end == std::string::npos)
            break;
        found.push_back(document.substr(start + 1, end - start - 1));
    }
    return found;
}

// "<key> v<version>" of every <tag> table of the SI tree, in the order the tree holds them.
std::vector<std::string> treeTables(const std::string& document, const std::string& tag, const std::string& key)
{
    std::vector<std::string> tables;
    for (const std::string& table : elements(document, tag)) {
        const std::vector<std::string> keys = elements(table, key);
        const std::vector<std::string> versions = elements(table, "VersionNumber");
        tables.push_back((keys.empty() ? "?" : keys.front()) + " v" + (versions.empty() ? "?" : versions.front()));
    }
    return tables;
}

// One scan of a file: its lists and its SI tree document.
struct Scanned {
    ListLines lists;
    std::string tree;
};

Scanned scan(WholeRoad& road, const std::string& path)
{
    EXPECT_EQ(road.scan(path), 1);
    const FolderBytes outputs = road.outputs();
    const std::string treeName = "si/" + std::filesystem::path(path).filename().string() + ".xml";
    const auto tree = outputs.find(treeName);
    EXPECT_NE(tree, outputs.end()) << treeName;
    return {road.lists(), tree != outputs.end() ? tree->second : std::string()};
}

// The rows of every list, the violations sorted (they come from more than one thread).
ListLines comparable(ListLines lists)
{
    std::sort(lists["VIOLATIONS"].begin(), lists["VIOLATIONS"].end());
    return lists;
}

// A second scan of the same file gives the same rows and the same tree.
void expectTheSameAgain(WholeRoad& road, const std::string& path, const Scanned& first)
{
    const Scanned second = scan(road, path);
    EXPECT_EQ(comparable(second.lists), comparable(first.lists));
    EXPECT_EQ(second.tree, first.tree);
}

TEST(SiDelivery, LaterVersionsOfABouquetAnotherMultiplexAndAnotherNetwork)
{
    TempFolder folder;
    TsBuilder ts;
    ownTables(ts, {named(1, "One")});
    ts.section(0x0011, bat(0x1001, networkNameDescriptor("Bq A"), {{0x0001, 0x0001}}, version(0)));
    ts.section(0x0011, sdt(false, 0x0002, 0x0001, {named(0x201, "Old")}, version(0)));
    ts.section(0x0010, nit(false, 0x3002, networkNameDescriptor("Net X"), {{0x0002, 0x0001}}, version(0)));
    ts.nullPackets(10);
    // The same versions again change nothing.
    ts.section(0x0011, bat(0x1001, networkNameDescriptor("Bq A"), {{0x0001, 0x0001}}, version(0)));
    ts.section(0x0011, sdt(false, 0x0002, 0x0001, {named(0x201, "Old")}, version(0)));
    // Version 1 of each: a new name and one entry more.
    ts.section(0x0011, bat(0x1001, networkNameDescriptor("Bq B"), {{0x0001, 0x0001}, {0x0002, 0x0001}}, version(1)));
    ts.section(0x0011, sdt(false, 0x0002, 0x0001, {named(0x201, "New"), named(0x202, "Two")}, version(1)));
    ts.section(0x0010, nit(false, 0x3002, networkNameDescriptor("Net Y"), {{0x0002, 0x0001}, {0x0003, 0x0001}},
                           version(1)));
    ts.nullPackets(10);
    const std::string path = ts.writeFile(folder.path() + "/versions.ts");

    WholeRoad road;
    const Scanned first = scan(road, path);
    const std::vector<std::string> changes = first.lists.at("DYNAMICCHANGES");
    EXPECT_EQ(changes,
              (std::vector<std::string>{
                  "BAT.VersionChange|BAT 0x1001 update to version 1| p0 i0 k0",
                  "SDT.VersionChange|SDT 0x0002 update to version 1| p0 i0 k0",
                  "SDT.NameChange|SDT 0x0002 (ver1) changes service 513 name to New| p0 i0 k0",
                  "SDT.ServiceStarted|SDT 0x0002 (ver1) Service 514 became active in SI| p0 i0 k0",
                  "NIT.VersionChange|NIT 0x3002 update to version 1| p0 i0 k0",
                  "NIT.MultiplexAddition|NIT 0x3002 (ver1) adds Transport ID 0x0003 to NIT (0 new services)| p0 i0 k0",
                  "NIT.NameChange|NIT 0x3002 (ver1) changes network Name to Net Y| p0 i0 k0"}));
    // The tree holds each version once, in the order they came, as it does for the actual SDT.
    EXPECT_EQ(treeTables(first.tree, "BAT", "BouquetID"), (std::vector<std::string>{"0x1001 v0", "0x1001 v1"}));
    EXPECT_EQ(treeTables(first.tree, "SDTo", "TransportStreamId"),
              (std::vector<std::string>{"0x0002 v0", "0x0002 v1"}));
    EXPECT_EQ(treeTables(first.tree, "NITo", "NetworkId"), (std::vector<std::string>{"0x3002 v0", "0x3002 v1"}));
    // The model and its lists are made of the latest versions.
    EXPECT_EQ(first.lists.at("SERVICESOTHERTS"),
              (std::vector<std::string>{"0x0002|New|0|513|TV|running|0|-|Unlabelled LCN| p0 i0 k0",
                                        "|Two|0|514|TV|running|0|-|Unlabelled LCN| p0 i0 k0"}));
    EXPECT_EQ(rowsWith(first.lists.at("MULTIPLEXES"), "0x3002").size(), 1u);
    EXPECT_EQ(rowsWith(first.lists.at("MULTIPLEXES"), "Net Y 0x3002 (ver1)").size(), 1u);
    EXPECT_EQ(rowsWith(first.lists.at("BOUQUETS"), "0x1001 (ver1)").size(), 1u);

    expectTheSameAgain(road, path, first);
}

// Service 1 sends both sections of its present/following table; service 2 only its present
// section, repeated; service 3 its present section, then version 1 complete. Service 2's table is
// checked as held when the input ends, service 3's version 0 when version 1 begins: each once. The
// stream carries no PCR, so whether the following sections were due is not known: each is said
// not seen, none called missing.
TEST(SiDelivery, PresentFollowingWithoutItsFollowingSection)
{
    TempFolder folder;
    TsBuilder ts;
    ownTables(ts, {named(1, "One"), named(2, "Two"), named(3, "Three")});
    // Section 0 (present) or 1 (following) of a version of a two-section table.
    auto pf = [](uint8_t section, uint8_t number) {
        SectionHeader header = version(number);
        header.sectionNumber = section;
        header.lastSectionNumber = 1;
        return header;
    };
    const SectionHeader present = pf(0, 0), following = pf(1, 0), present1 = pf(0, 1), following1 = pf(1, 1);
    auto event = [](uint16_t id, int hour, uint8_t running, const char* name) {
        return EitEvent{id, utcTime(2024, 3, 1, hour, 0, 0), bcdDuration(1, 0, 0), running, false,
                        shortEventDescriptor("eng", name, "x")};
    };
    ts.section(0x0012, eit(0x4E, 1, 0x0001, 0x0001, {event(0x10, 12, 4, "Now")}, present));
    ts.section(0x0012, eit(0x4E, 2, 0x0001, 0x0001, {event(0x20, 12, 4, "Only")}, present));
    ts.section(0x0012, eit(0x4E, 3, 0x0001, 0x0001, {event(0x30, 12, 4, "Before")}, present));
    ts.section(0x0012, eit(0x4E, 1, 0x0001, 0x0001, {event(0x11, 13, 1, "Next")}, following));
    ts.section(0x0012, eit(0x4E, 2, 0x0001, 0x0001, {event(0x20, 12, 4, "Only")}, present));
    ts.section(0x0012, eit(0x4E, 3, 0x0001, 0x0001, {event(0x31, 13, 4, "After")}, present1));
    ts.section(0x0012, eit(0x4E, 3, 0x0001, 0x0001, {event(0x32, 14, 1, "Later")}, following1));
    ts.nullPackets(10);
    const std::string path = ts.writeFile(folder.path() + "/eitpf.ts");

    WholeRoad road;
    const Scanned first = scan(road, path);
    const std::vector<std::string>& violations = first.lists.at("VIOLATIONS");
    EXPECT_EQ(rowsWith(violations, "EITpf"),
              (std::vector<std::string>{"EITpf.NotSeen|EITpf service 3 (ver0) event 48 EITpf following section not "
                                        "seen after the present section (length unknown)| p0 i0 k0",
                                        "EITpf.NotSeen|EITpf service 2 (ver0) event 32 EITpf following section not "
                                        "seen after the present section (length unknown)| p0 i0 k0"}));
    EXPECT_TRUE(rowsWith(violations, "absent when signalled as present").empty());
    EXPECT_EQ(rowsWith(first.lists.at("STREAMSTATS"), "EIT_PF_error:"),
              (std::vector<std::string>{"EIT_PF_error: 0| p0 i0 k0"}));
    // The tree shows every table handed on, in stream order: service 1's whole table, service 3's
    // held version 0 when version 1 began, version 1 whole, and service 2's held one at the end.
    std::vector<std::string> tables;
    for (const std::string& table : elements(first.tree, "EITpf")) {
        const std::vector<std::string> service = elements(table, "ServiceId");
        if (service.empty())
            continue;  // an SDT service's EITpf flag
        std::string line = service.front() + ":";
        for (const std::string& id : elements(table, "EventId"))
            line += " " + id;
        tables.push_back(line);
    }
    EXPECT_EQ(tables, (std::vector<std::string>{"1: 16 17", "3: 48", "3: 49 50", "2: 32"}));
    EXPECT_EQ(rowsWith(first.lists.at("EITPFLIST"), "Only v0 (running)").size(), 1u);

    expectTheSameAgain(road, path, first);
}

// An SDT other and a NIT other that carry the actual multiplex's and network's ids: flagged as
// they are, never taken for a later version of the actual tables.
TEST(SiDelivery, OtherTablesWithTheActualIdsAreNotComparedWithTheActualOnes)
{
    TempFolder folder;
    TsBuilder ts;
    ownTables(ts, {named(1, "One")});
    ts.section(0x0011, sdt(false, 0x0001, 0x0001, {named(9, "Stray")}, version(5)));
    ts.section(0x0010, nit(false, 0x3001, networkNameDescriptor("Stray"), {{0x0009, 0x0001}}, version(7)));
    ts.nullPackets(10);
    const std::string path = ts.writeFile(folder.path() + "/stray.ts");

    WholeRoad road;
    const Scanned scanned = scan(road, path);
    EXPECT_EQ(scanned.lists.at("DYNAMICCHANGES"),
              (std::vector<std::string>{"No SI Dynamic updates detected|| p0 i0 k0"}));
    const std::vector<std::string>& violations = scanned.lists.at("VIOLATIONS");
    for (const char* comparison : {"ServiceStopped", "MultiplexRemoval", "NameChange", "VersionChange"})
        EXPECT_TRUE(rowsWith(violations, comparison).empty()) << comparison;
    EXPECT_EQ(rowsWith(violations, "SDT other transportID (0x0001) should be different to PAT").size(), 1u);
    EXPECT_EQ(rowsWith(violations, "NIT 0x3001 (ver7) illegal as network id (0x3001)").size(), 1u);
    // The actual multiplex is still described by the actual SDT.
    EXPECT_EQ(scanned.lists.at("SERVICESACTUALTS"),
              (std::vector<std::string>{"0x0001|One|0|1|TV|running|0|-|Unlabelled LCN| p0 i0 k0"}));
}

// Three packets of a capture: the SDT other of transport stream 0x0005 at version 3, the PAT, and
// the same SDT other at version 4.
TEST(SiDelivery, AnSdtOtherVersionChangeOfACapture)
{
    const std::string path = std::string(ORV_TEST_DATA_DIR) + "/cuts/sdt-other-version-change.ts";
    WholeRoad road;
    const Scanned scanned = scan(road, path);
    EXPECT_EQ(treeTables(scanned.tree, "SDTo", "TransportStreamId"),
              (std::vector<std::string>{"0x0005 v3", "0x0005 v4"}));
    EXPECT_EQ(scanned.lists.at("DYNAMICCHANGES"),
              (std::vector<std::string>{"SDT.VersionChange|SDT 0x0005 update to version 4| p0 i0 k0"}));
    EXPECT_EQ(rowsWith(scanned.lists.at("SECTIONLIST"), "SDT (0x46)|0x0011|0x0005/0 of 0|4|Version Change").size(),
              1u);
}

// Every PID of a PMT with an application_signalling_descriptor is collected: an HbbTV AIT beside
// an MHP one.
TEST(SiDelivery, EveryAitPidOfTheCaptures)
{
    struct Case {
        const char* capture;
        std::vector<std::string> pids;
    };
    const Case cases[] = {
        {"test-108.ts", {"0x07D1", "0x07D2"}},
        {"test-018.ts", {"0x1EC5", "0x1EC6", "0x1EC7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capture);
        const std::string path = capturePath(c.capture);
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "no capture at " << path;
        WholeRoad road;
        const Scanned scanned = scan(road, path);
        std::vector<std::string> pids;
        for (const std::string& ait : elements(scanned.tree, "AIT")) {
            const std::vector<std::string> pid = elements(ait, "PID");
            if (!pid.empty() && elements(ait, "TableId") == std::vector<std::string>{"0x74"})
                pids.push_back(pid.front());
        }
        std::sort(pids.begin(), pids.end());
        EXPECT_EQ(pids, c.pids);
        for (const std::string& pid : c.pids)
            EXPECT_EQ(rowsWith(scanned.lists.at("SECTIONLIST"), "AIT (0x74)|" + pid + "|").size(), 1u) << pid;
    }
}

// A hostile PMT that lists a dozen AIT PIDs is followed on its first eight: each AIT request
// holds one of the section filters every table shares. The multiplex's own tables are still read.
TEST(SiDelivery, APmtFollowsAtMostEightAitPids)
{
    constexpr uint16_t kFirstAit = 0x0200;
    constexpr uint16_t kAitPids = 12;
    const Bytes signalling = descriptor(0x6F, Bytes{0x00, 0x10, 0x01});
    std::vector<PmtStream> streams = {{0x02, 0x0101}};
    for (uint16_t i = 0; i < kAitPids; ++i)
        streams.push_back({0x05, uint16_t(kFirstAit + i), signalling});
    TempFolder folder;
    TsBuilder ts;
    ts.section(0x0000, pat(0x0001, {{0, 0x0010}, {1, 0x0100}}));
    ts.section(0x0100, pmt(1, 0x0101, {}, streams));
    ts.section(0x0011, sdt(true, 0x0001, 0x0001, {named(1, "One")}));
    for (int round = 0; round < 2; ++round) {
        for (uint16_t i = 0; i < kAitPids; ++i)
            ts.section(uint16_t(kFirstAit + i), ait(0x0010, uint16_t(i + 1)));
        ts.nullPackets(10);
    }
    const std::string path = ts.writeFile(folder.path() + "/many-aits.ts");

    WholeRoad road;
    const Scanned scanned = scan(road, path);
    std::vector<std::string> pids;
    for (const std::string& table : elements(scanned.tree, "AIT")) {
        const std::vector<std::string> pid = elements(table, "PID");
        if (!pid.empty())
            pids.push_back(pid.front());
    }
    std::sort(pids.begin(), pids.end());
    const std::vector<std::string> expected = {"0x0200", "0x0201", "0x0202", "0x0203",
                                               "0x0204", "0x0205", "0x0206", "0x0207"};
    EXPECT_EQ(pids, expected);
    EXPECT_EQ(treeTables(scanned.tree, "SDT", "TransportStreamId").size(), 1u);
}

namespace capture_end {

// A section that goes out at a millisecond of a timed stream.
struct TimedSection {
    uint32_t ms;
    uint16_t pid;
    Bytes section;
};

// A stream of 1000 packets a second (188000 bytes a second, a PCR every 40 ms on PID 0x01FF), ms
// packets long: each section goes out in the first packet from its millisecond on that no PCR
// takes (sections in the order given). Without pcrs the PCR packets are null packets, and the
// stream gives no clock.
std::string timedStream(const TempFolder& folder, const std::string& name, uint32_t ms,
                        const std::vector<TimedSection>& sections, bool pcrs = true)
{
    TsBuilder ts;
    size_t next = 0;
    while (ts.packetCount() < ms) {
        const uint64_t now = ts.packetCount();
        if (now % 40 == 0 && pcrs)
            ts.pcrPacket(0x01FF, now * 27000);
        else if (now % 40 == 0)
            ts.nullPackets(1);
        else if (next < sections.size() && sections[next].ms <= now)
            ts.section(sections[next].pid, sections[next].section), ++next;
        else
            ts.nullPackets(1);
    }
    return ts.writeFile(folder.path() + "/" + name);
}

SectionHeader presentOnly(uint8_t version)
{
    SectionHeader header;
    header.version = version;
    header.lastSectionNumber = 1;
    return header;
}

// A present/following table that only ever sends its present section (version 7, no event) is
// incomplete once the capture has run the table's repetition period after it (2 s for the actual
// transport stream, 10 s for another one: here over two cycles); a capture that ended sooner says
// how long it ran, and the health check does not count it.
TEST(SiDelivery, APresentFollowingTableIsIncompleteOnlyOnceItsFollowingSectionWasDue)
{
    struct Case {
        const char* name;
        uint8_t tableId;
        uint32_t ms;
        const char* row;
        const char* health;
    };
    const std::string other = "EITpf service 9 (ver7) event 0 EITpf ";
    const std::string actual = "EITpf service 1 (ver7) event 0 EITpf ";
    const std::string counted = "EIT_PF_error: 1 times EITpf sections did not have matching present/following event| p1 i0 k0";
    const Case cases[] = {
        {"another transport stream, 12 s", 0x4F, 12000, "EITpf.Error|EITPF error as following section does not exist| p1 i0 k0",
         "1"},
        {"another transport stream, 3 s", 0x4F, 3000,
         "EITpf.ShortCapture|EITPF following section not seen for the 2.8 s of the capture after the present section| p0 i0 k0",
         nullptr},
        {"the actual transport stream, 3 s", 0x4E, 3000, "EITpf.Error|EITPF error as following section does not exist| p1 i0 k0",
         "1"},
        {"the actual transport stream, 1.5 s", 0x4E, 1500,
         "EITpf.ShortCapture|EITPF following section not seen for the 1.3 s of the capture after the present section| p0 i0 k0",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool isOther = c.tableId == 0x4F;
        const uint16_t service = isOther ? 9 : 1;
        const uint16_t transportStream = isOther ? 0x0002 : 0x0001;
        const Bytes present = eit(c.tableId, service, transportStream, 0x0001, {}, presentOnly(7));
        TempFolder folder;
        const std::string path =
            timedStream(folder, "pf.ts", c.ms,
                        {{0, 0x0000, pat(0x0001, {{0, 0x0010}, {1, 0x0100}})},
                         {0, 0x0100, pmt(1, 0x0101, {}, {{0x02, 0x0101}})},
                         {0, 0x0011, sdt(true, 0x0001, 0x0001, {named(1, "One")})},
                         {0, 0x0011, sdt(false, 0x0002, 0x0001, {named(9, "Nine")})},
                         {100, 0x0012, present},
                         {10100, 0x0012, present}});
        WholeRoad road;
        const Scanned scanned = scan(road, path);
        std::string row = c.row;
        row.replace(row.find("EITPF "), 6, isOther ? other : actual);
        EXPECT_EQ(rowsWith(scanned.lists.at("VIOLATIONS"), "section "), (std::vector<std::string>{row}));
        EXPECT_EQ(rowsWith(scanned.lists.at("STREAMSTATS"), "EIT_PF_error"),
                  (std::vector<std::string>{c.health != nullptr ? counted : "EIT_PF_error: 0| p0 i0 k0"}));
    }
}

// Present/following sections that came are shown with what they hold, whichever came and whether
// or not they carry events: service 1 sends both sections without events, service 2 only its
// following section (one event), service 3 only its present section, without events; service 4
// nothing. Only service 4's EIT is said not to have been seen; the section a table lacks is named,
// and missing once the capture ran 2 s after the section that came.
TEST(SiDelivery, PresentFollowingSectionsThatCameAreShownWithWhatTheyHold)
{
    struct Case {
        const char* name;
        uint32_t ms;
        std::vector<std::string> rows;        // EITPFLIST
        std::vector<std::string> violations;  // rows naming a section, then EITpf information not seen
    };
    const std::string shortRule = "EITpf.ShortCapture|EITpf service ";
    const Case cases[] = {
        {"1.5 s",
         1500,
         {"Both|0|1|0 events|present and following sections without events| p0 i0 k0",
          "Later|0|1|Next v0 (not running)|present section not seen for the 1.3 s of the capture after the following "
          "section| p0 i0 k0",
          "Bare|0|1|0 events|present section without events,following section not seen for the 1.3 s of the capture "
          "after the present section| p0 i0 k0",
          "None|0|1|0 events|not seen for the 1.4 s of the capture after the SDT| p0 i0 k0"},
         {shortRule + "2 (ver0) event 32 EITpf present section not seen for the 1.3 s of the capture after the "
                      "following section| p0 i0 k0",
          shortRule + "3 (ver0) event 0 EITpf following section not seen for the 1.3 s of the capture after the "
                      "present section| p0 i0 k0",
          "EITpf.ShortCapture|Service 4 EITpf information not seen for the 1.4 s of the capture after the SDT "
          "signalled it (EITpf=1)| p0 i0 k0"}},
        {"3 s",
         3000,
         {"Both|0|1|0 events|present and following sections without events| p0 i0 k0",
          "Later|0|1|Next v0 (not running)|present section missing| p1 i0 k0",
          "Bare|0|1|0 events|present section without events,following section missing| p1 i0 k0",
          "None|0|1|0 events|| p1 i0 k0"},
         {"EITpf.Error|EITpf service 2 (ver0) event 32 EITpf error as present section does not exist| p1 i0 k0",
          "EITpf.Error|EITpf service 3 (ver0) event 0 EITpf error as following section does not exist| p1 i0 k0",
          "EITpf.Error|Service 4 EITpf information is absent when signalled as present (EITpf=1)| p1 i0 k0"}},
    };
    auto section = [](uint16_t service, uint8_t number, std::vector<EitEvent> events) {
        SectionHeader header = presentOnly(0);
        header.sectionNumber = number;
        return eit(0x4E, service, 0x0001, 0x0001, events, header);
    };
    const EitEvent next{0x20, utcTime(2024, 3, 1, 13, 0, 0), bcdDuration(1, 0, 0), 1, false,
                        shortEventDescriptor("eng", "Next", "x")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path =
            timedStream(folder, "came.ts", c.ms,
                        {{0, 0x0000, pat(0x0001, {{0, 0x0010}, {1, 0x0100}})},
                         {0, 0x0100, pmt(1, 0x0101, {}, {{0x02, 0x0101}})},
                         {0, 0x0011,
                          sdt(true, 0x0001, 0x0001,
                              {named(1, "Both"), named(2, "Later"), named(3, "Bare"), named(4, "None")})},
                         {100, 0x0012, section(1, 0, {})},
                         {100, 0x0012, section(1, 1, {})},
                         {100, 0x0012, section(2, 1, {next})},
                         {100, 0x0012, section(3, 0, {})}});
        WholeRoad road;
        const Scanned scanned = scan(road, path);
        EXPECT_EQ(scanned.lists.at("EITPFLIST"), c.rows);
        std::vector<std::string> violations = rowsWith(scanned.lists.at("VIOLATIONS"), " section ");
        for (const std::string& row : rowsWith(scanned.lists.at("VIOLATIONS"), "EITpf information"))
            violations.push_back(row);
        EXPECT_EQ(violations, c.violations);
    }
}

// Present/following tables whose two sections change version one after the other, scanned whole:
// every table handed on (to the tree, the rules and the list) holds the sections of one version,
// the new version's pair once both of its sections came, and the stream may still repeat the
// old version's other section in between. A section of the old version left alone goes on held,
// judged by how long its version ran: a partner not seen within the 2 s the table repeats in is
// missing, one not seen in a shorter version only not seen; in a stream without a clock that is
// not known, and said.
TEST(SiDelivery, APresentFollowingTableNeverMixesTwoVersions)
{
    struct Case {
        const char* name;
        bool pcrs;
        std::vector<TimedSection> sections;  // EIT sections of service 1 on PID 0x12
        std::vector<std::string> tree;        // "v<version>: <event_id>..." of each EITpf table
        std::vector<std::string> rows;        // EITPFLIST
        std::vector<std::string> violations;  // the rows naming a section
    };
    auto section = [](uint8_t number, uint8_t version, uint16_t id, uint8_t running, const char* name) {
        SectionHeader header = presentOnly(version);
        header.sectionNumber = number;
        const EitEvent event{id, utcTime(2024, 3, 1, 12, 0, 0), bcdDuration(1, 0, 0), running, false,
                             shortEventDescriptor("eng", name, "x")};
        return TimedSection{0, 0x0012, eit(0x4E, 1, 0x0001, 0x0001, {event}, header)};
    };
    auto at = [](uint32_t ms, TimedSection timed) {
        timed.ms = ms;
        return timed;
    };
    const TimedSection present1 = section(0, 1, 0x10, 4, "First"), following1 = section(1, 1, 0x11, 1, "Second");
    const TimedSection present2 = section(0, 2, 0x11, 4, "Second"), following2 = section(1, 2, 0x12, 1, "Third");
    const std::string head = "Proof|0|1|";
    const Case cases[] = {
        {"the present section first, the old following section repeated until the new one comes", true,
         {at(100, present1), at(150, following1), at(600, present2), at(650, following1), at(1100, present2),
          at(1150, following1), at(1600, present2), at(1650, following2), at(2100, present2)},
         {"v1: 16 17", "v2: 17 18"},
         {head + "First v1 (running)|| p0 i0 k0", "|||Second v1 (not running)|| p0 i0 k0",
          "|||Second v2 (running)|| p0 i0 k0", "|||Third v2 (not running)|| p0 i0 k0"},
         {}},
        {"the following section first, the old present section repeated until the new one comes", true,
         {at(100, present1), at(150, following1), at(600, following2), at(650, present1), at(1100, present2)},
         {"v1: 16 17", "v2: 17 18"},
         {head + "First v1 (running)|| p0 i0 k0", "|||Second v1 (not running)|| p0 i0 k0",
          "|||Second v2 (running)|| p0 i0 k0", "|||Third v2 (not running)|| p0 i0 k0"},
         {}},
        // The capture began after version 1's present section.
        {"an old following section alone, the next version soon after", true,
         {at(100, following1), at(400, present2), at(700, following2)},
         {"v1: 17", "v2: 17 18"},
         {head + "Second v1 (not running)|| p0 i0 k0", "|||Second v2 (running)|| p0 i0 k0",
          "|||Third v2 (not running)|| p0 i0 k0"},
         {"EITpf.ShortCapture|EITpf service 1 (ver1) event 17 EITpf present section not seen for the 0.3 s of the "
          "capture after the following section| p0 i0 k0"}},
        {"an old present section alone for longer than the table repeats in", true,
         {at(100, present1), at(1100, present1), at(2600, following2), at(2700, present2)},
         {"v1: 16", "v2: 17 18"},
         {head + "First v1 (running)|| p0 i0 k0", "|||Second v2 (running)|| p0 i0 k0",
          "|||Third v2 (not running)|| p0 i0 k0"},
         {"EITpf.Error|EITpf service 1 (ver1) event 16 EITpf error as following section does not exist| p1 i0 k0"}},
        {"the new version's present section alone at the end", true,
         {at(100, present1), at(150, following1), at(600, present2), at(650, following1)},
         {"v1: 16 17", "v2: 17"},
         {head + "First v1 (running)|following section missing| p1 i0 k0", "|||Second v1 (not running)|| p0 i0 k0",
          "|||Second v2 (running)|| p0 i0 k0"},
         {"EITpf.Error|EITpf service 1 (ver2) event 17 EITpf error as following section does not exist| p1 i0 k0"}},
        {"an old following section alone, the next version soon after, in a stream without PCRs",
         false,
         {at(100, following1), at(400, present2), at(700, following2)},
         {"v1: 17", "v2: 17 18"},
         {head + "Second v1 (not running)|| p0 i0 k0", "|||Second v2 (running)|| p0 i0 k0",
          "|||Third v2 (not running)|| p0 i0 k0"},
         {"EITpf.NotSeen|EITpf service 1 (ver1) event 17 EITpf present section not seen after the following "
          "section (length unknown)| p0 i0 k0"}},
        {"the new version's present section alone at the end of a stream without PCRs",
         false,
         {at(100, present1), at(150, following1), at(600, present2), at(650, following1)},
         {"v1: 16 17", "v2: 17"},
         {head + "First v1 (running)|following section not seen after the present section (length unknown)| p0 i0 k0",
          "|||Second v1 (not running)|| p0 i0 k0", "|||Second v2 (running)|| p0 i0 k0"},
         {"EITpf.NotSeen|EITpf service 1 (ver2) event 17 EITpf following section not seen after the present "
          "section (length unknown)| p0 i0 k0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimedSection> sections = {{0, 0x0000, pat(0x0001, {{0, 0x0010}, {1, 0x0100}})},
                                              {0, 0x0100, pmt(1, 0x0101, {}, {{0x02, 0x0101}})},
                                              {0, 0x0011, sdt(true, 0x0001, 0x0001, {named(1, "Proof")})}};
        sections.insert(sections.end(), c.sections.begin(), c.sections.end());
        TempFolder folder;
        const std::string path = timedStream(folder, "versions.ts", 3000, sections, c.pcrs);
        WholeRoad road;
        const Scanned scanned = scan(road, path);
        std::vector<std::string> tables;
        for (const std::string& table : elements(scanned.tree, "EITpf")) {
            if (elements(table, "ServiceId").empty())
                continue;  // an SDT service's EITpf flag
            const std::vector<std::string> versions = elements(table, "Ver");
            std::string line = "v" + (versions.empty() ? std::string("?") : versions.front()) + ":";
            for (const std::string& version : versions)
                EXPECT_EQ(version, versions.front()) << line;
            for (const std::string& id : elements(table, "EventId"))
                line += " " + id;
            tables.push_back(line);
        }
        EXPECT_EQ(tables, c.tree);
        EXPECT_EQ(scanned.lists.at("EITPFLIST"), c.rows);
        EXPECT_EQ(rowsWith(scanned.lists.at("VIOLATIONS"), " section "), c.violations);
    }
}

// A service whose SDT entry promises EIT present/following and schedule that never come: the EIT
// is absent once the capture ran its repetition period after the SDT described the service (2 s
// for present/following of the actual transport stream, 10 s for another one's and for the
// schedule); a capture that ended sooner says how long it ran, as information, in the violations
// and in the EIT lists alike.
TEST(SiDelivery, EitTheSdtPromisesIsAbsentOnlyOnceItWasDue)
{
    struct Case {
        const char* name;
        bool actual;
        uint32_t ms;
        uint32_t sdtAt;          // the ms at which the SDTs go out
        const char* pfSeconds;   // the present/following rows are information; null: errors
        const char* schSeconds;  // the same for the schedule
    };
    const Case cases[] = {
        {"the actual transport stream, 1.5 s", true, 1500, 0, "1.4", "1.4"},
        {"the actual transport stream, 3 s", true, 3000, 0, nullptr, "2.9"},
        {"the actual transport stream, 3 s, the SDT from 1.5 s", true, 3000, 1500, "1.4", "1.4"},
        {"another transport stream, 3 s", false, 3000, 0, "2.9", "2.9"},
        {"another transport stream, 12 s", false, 12000, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t service = c.actual ? 1 : 9;
        const SdtService promising{service, true, true, 4, false, serviceDescriptor(1, "P", "Promised")};
        TempFolder folder;
        const std::string path = timedStream(
            folder, "promised.ts", c.ms,
            {{0, 0x0000, pat(0x0001, {{0, 0x0010}, {1, 0x0100}})},
             {0, 0x0100, pmt(1, 0x0101, {}, {{0x02, 0x0101}})},
             {c.sdtAt, 0x0011, sdt(true, 0x0001, 0x0001, {c.actual ? promising : SdtService{1, false, false}})},
             {c.sdtAt, 0x0011, sdt(false, 0x0002, 0x0001, {c.actual ? SdtService{9, false, false} : promising})}});
        WholeRoad road;
        const Scanned scanned = scan(road, path);
        const std::string id = "Service " + std::to_string(service) + " ";
        const auto row = [&](const char* seconds, const std::string& flag, const std::string& what) {
            if (seconds == nullptr)
                return flag + ".Error|" + id + what + " information is absent when signalled as present (" + flag +
                       "=1)| p1 i0 k0";
            return flag + ".ShortCapture|" + id + what + " information not seen for the " + seconds +
                   " s of the capture after the SDT signalled it (" + flag + "=1)| p0 i0 k0";
        };
        EXPECT_EQ(rowsWith(scanned.lists.at("VIOLATIONS"), id),
                  (std::vector<std::string>{row(c.pfSeconds, "EITpf", "EITpf"), row(c.schSeconds, "EITsch", "EIT schedule")}));
        const auto listRow = [](const char* seconds) {
            return seconds == nullptr ? std::string("Promised|0|1|0 events|| p1 i0 k0")
                                      : "Promised|0|1|0 events|not seen for the " + std::string(seconds) +
                                            " s of the capture after the SDT| p0 i0 k0";
        };
        EXPECT_EQ(rowsWith(scanned.lists.at("EITPFLIST"), "Promised"), (std::vector<std::string>{listRow(c.pfSeconds)}));
        EXPECT_EQ(rowsWith(scanned.lists.at("EITSCHLIST"), "Promised"), (std::vector<std::string>{listRow(c.schSeconds)}));
    }
}

// An SDT of thousands of services, in two versions, with a PMT for some of its services and EIT
// present/following for more: everything that reads the SDT on the whole road (the requests of
// each service's EIT, the rules of the SDT, of each PMT and of each EIT table, the tree, the store
// and the model with its service list and programs) reads each entry a few times, not once per
// other service. Judged by the count of entries read, never by a time.
TEST(SiDelivery, AnSdtOfThousandsOfServicesIsReadAFewTimesPerService)
{
    constexpr uint16_t kSections = 8;
    constexpr uint16_t kServicesEach = 128;
    constexpr uint16_t kServices = kSections * kServicesEach;
    constexpr uint16_t kPrograms = 32;
    constexpr uint16_t kEits = 256;
    // Each walk of the SDT reads every entry once; a few dozen walks over both versions and
    // their clones, and one read per look-up of a service.
    constexpr uint64_t kReadsPerService = 32;

    TsBuilder ts;
    std::vector<PatEntry> programs = {{0, 0x0010}};
    for (uint16_t p = 1; p <= kPrograms; ++p)
        programs.push_back({uint16_t(kServices / 2 + p), uint16_t(0x0100 + p)});
    ts.section(0x0000, pat(0x0001, programs));
    for (uint16_t p = 1; p <= kPrograms; ++p)
        ts.section(uint16_t(0x0100 + p), pmt(uint16_t(kServices / 2 + p), 0x1FFF, {}, {{0x02, uint16_t(0x0200 + p)}}));
    for (uint8_t v = 0; v < 2; ++v)
        for (uint16_t section = 0; section < kSections; ++section) {
            std::vector<SdtService> services;
            for (uint16_t i = 0; i < kServicesEach; ++i) {
                const uint16_t id = uint16_t(section * kServicesEach + i);
                services.push_back(named(id, ("Service " + std::to_string(id)).c_str()));
            }
            SectionHeader header = version(v);
            header.sectionNumber = uint8_t(section);
            header.lastSectionNumber = uint8_t(kSections - 1);
            ts.section(0x0011, sdt(true, 0x0001, 0x0001, services, header));
        }
    for (uint16_t e = 0; e < kEits; ++e)
        for (uint8_t section = 0; section < 2; ++section) {
            SectionHeader header;
            header.sectionNumber = section;
            header.lastSectionNumber = 1;
            const uint16_t service = uint16_t(kServices / 2 + e);
            ts.section(0x0012, eit(0x4E, service, 0x0001, 0x0001,
                                   {{uint16_t(section + 1), utcTime(2024, 3, 4, 10 + section, 0, 0), bcdDuration(1, 0, 0)}},
                                   header));
        }
    TempFolder folder;
    const std::string path = ts.writeFile(folder.path() + "/many-services.ts");
    WholeRoad road;
    const uint64_t before = SdtTable::servicesRead();
    const Scanned scanned = scan(road, path);
    const uint64_t reads = SdtTable::servicesRead() - before;
    EXPECT_LE(reads, kReadsPerService * kServices) << reads << " entries read";
    // The road was taken: every service of both versions is in the tree, and so is each EIT
    // table, whose events reached the list.
    EXPECT_EQ(elements(scanned.tree, "ServiceId").size(), size_t(2 * kServices + kEits));
    EXPECT_EQ(rowsWith(scanned.lists.at("EITPFLIST"), "|Event 1 v0 (running)|").size(), size_t(kEits));
}

// A PAT of 20,000 programs in three versions, each dropping a quarter of the programs and bringing
// as many new ones (patOfManyPrograms), the programs sharing 200 PMT PIDs in turn, then the PMT of
// one program on each PID, sent again and again. Everything that meets the PAT on the whole road
// (the PMT requests and their cancellations, the SI cache's pending list and its collectors'
// listener lists, each PMT section checked against the waiting requests, the PID usage of the
// model and the lists) takes a few steps per program, version and section, not one per other
// program. Judged by the count of listeners looked at and of PID usage tree nodes passed, never by
// a time.
TEST(SiDelivery, APatOfTensOfThousandsOfProgramsTakesAFewStepsPerProgram)
{
    constexpr size_t kSections = 80;
    constexpr size_t kProgramsEach = 250;
    constexpr size_t kPrograms = kSections * kProgramsEach;
    constexpr size_t kVersions = 3;
    constexpr uint16_t kPmtPids = 200;
    // Program n is on PID 0x0020 + n mod kPmtPids; these are in every version.
    constexpr size_t kLastFirst = 2 * kPrograms / 4;
    constexpr int kPmtRepeats = 5;
    // Each version's PAT walks the pending requests once and asks for the new programs; each PMT
    // section concerns the request of its program and the SI cache's own listener.
    constexpr uint64_t kListenersPerProgramAndVersion = 2;
    constexpr uint64_t kListenersPerPmtSection = 4;

    std::vector<uint8_t> bytes = patOfManyPrograms(kSections, kProgramsEach, kVersions, kPmtPids);
    TsBuilder pmts;
    for (int repeat = 0; repeat < kPmtRepeats; ++repeat)
        for (uint16_t k = 0; k < kPmtPids; ++k) {
            const size_t n = kLastFirst + k;
            pmts.section(uint16_t(0x0020 + n % kPmtPids), pmt(uint16_t(1 + n), 0x1FFF, {}, {{0x02, uint16_t(0x1000 + k)}}));
        }
    bytes.insert(bytes.end(), pmts.bytes().begin(), pmts.bytes().end());
    TempFolder folder;
    const std::string path = folder.path() + "/many-programs.ts";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    WholeRoad road;
    const uint64_t listenersBefore = ListenerOrder::listenersVisited();
    const uint64_t nodesBefore = IntMap<PidUsageRecord*>::nodesVisited();
    const Scanned scanned = scan(road, path);
    const uint64_t listeners = ListenerOrder::listenersVisited() - listenersBefore;
    const uint64_t nodes = IntMap<PidUsageRecord*>::nodesVisited() - nodesBefore;
    EXPECT_LE(listeners, kListenersPerProgramAndVersion * kPrograms * kVersions +
                             kListenersPerPmtSection * kPmtPids * kPmtRepeats)
        << listeners << " listeners looked at";
    // One node for each record put (the PMT PID of each program, the PMTs' streams), none for the
    // look-ups of a PID.
    EXPECT_LE(nodes, kPrograms + 2 * kPmtPids) << nodes << " nodes passed";
    // The road was taken: every version in the tree, and each PMT once.
    EXPECT_EQ(elements(scanned.tree, "PAT").size(), kVersions);
    EXPECT_EQ(elements(scanned.tree, "PMT").size(), size_t(kPmtPids));
}

// A PMT the PAT names is missing only once the capture ran half a second after that PAT; a
// capture that ended sooner says how long it ran, as information. A PMT sent only before the
// first PAT is what a receiver tuned a moment earlier would hold: it reaches the rules, the tree
// and the model, and nothing is missing.
TEST(SiDelivery, APmtIsMissingOnlyOnceItWasDue)
{
    const Bytes patOfOne = pat(0x0001, {{0, 0x0010}, {1, 0x0100}});
    const Bytes pmtOfOne = pmt(1, 0x0101, {}, {{0x02, 0x0101}}, SectionHeader{.version = 3});
    const std::string map = "PAT 0x0001 (ver0) has PMT map (0x0100) for program 1 but PMT was not sent";
    struct Case {
        const char* name;
        uint32_t ms;
        bool pmtFirst;  // the PMT goes out once, before the PAT
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"0.3 s", 300, false,
         {"PAT.ProgramShortCapture|" + map + " for the 0.29 s of the capture after the PAT named it| p0 i0 k0"}},
        {"1 s", 1000, false, {"PAT.ProgramMissing|" + map + "| p1 i0 k0"}},
        {"1 s, the PMT before the PAT", 1000, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::vector<TimedSection> sections;
        if (c.pmtFirst)
            sections.push_back({0, 0x0100, pmtOfOne});
        sections.push_back({0, 0x0000, patOfOne});
        WholeRoad road;
        const Scanned scanned = scan(road, timedStream(folder, "pmt.ts", c.ms, sections));
        EXPECT_EQ(rowsWith(scanned.lists.at("VIOLATIONS"), "has PMT map"), c.rows);
        EXPECT_EQ(elements(scanned.tree, "PcrPid").size(), c.pmtFirst ? 1u : 0u);
        EXPECT_EQ(rowsWith(scanned.lists.at("PROGLIST"), "Program 1 MPEG-2 Video Stream").size(), c.pmtFirst ? 1u : 0u);
    }
    // The PMT from before the PAT is the program's from that PAT on, as a receiver tuned a moment
    // earlier held it: a new version sent after the PAT is a change from it.
    TempFolder folder;
    const std::string path = timedStream(folder, "pmt-again.ts", 1000,
                                         {{0, 0x0100, pmtOfOne},
                                          {0, 0x0000, patOfOne},
                                          {100, 0x0100, pmt(1, 0x0101, {}, {{0x02, 0x0101}}, SectionHeader{.version = 4})}});
    WholeRoad road;
    const Scanned scanned = scan(road, path);
    EXPECT_EQ(treeTables(scanned.tree, "PMT", "ProgramNumber"), (std::vector<std::string>{"1 v3", "1 v4"}));
    EXPECT_EQ(rowsWith(scanned.lists.at("SECTIONLIST"), "PMT (0x02) Program 1|"),
              (std::vector<std::string>{"PMT (0x02) Program 1|0x0100|0x0001/0 of 0|3| p0 i0 k0",
                                        "PMT (0x02) Program 1|0x0100|0x0001/0 of 0|4|Version Change| p0 i0 k0"}));
    EXPECT_EQ(rowsWith(scanned.lists.at("DYNAMICCHANGES"), "PMT."),
              (std::vector<std::string>{"PMT.VersionChange|PMT program 1 update to version 4 (contents unchanged)| p0 i0 k0"}));
    EXPECT_TRUE(rowsWith(scanned.lists.at("VIOLATIONS"), "has PMT map").empty());
}

// A PAT of two sections (program 1 in section 0, programs 2 and 3 in section 1) every 100 ms, its
// version 1 (the same programs) from 2 s on: the new section 0 first, the old section 1 still sent
// until the new one comes. A version is taken, by the dynamic changes as by the program listing,
// once it is whole: one change "(contents unchanged)" whether it comes whole a cycle or 1.25 s
// late; a version that never comes whole changes nothing, and one row says so, as it does of a PAT
// of which no version comes whole. A version begun less than the PAT's period before the end may
// have been on its way: nothing is said of it.
TEST(SiDelivery, APatVersionChangesNothingUntilItIsWhole)
{
    const auto half = [](uint8_t version, uint8_t number) {
        SectionHeader header;
        header.version = version;
        header.sectionNumber = number;
        header.lastSectionNumber = 1;
        return number == 0 ? pat(0x0001, {{1, 0x0100}}, header) : pat(0x0001, {{2, 0x0200}, {3, 0x0300}}, header);
    };
    constexpr uint32_t kNever = UINT32_MAX;
    const std::string neverWhole = "PAT.VersionIncomplete|PAT 0x0001 (ver1) never came whole: 1 of its 2 sections sent "
                                   "in the 7.9 s of the capture after its first section, so what it changes was not "
                                   "taken| p0 i0 k0";
    const std::string noneWhole = "PAT.VersionIncomplete|PAT 0x0001 (ver0) never came whole: 1 of its 2 sections "
                                  "sent in the 2.9 s of the capture after its first section, and no version of the PAT "
                                  "came whole, so none of its programs was taken| p0 i0 k0";
    struct Case {
        const char* name;
        uint32_t ms;            // the stream's length
        uint32_t newFromMs;     // version 1's section 0 from here on (kNever: only version 0)
        uint32_t lateMs;        // its section 1 that much later (kNever: never)
        bool oldSection1;       // version 0's section 1 is sent (until version 1's comes)
        size_t changes;         // "PAT.VersionChange" rows
        std::vector<std::string> incomplete;
    };
    const Case cases[] = {
        {"whole a cycle late", 10000, 2000, 100, true, 1, {}},
        {"whole 1.25 s late", 10000, 2000, 1250, true, 1, {}},
        {"never whole", 10000, 2000, kNever, true, 0, {neverWhole}},
        {"begun 0.3 s before the end", 3000, 2700, kNever, true, 0, {}},
        {"no version whole", 3000, kNever, kNever, false, 0, {noneWhole}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimedSection> sections;
        for (uint32_t ms = 0; ms < c.ms; ms += 100) {
            const bool newVersion = c.newFromMs != kNever && ms >= c.newFromMs;
            const bool newSection1 = newVersion && c.lateMs != kNever && ms >= c.newFromMs + c.lateMs;
            sections.push_back({ms, 0x0000, half(newVersion ? 1 : 0, 0)});
            if (newSection1)
                sections.push_back({ms, 0x0000, half(1, 1)});
            else if (c.oldSection1)
                sections.push_back({ms, 0x0000, half(0, 1)});
        }
        TempFolder folder;
        WholeRoad road;
        const Scanned scanned = scan(road, timedStream(folder, "pat.ts", c.ms, sections));
        const std::vector<std::string>& changes = scanned.lists.at("DYNAMICCHANGES");
        EXPECT_EQ(rowsWith(changes, "PAT.VersionChange").size(), c.changes);
        if (c.changes == 1) {
            EXPECT_EQ(rowsWith(changes, "PAT.VersionChange"),
                      (std::vector<std::string>{
                          "PAT.VersionChange|PAT 0x0001 update to version 1 (contents unchanged)| p0 i0 k0"}));
        }
        EXPECT_EQ(rowsWith(changes, "stopped running").size(), 0u);
        EXPECT_EQ(rowsWith(changes, "started running").size(), 0u);
        EXPECT_EQ(rowsWith(scanned.lists.at("VIOLATIONS"), "PAT.VersionIncomplete"), c.incomplete);
    }
}

// A table sent as version 0 in three sections (the third never sent) every 100 ms until 4 s, then as
// version 0 in one section, whole, every 100 ms to 10 s: a receiver takes a sub-table whose
// last_section_number changed as a new state of it, so the whole one is taken, the PAT (its
// programs found, no row that no version came whole) as the SDT actual (its service listed), the
// section list says the version sent before was cut short, and one row counts the change.
TEST(SiDelivery, AVersionSentAgainWithAnotherSectionCountIsTakenWhenWhole)
{
    const auto part = [](uint8_t number, uint8_t last) {
        SectionHeader header;
        header.sectionNumber = number;
        header.lastSectionNumber = last;
        return header;
    };
    const Bytes pmt1 = pmt(1, 0x0101, {}, {{0x02, 0x0101}});
    const Bytes pmt2 = pmt(2, 0x0201, {}, {{0x02, 0x0201}});
    struct Case {
        const char* table;
        uint16_t pid;
        std::vector<Bytes> cutShort;  // until 4 s
        Bytes whole;                  // from 4 s on
    };
    const Case cases[] = {
        {"PAT", 0x0000, {pat(1, {{1, 0x0100}}, part(0, 2)), pat(1, {{2, 0x0200}}, part(1, 2))},
         pat(1, {{1, 0x0100}, {2, 0x0200}})},
        {"SDT actual", 0x0011, {sdt(true, 1, 1, {named(1, "Cut")}, part(0, 1))}, sdt(true, 1, 1, {named(1, "Whole")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        std::vector<TimedSection> sections;
        for (uint32_t ms = 0; ms < 10000; ms += 100) {
            if (ms < 4000)
                for (const Bytes& section : c.cutShort)
                    sections.push_back({ms, c.pid, section});
            else
                sections.push_back({ms, c.pid, c.whole});
            if (c.pid != 0x0000)
                sections.push_back({ms, 0x0000, pat(1, {{1, 0x0100}, {2, 0x0200}})});
            sections.push_back({ms, 0x0100, pmt1});
            sections.push_back({ms, 0x0200, pmt2});
        }
        TempFolder folder;
        WholeRoad road;
        const Scanned scanned = scan(road, timedStream(folder, "count.ts", 10000, sections));
        const std::vector<std::string>& programs = scanned.lists.at("PROGLIST");
        EXPECT_TRUE(rowsWith(programs, "No Mpeg Programs found").empty()) << ::testing::PrintToString(programs);
        EXPECT_EQ(rowsWith(programs, "Program 1 MPEG-2 Video Stream").size(), 1u);
        EXPECT_EQ(rowsWith(programs, "Program 2 MPEG-2 Video Stream").size(), 1u);
        EXPECT_TRUE(rowsWith(scanned.lists.at("VIOLATIONS"), "PAT.VersionIncomplete").empty());
        // The section list says the three sections were cut short where the one section came.
        const char* name = c.pid == 0x0000 ? "PAT (0x00)|0x0000|" : "SDT (0x42)|0x0011|";
        EXPECT_EQ(rowsWith(scanned.lists.at("SECTIONLIST"), std::string(name) + "0x0001/0 of 0|"),
                  std::vector<std::string>{std::string(name) + "0x0001/0 of 0|0|Partial Table Delivery| p1 i0 k0"});
        // One row counts the change of the section count under the one version_number.
        const std::string family = c.pid == 0x0000 ? "PAT" : "SDT";
        EXPECT_EQ(rowsWith(scanned.lists.at("VIOLATIONS"), family + ".SectionCount"),
                  std::vector<std::string>{family + ".SectionCount|" + family +
                                           " 0x0001 (ver0) changed its number of sections once without a new "
                                           "version_number (between 1 and " +
                                           (c.pid == 0x0000 ? "3" : "2") + " sections)| p1 i0 k0"});
        if (c.pid == 0x0011) {
            EXPECT_EQ(rowsWith(scanned.lists.at("SERVICESACTUALTS"), "0x0001|Whole|").size(), 1u)
                << ::testing::PrintToString(scanned.lists.at("SERVICESACTUALTS"));
        }
    }
}

// The header of section `number` of a version sent in `last` + 1 sections.
SectionHeader part(uint8_t version, uint8_t number, uint8_t last)
{
    SectionHeader header;
    header.version = version;
    header.sectionNumber = number;
    header.lastSectionNumber = last;
    return header;
}

// One version of a table in two ways: in two sections and in one.
struct TwoWays {
    std::vector<Bytes> two;
    Bytes one;
};

// The table sent at ms, by turns: in its two sections at 0, 200, 400 ... ms, in its one at 100,
// 300 ... ms; in its one all along when not by turns.
void sendTable(std::vector<TimedSection>& sections, uint32_t ms, uint16_t pid, const TwoWays& ways, bool byTurns)
{
    if (byTurns && ms % 200 == 0)
        for (const Bytes& section : ways.two)
            sections.push_back({ms, pid, section});
    else
        sections.push_back({ms, pid, ways.one});
}

// Beside the table of tablePid at ms: the multiplex's own PAT and the PMTs of the programs (program
// N on PID N << 8, its one video stream on the next PID), but for the table itself.
void sendOwn(std::vector<TimedSection>& sections, uint32_t ms, uint16_t tablePid, const Bytes& ownPat,
             std::initializer_list<uint16_t> programs)
{
    if (tablePid != 0x0000)
        sections.push_back({ms, 0x0000, ownPat});
    for (const uint16_t program : programs) {
        const auto pid = uint16_t(program << 8);
        if (pid != tablePid)
            sections.push_back({ms, pid, pmt(program, uint16_t(pid + 1), {}, {{0x02, uint16_t(pid + 1)}})});
    }
}

// One version of a table sent whole every 100 ms for 10 s, by turns in two sections and in one: the
// same table each time, as a receiver that watches the version_number takes it. It is handed on
// once, so the rules judge it once, the dynamic changes show no version change, and the lists and
// the section list are those of the same stream sent in one section all along but for one row
// that counts the 99 changes of its section count. A table whose one section carries other
// content than its two do under the same version_number (a broadcaster's fault) is handed on once,
// as it came first: one error counts the changes of its content and names what the first one
// changed, never an update to the version it had.
TEST(SiDelivery, AVersionSentByTurnsInTwoSectionCountsIsOneTable)
{
    const Bytes name = networkNameDescriptor("Net");
    struct Case {
        const char* table;
        uint16_t pid;
        TwoWays ways;
        const char* counted;     // the row that counts the changes
        const char* contentChanges;  // the "VersionChange" row: the content changed under the version_number
    };
    const Case cases[] = {
        {"PAT", 0x0000, {{pat(1, {{1, 0x0100}}, part(0, 0, 1)), pat(1, {{2, 0x0200}}, part(0, 1, 1))},
         pat(1, {{1, 0x0100}, {2, 0x0200}}, part(0, 0, 0))},
         "PAT.SectionCount|PAT 0x0001 (ver0) changed its number of sections 99 times without a new version_number "
         "(between 1 and 2 sections)| p1 i0 k0",
         nullptr},
        {"NIT actual", 0x0010, {{nit(true, 0x3001, name, {{1, 1}}, part(3, 0, 1)), nit(true, 0x3001, {}, {{2, 1}}, part(3, 1, 1))},
         nit(true, 0x3001, name, {{1, 1}, {2, 1}}, part(3, 0, 0))},
         "NIT.SectionCount|NIT 0x3001 (ver3) changed its number of sections 99 times without a new version_number "
         "(between 1 and 2 sections)| p1 i0 k0",
         nullptr},
        {"SDT actual", 0x0011,
         {{sdt(true, 1, 1, {named(1, "One")}, part(5, 0, 1)), sdt(true, 1, 1, {named(2, "Two")}, part(5, 1, 1))},
          sdt(true, 1, 1, {named(1, "One"), named(2, "Two")}, part(5, 0, 0))},
         "SDT.SectionCount|SDT 0x0001 (ver5) changed its number of sections 99 times without a new version_number "
         "(between 1 and 2 sections)| p1 i0 k0",
         nullptr},
        {"PAT, other programs in one section", 0x0000,
         {{pat(1, {{1, 0x0100}}, part(0, 0, 1)), pat(1, {{2, 0x0200}}, part(0, 1, 1))},
          pat(1, {{1, 0x0100}, {3, 0x0300}}, part(0, 0, 0))},
         "PAT.SectionCount|PAT 0x0001 (ver0) changed its number of sections 99 times without a new version_number "
         "(between 1 and 2 sections)| p1 i0 k0",
         "PAT.VersionChange|PAT 0x0001 changed its content 99 times without a new version_number (still version 0; "
         "first change: program 2 removed, program 3 added): a receiver keeps the content it had| p1 i0 k0"},
    };
    const Bytes patOwn = pat(1, {{0, 0x0010}, {1, 0x0100}, {2, 0x0200}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const bool differs = c.contentChanges != nullptr;
        // byTurns: the two section counts by turns; else the one section all along.
        const auto stream = [&](TempFolder& folder, bool byTurns) {
            std::vector<TimedSection> sections;
            for (uint32_t ms = 0; ms < 10000; ms += 100) {
                sendTable(sections, ms, c.pid, c.ways, byTurns);
                sendOwn(sections, ms, c.pid, patOwn, {1, 2, 3});
            }
            return timedStream(folder, "turns.ts", 10000, sections);
        };
        TempFolder folder;
        WholeRoad road;
        const Scanned byTurns = scan(road, stream(folder, true));
        const std::vector<std::string>& violations = byTurns.lists.at("VIOLATIONS");
        const std::string family = std::string(c.table).substr(0, 3);
        EXPECT_EQ(rowsWith(violations, family + ".SectionCount"), std::vector<std::string>{c.counted});
        EXPECT_TRUE(rowsWith(byTurns.lists.at("DYNAMICCHANGES"), family + ".VersionChange").empty());
        EXPECT_EQ(rowsWith(violations, family + ".VersionChange"),
                  differs ? std::vector<std::string>{c.contentChanges} : std::vector<std::string>{});
        // Each section is listed once, whatever the number of turns.
        const std::string listed = family + " (0x" + (c.pid == 0 ? "00" : c.pid == 0x10 ? "40" : "42") + ")|";
        EXPECT_EQ(rowsWith(byTurns.lists.at("SECTIONLIST"), listed).size(), 3u)
            << ::testing::PrintToString(rowsWith(byTurns.lists.at("SECTIONLIST"), listed));
        if (differs)
            continue;
        TempFolder oneFolder;
        WholeRoad oneRoad;
        const Scanned one = scan(oneRoad, stream(oneFolder, false));
        std::vector<std::string> expected = one.lists.at("VIOLATIONS");
        expected.push_back(c.counted);
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> got = violations;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
        for (const char* list : {"DYNAMICCHANGES", "PROGLIST", "SERVICESACTUALTS", "MULTIPLEXES"})
            EXPECT_EQ(byTurns.lists.at(list), one.lists.at(list)) << list;
    }
}

// A table sent every 100 ms for 10 s in two versions, each by turns in two sections and in one
// (the same content either way): the changes of the section count are counted apart for each
// version, in one row each, and a version sent in one way only has none. The version change
// between them is one update.
TEST(SiDelivery, EachVersionCountsItsOwnSectionCountChanges)
{
    const auto patOf = [&](uint8_t version) {
        return TwoWays{{pat(1, {{1, 0x0100}}, part(version, 0, 1)), pat(1, {{2, 0x0200}}, part(version, 1, 1))},
                       pat(1, {{1, 0x0100}, {2, 0x0200}}, part(version, 0, 0))};
    };
    const auto sdtOf = [&](uint8_t version) {
        return TwoWays{{sdt(true, 1, 1, {named(1, "One")}, part(version, 0, 1)),
                        sdt(true, 1, 1, {named(2, "Two")}, part(version, 1, 1))},
                       sdt(true, 1, 1, {named(1, "One"), named(2, "Two")}, part(version, 0, 0))};
    };
    const Bytes name = networkNameDescriptor("Net");
    const auto nitOf = [&](uint8_t version) {
        return TwoWays{{nit(true, 0x3001, name, {{1, 1}}, part(version, 0, 1)),
                        nit(true, 0x3001, {}, {{2, 1}}, part(version, 1, 1))},
                       nit(true, 0x3001, name, {{1, 1}, {2, 1}}, part(version, 0, 0))};
    };
    const auto counted = [](const std::string& subject, int version, int times) {
        const std::string family = subject.substr(0, 3);
        return family + ".SectionCount|" + subject + " (ver" + std::to_string(version) +
               ") changed its number of sections " + std::to_string(times) +
               " times without a new version_number (between 1 and 2 sections)| p1 i0 k0";
    };
    struct Case {
        const char* table;
        uint16_t pid;
        TwoWays first;
        uint32_t secondFromMs;   // the second version from here on
        TwoWays second;
        bool secondByTurns;      // else sent in one section only
        std::vector<std::string> rows;  // the SectionCount rows
        std::string update;             // the VersionChange row
    };
    const Case cases[] = {
        {"PAT", 0x0000, patOf(0), 5000, patOf(1), true,
         {counted("PAT 0x0001", 0, 49), counted("PAT 0x0001", 1, 49)},
         "PAT.VersionChange|PAT 0x0001 update to version 1 (contents unchanged)| p0 i0 k0"},
        {"SDT actual", 0x0011, sdtOf(5), 3000, sdtOf(6), true,
         {counted("SDT 0x0001", 5, 29), counted("SDT 0x0001", 6, 69)},
         "SDT.VersionChange|SDT 0x0001 update to version 6| p0 i0 k0"},
        {"NIT actual, the second version in one section", 0x0010, nitOf(3), 4000, nitOf(4), false,
         {counted("NIT 0x3001", 3, 39)}, "NIT.VersionChange|NIT 0x3001 update to version 4| p0 i0 k0"},
    };
    const Bytes patOwn = pat(1, {{0, 0x0010}, {1, 0x0100}, {2, 0x0200}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        std::vector<TimedSection> sections;
        for (uint32_t ms = 0; ms < 10000; ms += 100) {
            const bool second = ms >= c.secondFromMs;
            sendTable(sections, ms, c.pid, second ? c.second : c.first, !second || c.secondByTurns);
            sendOwn(sections, ms, c.pid, patOwn, {1, 2});
        }
        TempFolder folder;
        WholeRoad road;
        const Scanned scanned = scan(road, timedStream(folder, "versions.ts", 10000, sections));
        const std::string family = std::string(c.table).substr(0, 3);
        EXPECT_EQ(rowsWith(scanned.lists.at("VIOLATIONS"), family + ".SectionCount"), c.rows);
        EXPECT_EQ(rowsWith(scanned.lists.at("DYNAMICCHANGES"), family + ".VersionChange"),
                  std::vector<std::string>{c.update});
        EXPECT_TRUE(rowsWith(scanned.lists.at("VIOLATIONS"), family + ".VersionChange").empty());
    }
}

// A table whose content flips with its section count while its version_number stays 4: two
// sections (programs, services or transport streams 1 and 2) by turns with one (1 and 3), every
// 100 ms for 1.6 s, 15 flips. A receiver that holds version 4 never reads the table again, so it
// keeps the content it took first: one error counts the flips and names what the first one
// changed, never an update to the version the table had; what a flip adds is not taken, so no
// change lists it.
TEST(SiDelivery, AContentChangeUnderTheSameVersionIsNoUpdate)
{
    const auto four = [](uint8_t number, uint8_t last) { return part(4, number, last); };
    const Bytes name = networkNameDescriptor("Net");
    struct Case {
        const char* table;
        uint16_t pid;
        TwoWays ways;
        const char* subject;
        const char* first;       // what the first flip changed
        const char* beside;      // the change rows of what a flip would add, were it taken
    };
    const Case cases[] = {
        {"PAT", 0x0000,
         {{pat(1, {{1, 0x0100}}, four(0, 1)), pat(1, {{2, 0x0200}}, four(1, 1))},
          pat(1, {{1, 0x0100}, {3, 0x0300}}, four(0, 0))},
         "PAT 0x0001", "program 2 removed, program 3 added", "started running"},
        {"SDT actual", 0x0011,
         {{sdt(true, 1, 1, {named(1, "One")}, four(0, 1)), sdt(true, 1, 1, {named(2, "Two")}, four(1, 1))},
          sdt(true, 1, 1, {named(1, "One"), named(3, "Three")}, four(0, 0))},
         "SDT 0x0001", "service 0x0002 removed, service 0x0003 added", "became active in SI"},
        {"NIT actual", 0x0010,
         {{nit(true, 0x3001, name, {{1, 1}}, four(0, 1)), nit(true, 0x3001, {}, {{2, 1}}, four(1, 1))},
          nit(true, 0x3001, name, {{1, 1}, {3, 1}}, four(0, 0))},
         "NIT 0x3001",
         "transport stream 0x0002 of original network 0x0001 removed, transport stream 0x0003 of original network "
         "0x0001 added",
         "NIT.MultiplexAddition"},
        {"PMT", 0x0100,
         {{pmt(1, 0x0101, {}, {{0x02, 0x0101}}, four(0, 1)), pmt(1, 0x0101, {}, {{0x03, 0x0102}}, four(1, 1))},
          pmt(1, 0x0101, {}, {{0x02, 0x0101}, {0x03, 0x0103}}, four(0, 0))},
         "PMT program 1", "stream on PID 0x0102 removed, stream on PID 0x0103 added", "PMT.PidMovement"},
    };
    const Bytes patOwn = pat(1, {{0, 0x0010}, {1, 0x0100}, {2, 0x0200}, {3, 0x0300}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        std::vector<TimedSection> sections;
        for (uint32_t ms = 0; ms < 1600; ms += 100) {
            sendTable(sections, ms, c.pid, c.ways, true);
            sendOwn(sections, ms, c.pid, patOwn, {1, 2, 3});
        }
        TempFolder folder;
        WholeRoad road;
        const Scanned scanned = scan(road, timedStream(folder, "flips.ts", 2000, sections));
        const std::vector<std::string>& changes = scanned.lists.at("DYNAMICCHANGES");
        const std::string family = std::string(c.table).substr(0, 3);
        EXPECT_TRUE(rowsWith(changes, "update to version").empty()) << ::testing::PrintToString(changes);
        EXPECT_EQ(rowsWith(scanned.lists.at("VIOLATIONS"), family + ".VersionChange"),
                  std::vector<std::string>{family + ".VersionChange|" + c.subject +
                                           " changed its content 15 times without a new version_number (still version "
                                           "4; first change: " +
                                           c.first + "): a receiver keeps the content it had| p1 i0 k0"});
        EXPECT_TRUE(rowsWith(changes, c.beside).empty()) << ::testing::PrintToString(changes);
    }
}

// A PAT of programs 1 to 100 at 0 ms, the PMTs of programs 51 to 60 at 10 ms, and a new version of
// the PAT at 100 ms with programs 51 to 150, in a 1 s stream. Scanned whole, every program of the
// last PAT but 51 to 60 has a row that its PMT did not come. Stopped as the tree is handed the
// second PAT (the model has kept it; its new programs' PMTs are not asked for yet), none is claimed
// missing, neither those whose PMTs were asked for nor 101 to 150, which the Stop kept from being
// asked for: one row counts them all as programs of which no PMT was read before the Stop.
TEST(SiDelivery, APmtAStoppedScanDidNotAskForIsNotClaimedMissing)
{
    auto programs = [](uint16_t first, uint16_t last) {
        std::vector<PatEntry> entries{{0, 0x0010}};
        for (uint16_t program = first; program <= last; ++program)
            entries.push_back({program, uint16_t(0x0100 + program)});
        return entries;
    };
    std::vector<TimedSection> sections{{0, 0x0000, pat(0x0001, programs(1, 100))}};
    for (uint16_t program = 51; program <= 60; ++program)
        sections.push_back({10, uint16_t(0x0100 + program), pmt(program, 0x1FFF, {}, {{0x02, uint16_t(0x1000 + program)}})});
    sections.push_back({100, 0x0000, pat(0x0001, programs(51, 150), version(1))});
    TempFolder folder;
    const std::string path = timedStream(folder, "stopped-requests.ts", 1000, sections);

    struct Case {
        const char* name;
        bool stop;
        uint16_t lastClaimed;  // programs 61 to this have a row (none below 61)
        std::vector<std::string> notRead;
    };
    const Case cases[] = {
        {"scanned whole", false, 150, {}},
        {"stopped at the second PAT",
         true,
         0,
         {"PAT.ProgramsNotRead|PAT 0x0001 (ver1) lists 90 programs no PMT of which was read before the scan was "
          "stopped: programs 61, 62, 63, 64, 65, 66, 67, 68 and 82 more| p0 i0 k0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeRoad road;
        bool pmtWritten = false;
        bool stopped = false;
        road.treeView().onStart = [&](const std::string& element) {
            if (element == "PMT")
                pmtWritten = true;
            else if (c.stop && element == "PAT" && pmtWritten && !stopped)
                stopped = road.engine().abort() == 0;
        };
        EXPECT_EQ(road.scan(path), 1);
        EXPECT_EQ(stopped, c.stop);
        std::vector<uint16_t> claimed;
        for (const std::string& row : rowsWith(road.lists()["VIOLATIONS"], "has PMT map")) {
            const size_t at = row.find("for program ");
            ASSERT_NE(at, std::string::npos) << row;
            claimed.push_back(uint16_t(std::stoi(row.substr(at + 12))));
        }
        std::sort(claimed.begin(), claimed.end());
        std::vector<uint16_t> expected;
        for (uint16_t program = 61; program <= c.lastClaimed; ++program)
            expected.push_back(program);
        EXPECT_EQ(claimed, expected);
        EXPECT_EQ(rowsWith(road.lists()["VIOLATIONS"], "PAT.ProgramsNotRead|"), c.notRead);
    }
}

// The PMTs of programs 1 to 3 and, 10 ms after them, a PAT that lists the three, each every 100 ms
// of a 1 s stream, with nothing else that changes. Scanned whole, DYNAMICCHANGES says there was no
// update. Stopped as the tree is handed the first PAT, before its PMTs are asked for: the PMTs
// routed before it (those of the first 10 ms, kept for the first PAT) reach the tables all the same
// and their rules run, so the list says there was none in the part read, the three programs are
// listed, and no PMT is called missing. (What the reader had read ahead of the routing, the PMTs
// after the PAT among it, is no part of what the stopped scan read.)
TEST(SiDelivery, AScanStoppedBeforeItsPmtsWereAskedForTakesThePmtsItRead)
{
    std::vector<TimedSection> sections;
    for (uint32_t at = 0; at < 1000; at += 100) {
        for (uint16_t program = 1; program <= 3; ++program)
            sections.push_back({at, uint16_t(0x0100 + program), pmt(program, 0x1FFF, {}, {{0x02, uint16_t(0x1000 + program)}})});
        sections.push_back({at + 10, 0x0000, pat(0x0001, {{0, 0x0010}, {1, 0x0101}, {2, 0x0102}, {3, 0x0103}})});
    }
    TempFolder folder;
    const std::string path = timedStream(folder, "stopped-before-pmts.ts", 1000, sections);

    struct Case {
        const char* name;
        bool stop;
        const char* placeholder;  // the DYNAMICCHANGES row
    };
    const Case cases[] = {
        {"scanned whole", false, "No SI Dynamic updates detected|"},
        {"stopped at the first PAT", true, "No SI Dynamic updates detected before the scan was stopped|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeRoad road;
        bool stopped = false;
        road.treeView().onStart = [&](const std::string& element) {
            if (c.stop && element == "PAT" && !stopped)
                stopped = road.engine().abort() == 0;
        };
        EXPECT_EQ(road.scan(path), 1);
        EXPECT_EQ(stopped, c.stop);
        const std::vector<std::string> changes = road.lists()["DYNAMICCHANGES"];
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].rfind(c.placeholder, 0), 0u) << changes[0];
        for (uint16_t program = 1; program <= 3; ++program)
            EXPECT_FALSE(rowsWith(road.lists()["PROGLIST"], "Program " + std::to_string(program) + " ").empty())
                << program;
        EXPECT_TRUE(rowsWith(road.lists()["VIOLATIONS"], "has PMT map").empty());
    }
}

// Program 1 of a 1 s stream (1000 packets a second, a PCR every 40 ms on 0x01FF): a layer II
// track on 0x0102 with a 24 ms frame in each PES packet from 0 ms on, and an ECM PID 0x0104 with
// one section every 200 ms from 100 ms on. The PAT comes at 200 ms.
struct ComponentCase {
    const char* name;
    std::vector<uint32_t> pmtAt;  // the ms at which the PMT goes out
    std::string audio;            // the track's AUDIOLIST row
    std::string ecm;              // the ECM PID's EMMECM row
};

std::string componentStream(const TempFolder& folder, const ComponentCase& c)
{
    const Bytes caDescriptor = descriptor(0x09, Bytes{0x05, 0x00, 0xE1, 0x04});
    const Bytes programMap =
        pmt(1, 0x01FF, caDescriptor, {{0x03, 0x0102, descriptor(0x0A, Bytes{'e', 'n', 'g', 0})}},
            SectionHeader{.version = 3});
    std::vector<TimedSection> sections;
    for (const uint32_t ms : c.pmtAt)
        sections.push_back({ms, 0x0100, programMap});
    sections.push_back({200, 0x0000, pat(0x0001, {{1, 0x0100}})});
    for (uint32_t ms = 100; ms < 1000; ms += 200)
        sections.push_back({ms, 0x0104, Bytes{0x80, 0x70, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05}});
    std::stable_sort(sections.begin(), sections.end(),
                     [](const TimedSection& a, const TimedSection& b) { return a.ms < b.ms; });
    TsBuilder ts;
    size_t next = 0;
    uint64_t nextPcr = 0;
    uint32_t nextFrame = 0;
    uint64_t pts = 90000;
    while (ts.packetCount() < 1000) {
        const uint64_t now = ts.packetCount();
        if (now >= nextPcr) {
            ts.pcrPacket(0x01FF, now * 27000);
            nextPcr += 40;
        } else if (next < sections.size() && sections[next].ms <= now) {
            ts.section(sections[next].pid, sections[next].section), ++next;
        } else if (nextFrame <= now) {
            ts.pes(0x0102, audioPes(layer2Frame(), pts));
            pts += 2160;
            nextFrame += 24;
        } else {
            ts.nullPackets(1);
        }
    }
    return ts.writeFile(folder.path() + "/components.ts");
}

// A PMT sent before the first PAT is the program's from that PAT on: its components are analysed
// from the packet after the PAT, as a receiver tuned a moment earlier would have, so their rows
// show what the stream carried from there on (not the absence of data), the SI tree holds the
// PMT, and nothing says it was not sent. A PMT that comes only after the PAT starts them there.
TEST(SiDelivery, TheComponentsOfAPmtSentBeforeThePatStartAtThePat)
{
    const std::string audio = "Program 1 MPEG-1 Audio Stream (eng)|0x0102|";
    const std::string ecm = "Program 1 ECM France Telecom (0x0500)|0x0104|";
    // From the PAT on: the frames of 216 ms to 984 ms and the ECMs of 300, 500, 700 and 900 ms;
    // from a PMT at 400 ms: the frames of 408 ms on and the ECMs of 500 ms on.
    const ComponentCase cases[] = {
        {"before the PAT only", {0}, audio + "33|layer II|48.0KHz|192|| p0 i0 k0", ecm + "4|0x80|| p0 i0 k0"},
        {"before the PAT and again after it", {0, 400}, audio + "33|layer II|48.0KHz|192|| p0 i0 k0",
         ecm + "4|0x80|| p0 i0 k0"},
        {"after the PAT only", {400}, audio + "25|layer II|48.0KHz|192|| p0 i0 k0", ecm + "3|0x80|| p0 i0 k0"},
    };
    for (const ComponentCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WholeRoad road;
        const Scanned scanned = scan(road, componentStream(folder, c));
        EXPECT_EQ(scanned.lists.at("AUDIOLIST"), (std::vector<std::string>{c.audio}));
        EXPECT_EQ(scanned.lists.at("EMMECM"), (std::vector<std::string>{c.ecm}));
        EXPECT_EQ(treeTables(scanned.tree, "PMT", "ProgramNumber"), (std::vector<std::string>{"1 v3"}));
        EXPECT_TRUE(rowsWith(scanned.lists.at("VIOLATIONS"), "has PMT map").empty());
    }
}

// Program 2 leaves the PAT (version 1) and comes back (version 2): the PMT it sends then is its
// first, whatever its version, and gives no version row; a new version while the program stays
// does.
TEST(SiDelivery, AProgramThatComesBackToThePatHasAFirstPmtAgain)
{
    const auto patVersion = [](uint8_t version, bool withProgram) {
        std::vector<PatEntry> programs{{0, 0x0010}};
        if (withProgram)
            programs.push_back({2, 0x0200});
        return pat(0x0001, programs, SectionHeader{.version = version});
    };
    const auto pmtVersion = [](uint8_t version) {
        return pmt(2, 0x0201, {}, {{0x02, 0x0201}}, SectionHeader{.version = version});
    };
    struct Case {
        const char* name;
        std::vector<Bytes> pats;  // in turn with the PMTs: PAT, PMT, PAT, PMT, ...
        std::vector<Bytes> pmts;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"back with the same version", {patVersion(0, true), patVersion(1, false), patVersion(2, true)},
         {pmtVersion(1), {}, pmtVersion(1)}, {}},
        {"back with another version", {patVersion(0, true), patVersion(1, false), patVersion(2, true)},
         {pmtVersion(1), {}, pmtVersion(2)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TsBuilder ts;
        for (size_t i = 0; i < c.pats.size(); ++i) {
            ts.section(0x0000, c.pats[i]).nullPackets(5);
            if (!c.pmts[i].empty())
                ts.section(0x0200, c.pmts[i]).nullPackets(5);
        }
        WholeRoad road;
        const Scanned scanned = scan(road, ts.writeFile(folder.path() + "/back.ts"));
        EXPECT_EQ(rowsWith(scanned.lists.at("DYNAMICCHANGES"), "PMT."), c.rows);
    }
    // The version row itself.
    TempFolder folder;
    TsBuilder ts;
    ts.section(0x0000, patVersion(0, true)).section(0x0200, pmtVersion(1)).nullPackets(5);
    ts.section(0x0200, pmtVersion(2)).nullPackets(5);
    WholeRoad road;
    const Scanned scanned = scan(road, ts.writeFile(folder.path() + "/new-version.ts"));
    EXPECT_EQ(rowsWith(scanned.lists.at("DYNAMICCHANGES"), "PMT."),
              (std::vector<std::string>{"PMT.VersionChange|PMT program 2 update to version 2 (contents unchanged)| p0 i0 k0"}));
}

// The shared captures that end inside a table's repetition period: the Rai multiplex (1.3 s) ends
// before six other transport streams' present/following tables send their following section and
// eight their present one (8590, 8588, 8592 and 8593 with the following event), and before any EIT
// schedule its SDTs promise to twenty-two services was due (every service its SDTs promise
// present/following sent some of it: Rai News 24 both sections, without events); the Canal+ multiplex (0.13 s) sends five PMTs only before its single PAT,
// and program 8807's PMT PID carries nothing in the 0.04 s after it; the components of those five
// programs are analysed from that PAT on (program 8808's ECM PIDs 0x036C and 0x0371 each carry one
// section after it, its five others nothing); the ISDB capture sends one of its two PMTs only
// before its PAT. Program 2 of the test bed leaves the PAT and comes back with its one PMT version
// (which the tree then shows twice). A longer capture of the Canal+ multiplex (2.4 s) ran the 2 s
// of its own services' present/following after its SDT: for 8803 and 8810 none came.
TEST(SiDelivery, TheEndOfTheSharedCaptures)
{
    struct Case {
        const char* capture;
        const char* list;
        const char* containing;
        std::vector<std::string> rows;
        size_t pmts;  // PMTs in the SI tree
    };
    // "<service> (ver<n>) event <id>", the seconds the capture ran after the section that came.
    const auto following = [](const std::string& event, const std::string& seconds) {
        return "EITpf.ShortCapture|EITpf service " + event + " EITpf following section not seen for the " + seconds +
               " s of the capture after the present section| p0 i0 k0";
    };
    const auto present = [](const std::string& event, const std::string& seconds) {
        return "EITpf.ShortCapture|EITpf service " + event + " EITpf present section not seen for the " + seconds +
               " s of the capture after the following section| p0 i0 k0";
    };
    const Case cases[] = {
        {"test-108.ts", "VIOLATIONS", " section not seen",
         {following("8562 (ver9) event 0", "0.53"), following("8565 (ver13) event 0", "0.48"),
          following("8576 (ver5) event 0", "0.43"), following("8577 (ver3) event 0", "0.36"),
          present("8590 (ver12) event 60487", "0.88"), following("8581 (ver16) event 0", "0.31"),
          following("8582 (ver29) event 0", "0.16"), present("8584 (ver29) event 0", "1.2"),
          present("8585 (ver22) event 0", "1.1"), present("8586 (ver13) event 0", "1"),
          present("8588 (ver19) event 59626", "0.96"), present("8592 (ver13) event 59919", "0.73"),
          present("8593 (ver21) event 59988", "0.68"), present("8599 (ver20) event 0", "0.61")},
         8},
        {"test-108.ts", "EITPFLIST", " HD|",
         {"Rai 1 HD|0|1|A Sua immagine v19 (not running)|present section not seen for the 0.96 s of the capture "
          "after the following section| p0 i0 k0",
          "Rai 2 HD|0|1|TG2 - GIORNO v13 (not running)|present section not seen for the 0.73 s of the capture after "
          "the following section| p0 i0 k0",
          "Rai 3 HD|0|1|TG3 v21 (not running)|present section not seen for the 0.68 s of the capture after the "
          "following section| p0 i0 k0",
          "Rai Sport + HD|0|1|0 events|following section without events,present section not seen for the 0.61 s of "
          "the capture after the following section| p0 i0 k0"},
         8},
        {"test-108.ts", "VIOLATIONS", "EITpf information", {}, 8},
        {"test-108.ts", "STREAMSTATS", "EIT_PF_error", {"EIT_PF_error: 0| p0 i0 k0"}, 8},
        {"test-108.ts", "VIOLATIONS", "EITpf.Error", {}, 8},
        {"test-108.ts", "VIOLATIONS", "EITsch.Error", {}, 8},
        {"test-108.ts", "VIOLATIONS", "Service 3411 ",
         {"EITsch.ShortCapture|Service 3411 EIT schedule information not seen for the 0.97 s of the capture after the "
          "SDT signalled it (EITsch=1)| p0 i0 k0"},
         8},
        {"test-108.ts", "EITPFLIST", "Rai News 24|",
         {"Rai News 24|48|1|0 events|present and following sections without events| p0 i0 k0"},
         8},
        {"test-095.1.ts", "VIOLATIONS", "information is absent",
         {"EITpf.Error|Service 8803 EITpf information is absent when signalled as present (EITpf=1)| p1 i0 k0",
          "EITpf.Error|Service 8810 EITpf information is absent when signalled as present (EITpf=1)| p1 i0 k0"},
         2},
        {"test-011.ts", "VIOLATIONS", "PMT was not sent",
         {"PAT.ProgramShortCapture|PAT 0x0438 (ver12) has PMT map (0x02BC) for program 8807 but PMT was not sent for "
          "the 0.04 s of the capture after the PAT named it| p0 i0 k0"},
         10},
        {"test-011.ts", "EMMECM", "Program 8808 ",
         // Its PMT came before the PAT: its ECM PIDs are read from the PAT on, 0.04 s, far less than
         // a CA system's cycle: what was read after the first PAT, no absence.
         {"Program 8808 ECM Nagravision (0x1811)|0x0361|0|-|No Sections in the 0.04 s read after the first PAT| p0 i0 k0",
          "Program 8808 ECM Nagravision (0x1863)|0x036C|1|0x81|| p0 i0 k0",
          "Program 8808 ECM Nagravision (0x1883)|0x036D|0|-|No Sections in the 0.04 s read after the first PAT| p0 i0 k0",
          "Program 8808 ECM Nagravision (0x1863)|0x0367|0|-|No Sections in the 0.04 s read after the first PAT| p0 i0 k0",
          "Program 8808 ECM France Telecom (0x0500)|0x0370|0|-|No Sections in the 0.04 s read after the first PAT| p0 i0 k0",
          "Program 8808 ECM France Telecom (0x0500)|0x0371|1|0x80|| p0 i0 k0",
          "Program 8808 ECM France Telecom (0x0500)|0x0372|0|-|No Sections in the 0.04 s read after the first PAT| p0 i0 k0"},
         10},
        {"test-171.11.ts", "VIOLATIONS", "PMT was not sent", {}, 2},
        {"test-103.ts", "DYNAMICCHANGES", "PMT.", {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.capture) + " " + c.containing);
        const std::string path = capturePath(c.capture);
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "no capture at " << path;
        WholeRoad road;
        const Scanned scanned = scan(road, path);
        EXPECT_EQ(rowsWith(scanned.lists.at(c.list), c.containing), c.rows);
        EXPECT_EQ(elements(scanned.tree, "PcrPid").size(), c.pmts);
    }
}

}  // namespace capture_end

}  // namespace
}  // namespace orv::test
