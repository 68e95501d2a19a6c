// Every section judged by its own lengths: a section shorter than its table's fixed fields is no
// section of that table (nothing of it is read, and a row names it), and a length field that runs
// past its section is named in a row while nothing is read beyond the bytes the field really has.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/WholeRoad.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::section_lengths {
namespace {

using Strings = std::vector<std::string>;

constexpr uint16_t kPcrPid = 0x01FF;
constexpr uint16_t kPmtPid = 0x0100;

struct Sent {
    uint16_t pid;
    Bytes section;
    uint64_t fromMs = 0;  // sent from then on
    uint64_t untilMs = 2000;  // and before then
};

// 2 s: a PCR every 40 ms on 0x01FF; every 100 ms the PAT (program 1 on PMT PID 0x0100) and the
// sections given, each starting a packet of its own; null packets between.
std::string writeStream(const std::string& path, const std::vector<Sent>& sent)
{
    TsBuilder ts;
    for (uint64_t ms = 0; ms < 2000; ms += 20) {
        if (ms % 40 == 0)
            ts.pcrPacket(kPcrPid, ms * 27000);
        if (ms % 100 == 0) {
            ts.section(0x0000, pat(0x0001, {{1, kPmtPid}}));
            for (const Sent& s : sent)
                if (ms >= s.fromMs && ms < s.untilMs)
                    ts.section(s.pid, s.section);
        }
        ts.nullPackets(4);
    }
    return ts.writeFile(path);
}

ListLines scan(const std::vector<Sent>& sent, std::string* tree = nullptr)
{
    WholeRoad road;
    const std::string path = writeStream(road.folder() + "/lengths.ts", sent);
    EXPECT_EQ(road.scan(path), 1);
    if (tree != nullptr)
        for (const std::string& document : road.treeCalls())
            *tree += document;
    return road.lists();
}

// A long-form section of table_id and table_id_extension whose section_length is `length`, its
// bytes after the header zero, its CRC_32 sound: too short for its table when `length` is below the
// table's fixed fields. A length below 9 leaves the CRC_32 over the header's last bytes.
Bytes longOfLength(uint8_t tableId, uint16_t extension, uint16_t length)
{
    Bytes section = {tableId, static_cast<uint8_t>(0xB0 | length >> 8), static_cast<uint8_t>(length),
                     static_cast<uint8_t>(extension >> 8), static_cast<uint8_t>(extension), 0xC1, 0x00, 0x00};
    section.resize(size_t{3} + length - 4, 0x00);
    const uint32_t crc = referenceCrc32(section);
    put32(section, crc);
    return section;
}

// A short-form section (the TOT's) whose section_length is `length`, its last four bytes a sound
// CRC_32.
Bytes shortOfLength(uint8_t tableId, uint16_t length)
{
    Bytes section = {tableId, static_cast<uint8_t>(0x70 | length >> 8), static_cast<uint8_t>(length)};
    section.resize(size_t{3} + length - 4, 0x00);
    put32(section, referenceCrc32(section));
    return section;
}

Bytes pmtOf(const std::vector<PmtStream>& streams, const Bytes& programInfo = {})
{
    return pmt(1, kPcrPid, programInfo, streams);
}

// The fields of a PMT section after its header: PCR_PID, an empty program_info and one stream
// without descriptors.
Bytes bodyOfOneStream(uint8_t streamType, uint16_t pid)
{
    Bytes body;
    put16(body, 0xE000u | kPcrPid);
    putLoop(body, {});
    put8(body, streamType);
    put16(body, 0xE000u | pid);
    putLoop(body, {});
    return body;
}

// The PMT's bytes with the 12-bit length field at `at` set to `length` and the CRC_32 made anew.
Bytes withLength(Bytes section, size_t at, uint16_t length)
{
    section[at] = static_cast<uint8_t>((section[at] & 0xF0) | length >> 8);
    section[at + 1] = static_cast<uint8_t>(length);
    fixCrc(section);
    return section;
}

Strings rowsOf(ListLines& lists, const char* list, const std::string& text)
{
    return rowsWith(lists[list], text);
}

// A PMT of 12 bytes (section_length 9, CRC_32 sound) holds no PCR_PID: none is read from its
// CRC_32 bytes, no PCR PID is called not transmitted, and the row names the short section.
TEST(SectionLengths, APmtShorterThanItsFixedFieldsIsNoPmtAndIsNamed)
{
    const Bytes twelve = longSection({.tableId = 0x02, .tableIdExtension = 1}, Bytes{});
    ASSERT_EQ(twelve.size(), 12u);
    ListLines lists = scan({{kPmtPid, twelve}});

    const Strings named = rowsOf(lists, "VIOLATIONS", "PMT.SyntaxError");
    ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(lists["VIOLATIONS"]);
    EXPECT_NE(named[0].find("PMT program 1 (ver0) section 0 on PID 0x0100 has section_length 9, below the 13 of a "
                            "PMT's fixed fields: not read as a PMT (sent 20 times)"),
              std::string::npos)
        << named[0];
    EXPECT_EQ(rowsOf(lists, "PIDLIST", "PCR PID").size(), 0u) << ::testing::PrintToString(lists["PIDLIST"]);
    EXPECT_EQ(rowsOf(lists, "PCRLIST", "not sent").size(), 0u) << ::testing::PrintToString(lists["PCRLIST"]);
    EXPECT_EQ(rowsOf(lists, "PCRLIST", "Program 1").size(), 0u) << ::testing::PrintToString(lists["PCRLIST"]);
    // Sent, never taken: the program's row says why.
    const Strings missing = rowsOf(lists, "VIOLATIONS", "PAT.ProgramMissing");
    ASSERT_EQ(missing.size(), 1u) << ::testing::PrintToString(lists["VIOLATIONS"]);
    EXPECT_NE(missing[0].find("for program 1 but every section of its PMT sent was too short for a PMT"),
              std::string::npos)
        << missing[0];
}

// A length of a PMT that runs past its section is named, and nothing past the bytes it really has
// is read: the streams before it are the program's, none after it; a section's stray bytes never
// run on into the next section's streams.
TEST(SectionLengths, APmtLengthPastItsSectionIsNamedAndNothingBeyondItIsRead)
{
    const Bytes stuffing = stuffingDescriptors(4);
    const Bytes twoStreams = pmtOf({{0x02, 0x0101}, {0x04, 0x0102, stuffing}});
    // Offsets: program_info_length at 10; the first entry at 12 (5 bytes), its ES_info_length at
    // 15; the second at 17 (9 bytes), its ES_info_length at 20.
    SectionHeader first{.tableId = 0x02, .tableIdExtension = 1, .sectionNumber = 0, .lastSectionNumber = 1};
    SectionHeader second = first;
    second.sectionNumber = 1;
    // Section 0 of two: the first stream, then two stray bytes (no whole entry); section 1: the
    // second stream.
    Bytes strayBody = bodyOfOneStream(0x02, 0x0101);
    put16(strayBody, 0xABCD);
    const Bytes secondBody = bodyOfOneStream(0x04, 0x0102);

    struct Case {
        const char* what;
        std::vector<Bytes> sections;
        const char* row;          // of PMT.SyntaxError
        Strings named;            // PIDs the PID list names as the program's
        Strings notNamed;         // PIDs it does not
    };
    const Case cases[] = {
        {"program_info_length 0x3FF",
         {withLength(twoStreams, 10, 0x3FF)},
         "PMT program 1 (ver0) section 0: program_info_length claims 1023 bytes, 14 left before the end of the "
         "section: not read",
         {},
         {"0x0101", "0x0102"}},
        {"the second stream's ES_info_length past the section",
         {withLength(twoStreams, 20, 0x100)},
         "PMT program 1 (ver0) section 0: ES_info_length of PID 0x0102 claims 256 bytes, 4 left before the end of "
         "the section: not read",
         {"0x0101"},
         {"0x0102"}},
        {"two stray bytes after the first section's streams",
         {longSection(first, strayBody), longSection(second, secondBody)},
         "PMT program 1 (ver0) section 0: elementary stream entry claims 5 bytes, 2 left before the end of the "
         "section: not read",
         {"0x0101", "0x0102"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Sent> sent;
        for (const Bytes& section : c.sections)
            sent.push_back({kPmtPid, section});
        ListLines lists = scan(sent);
        const Strings named = rowsOf(lists, "VIOLATIONS", "PMT.SyntaxError");
        ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(lists["VIOLATIONS"]);
        EXPECT_NE(named[0].find(c.row), std::string::npos) << named[0];
        for (const std::string& pid : c.named)
            EXPECT_EQ(rowsOf(lists, "PIDLIST", pid + "|Program 1 ").size(), 1u)
                << pid << ::testing::PrintToString(lists["PIDLIST"]);
        for (const std::string& pid : c.notNamed)
            EXPECT_EQ(rowsOf(lists, "PIDLIST", pid + "|").size(), 0u)
                << pid << ::testing::PrintToString(lists["PIDLIST"]);
        // Every PID a PID list row names as a program's is one of the PMT's own.
        for (const std::string& row : rowsOf(lists, "PIDLIST", "|Program 1 "))
            EXPECT_TRUE(row.rfind("0x0100|", 0) == 0 || row.rfind("0x0101|", 0) == 0 || row.rfind("0x0102|", 0) == 0 ||
                        row.rfind("0x01FF|", 0) == 0)
                << row;
    }
}

// Every table's section shorter than its fixed fields is no section of it, and its row names it;
// a TDT shorter than its UTC_time too, though it is shorter than the 8 bytes a section filter
// compares.
TEST(SectionLengths, EveryTablesSectionShorterThanItsFixedFieldsIsNamed)
{
    // The PMT names an AIT PID (0x0A00) and an RCT PID (0x0A01), so that both are read.
    const Bytes program = pmtOf({{0x02, 0x0101},
                                 {0x05, 0x0A00, descriptor(0x6F, Bytes{0x00, 0x10, 0x01})},
                                 {0x05, 0x0A01, descriptor(0x74, Bytes{})}});
    struct Case {
        const char* table;
        uint16_t pid;
        Bytes section;
        const char* row;
    };
    const Case cases[] = {
        {"PAT", 0x0000, longOfLength(0x00, 0x0001, 8), "has section_length 8, below the 9 of a PAT's fixed fields"},
        {"CAT", 0x0001, longOfLength(0x01, 0xFFFF, 8), "has section_length 8, below the 9 of a CAT's fixed fields"},
        {"NIT", 0x0010, longOfLength(0x40, 0x0001, 12), "has section_length 12, below the 13 of a NIT's fixed fields"},
        {"SDT", 0x0011, longOfLength(0x42, 0x0001, 11), "has section_length 11, below the 12 of a SDT's fixed fields"},
        {"BAT", 0x0011, longOfLength(0x4A, 0x0001, 12), "has section_length 12, below the 13 of a BAT's fixed fields"},
        {"EIT", 0x0012, longOfLength(0x4E, 0x0001, 14), "has section_length 14, below the 15 of a "},
        {"TOT", 0x0014, shortOfLength(0x73, 10), "has section_length 10, below the 11 of a TOT's fixed fields"},
        {"TDT", 0x0014, shortOfLength(0x70, 4), "has section_length 4, below the 5 of a TDT's fixed fields"},
        {"AIT", 0x0A00, longOfLength(0x74, 0x0010, 12), "has section_length 12, below the 13 of a AIT's fixed fields"},
        {"RCT", 0x0A01, longOfLength(0x76, 0x0001, 13), "has section_length 13, below the 14 of a RCT's fixed fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        ListLines lists = scan({{kPmtPid, program}, {c.pid, c.section}});
        const Strings named = rowsOf(lists, "VIOLATIONS", ".SyntaxError|");
        ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(lists["VIOLATIONS"]);
        EXPECT_NE(named[0].find(c.row), std::string::npos) << named[0];
        EXPECT_NE(named[0].find("(sent 20 times)"), std::string::npos) << named[0];
    }
}

// A TDT of only its 3 header bytes, or of them and two bytes of its UTC_time: fewer bytes than
// any header field after section_length, still a section of the TDT's PID, named as the others.
TEST(SectionLengths, ATdtOfOnlyAFewBytesIsNamed)
{
    const Bytes program = pmtOf({{0x02, 0x0101}});
    const struct {
        Bytes section;
        const char* row;
    } cases[] = {
        {Bytes{0x70, 0x70, 0x00}, "has section_length 0, below the 5 of a TDT's fixed fields"},
        {Bytes{0x70, 0x70, 0x02, 0xE2, 0x7F}, "has section_length 2, below the 5 of a TDT's fixed fields"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ListLines lists = scan({{kPmtPid, program}, {0x0014, c.section}});
        const Strings named = rowsOf(lists, "VIOLATIONS", ".SyntaxError|");
        ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(lists["VIOLATIONS"]);
        EXPECT_NE(named[0].find(c.row), std::string::npos) << named[0];
    }
}

}  // namespace
}  // namespace orv::test::section_lengths


namespace orv::test::section_lengths {
namespace {

// A TOT or TDT whose UTC_time is 2024-05-06 07:08:09 plus `seconds`.
uint64_t timeAt(int seconds)
{
    return utcTime(2024, 5, 6, 7, 8, 9 + seconds);
}

// A local_time_offset_descriptor of one entry (GBR, +01:00, changing to +00:00 on 2024-10-27).
Bytes gbrOffset()
{
    Bytes entry = {'G', 'B', 'R', 0x02, 0x01, 0x00};
    const uint64_t change = utcTime(2024, 10, 27, 1, 0, 0);
    put8(entry, uint32_t(change >> 32));
    put32(entry, uint32_t(change));
    put16(entry, 0x0000);
    return descriptor(0x58, entry);
}

// An EIT present/following section of service 1 holding one event with these descriptors (the
// present one running, the following not yet); the event's descriptors_loop_length `loopLength`
// when given, its CRC_32 sound.
Bytes eitEvent(uint8_t sectionNumber, uint16_t eventId, const Bytes& descriptors, int loopLength = -1)
{
    Bytes section = eit(0x4E, 1, 0x0001, 0x0001,
                        {{.eventId = eventId,
                          .startTime = utcTime(2024, 5, 6, 7 + sectionNumber, 0, 0),
                          .duration = bcdDuration(1, 0, 0),
                          .runningStatus = static_cast<uint8_t>(sectionNumber == 0 ? 4 : 1),
                          .descriptors = descriptors}},
                        {.sectionNumber = sectionNumber, .lastSectionNumber = 1});
    if (loopLength >= 0) {
        constexpr size_t kLoopLengthAt = 14 + 10;  // the event's flags and descriptors_loop_length
        section[kLoopLengthAt] = static_cast<uint8_t>((section[kLoopLengthAt] & 0xF0) | loopLength >> 8);
        section[kLoopLengthAt + 1] = static_cast<uint8_t>(loopLength);
        fixCrc(section);
    }
    return section;
}

// Every length a stream gives is checked against the loop and the section that hold it, a
// descriptor's own descriptor_length too: what runs past is named in the table's row and not read
// (no rule judges the bytes a cut descriptor would have), the fields inside the section are read,
// and the sound tables after it are taken.
TEST(SectionLengths, ADescriptorOrTimeLengthPastItsLoopIsNamedAndNothingBeyondItIsRead)
{
    // A CA_descriptor whose descriptor_length claims 32 bytes in a program_info of 4: its own
    // bytes say CA_system_id 0x0B00, and nothing of a CA_PID.
    const Bytes cutCa = {0x09, 0x20, 0x0B, 0x00};
    const Bytes sdtOne = sdt(true, 0x0001, 0x0001, {{.serviceId = 1, .descriptors = serviceDescriptor(1, "P", "S")}});
    const Bytes program = pmtOf({{0x02, 0x0101}});
    Bytes totPast = tot(timeAt(0), Bytes{});
    totPast[8] = 0xF0;  // descriptors_loop_length 32, 0 bytes left
    totPast[9] = 0x20;
    fixCrc(totPast);
    const Bytes tdtShort = shortSection(0x70, Bytes{0xE2, 0x7F, 0x11, 0x16});  // one byte short of UTC_time
    const Bytes shortEvent = shortEventDescriptor("eng", "News", "Today");

    struct Case {
        const char* what;
        std::vector<Sent> sent;
        const char* row;         // the one .SyntaxError row
        Strings notInRows;       // in no row of VIOLATIONS
        Strings inTree;          // lines of the SI tree
        Strings notInTree;
    };
    const Case cases[] = {
        {"a CA_descriptor longer than its PMT's program_info",
         {{kPmtPid, pmtOf({{0x02, 0x0101}}, cutCa)}, {0x0011, sdtOne}},
         "PMT.SyntaxError|PMT program 1 (ver0) section 0: descriptor_length of descriptor 0x09 claims 32 bytes, 2 "
         "left before the end of its descriptor loop: not read",
         {"CA_PID", "CA Identifier", "freeCA", "PMT.DescriptorError", "ECM"},
         {"        ElementaryPID: 0x0101"},
         {"Length: 32"}},
        {"a CA_descriptor longer than its CAT",
         {{kPmtPid, program}, {0x0001, cat(Bytes{0x09, 200, 0x0B, 0x00, 0xE1, 0x00})}},
         "CAT.SyntaxError|CAT 0xFFFF (ver0) section 0: descriptor_length of descriptor 0x09 claims 200 bytes, 4 "
         "left before the end of its descriptor loop: not read",
         {"CAT.DescriptorError", "EMM"},
         {"  CAT"},
         {"Length: 200"}},
        {"an EIT event whose descriptors_loop_length claims 4,095 bytes",
         {{kPmtPid, program}, {0x0011, sdtOne}, {0x0012, eitEvent(0, 7, shortEvent, 0xFFF)},
          {0x0012, eitEvent(1, 8, shortEvent)}},
         "EITpf.SyntaxError|EITpf service 1 (ver0) event 0 section 0: descriptors_loop_length of event_id 0x0007 "
         "claims 4095 bytes, 16 left before the end of the section: not read",
         {},
         {"        EventId: 8"},
         {"EventId: 7"}},
        {"a short_event_descriptor longer than its event's loop",
         {{kPmtPid, program}, {0x0011, sdtOne},
          {0x0012, eitEvent(0, 7, concat({shortEvent, Bytes{0x4D, 0x20, 'e', 'n', 'g'}}))},
          {0x0012, eitEvent(1, 8, shortEvent)}},
         "EITpf.SyntaxError|EITpf service 1 (ver0) event 0 section 0: descriptor_length of descriptor 0x4D of "
         "event_id 0x0007 claims 32 bytes, 3 left before the end of its descriptor loop: not read",
         {},
         {"        EventId: 7", "              EventName: News", "        EventId: 8"},
         {"Length: 32"}},
        {"a TOT whose descriptors_loop_length runs past it, sound TOTs after",
         {{kPmtPid, program}, {0x0014, totPast, 0, 1000}, {0x0014, tot(timeAt(1), gbrOffset()), 1000}},
         "TOT.SyntaxError|TOT section 0: descriptors_loop_length claims 32 bytes, 0 left before the end of the "
         "section: not read",
         {},
         {"    UTCTime: 2024/05/06 - 07:08:09", "    UTCTime: 2024/05/06 - 07:08:10",
          "            LocalTimeOffset: 01:00"},
         {"0000/00/00"}},
        {"a TDT one byte short of its UTC_time, sound TDTs after",
         {{kPmtPid, program}, {0x0014, tdtShort, 0, 1000}, {0x0014, tdt(timeAt(1)), 1000}},
         "TDT.SyntaxError|TDT section 0 on PID 0x0014 has section_length 4, below the 5 of a TDT's fixed fields: "
         "not read as a TDT (sent 10 times)",
         {},
         {"    UTCTime: 2024/05/06 - 07:08:10"},
         {"0000/00/00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string tree;
        ListLines lists = scan(c.sent, &tree);
        const Strings named = rowsOf(lists, "VIOLATIONS", ".SyntaxError|");
        ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(lists["VIOLATIONS"]);
        EXPECT_EQ(named[0].rfind(c.row, 0), 0u) << named[0];
        for (const std::string& text : c.notInRows)
            EXPECT_EQ(rowsOf(lists, "VIOLATIONS", text).size(), 0u)
                << text << ::testing::PrintToString(lists["VIOLATIONS"]);
        for (const std::string& line : c.inTree)
            EXPECT_NE(tree.find(line + "\n"), std::string::npos) << line << "\n" << tree;
        for (const std::string& text : c.notInTree)
            EXPECT_EQ(tree.find(text), std::string::npos) << text << "\n" << tree;
    }
}

}  // namespace
}  // namespace orv::test::section_lengths
