// Streams that ask for more section filters than the engine has, scanned through the whole engine
// with every analysis on: what a limit refuses is said in its row and in "VIOLATIONS", never left
// to read as if the stream carried nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WholeRoad.h"
#include "core/engine/TempFolder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

// Every list's rows after a scan of the stream, written into a temporary file.
ListLines listsOfScan(const TsBuilder& ts)
{
    TempFolder input;
    const std::string path = input.path() + "/stream.ts";
    ts.writeFile(path);
    WholeRoad road;
    EXPECT_EQ(road.scan(path), 1);
    return road.lists();
}

TEST(FilterLimits, ProgramsBeyondSixteenOnOneEcmPidSayWhyTheyHaveNoSections)
{
    // Eighteen programs name one ECM PID in their CA descriptors; each program's ECM dump takes a
    // section filter on it, and a PID takes sixteen. Two ECM sections follow the PMTs.
    constexpr uint16_t kPrograms = 18;
    constexpr uint16_t kEcmPid = 0x0300;
    std::vector<PatEntry> entries;
    for (uint16_t program = 1; program <= kPrograms; ++program)
        entries.push_back({program, uint16_t(0x0200 + program)});
    TsBuilder ts;
    ts.section(0x0000, pat(1, entries));
    for (uint16_t program = 1; program <= kPrograms; ++program)
        ts.section(uint16_t(0x0200 + program), pmt(program, 0x1FFF, caDescriptor(0x0500, kEcmPid),
                                                   {{0x02, uint16_t(0x1000 + program)}}));
    const Bytes ecm = shortSection(0x80, Bytes(20, 0xAB));
    ts.sections(kEcmPid, {ecm, ecm});
    ListLines lists = listsOfScan(ts);
    const std::vector<std::string>& rows = lists["EMMECM"];
    ASSERT_EQ(rows.size(), size_t(kPrograms));
    for (uint16_t program = 1; program <= kPrograms; ++program) {
        const std::string& row = rows[program - 1];
        const std::string tail = program <= 16 ? "|0x0300|2|0x80|| p0" : "|0x0300|0|-|more than 16 section filters on PID 0x0300| p1";
        EXPECT_NE(row.find(tail), std::string::npos) << row;
        EXPECT_EQ(row.rfind("Program " + std::to_string(program) + " ECM ", 0), 0u) << row;
    }
    std::vector<std::string> refused;
    for (const std::string& line : lists["VIOLATIONS"])
        if (line.rfind("CAS.FilterRefused|", 0) == 0)
            refused.push_back(line);
    EXPECT_EQ(refused, (std::vector<std::string>(
                           2, "CAS.FilterRefused|EMM/ECM PID 0x0300 not served: more than 16 section filters on PID "
                              "0x0300| p0 i0 k0")));
}

// A carousel refused a PID says why, in its row and in "VIOLATIONS": here the MHEG-5 boot of the
// carousel names the association tag of the program's audio, whose PID carries PES packets. The
// boot is asked for as the PMT is handled, after the audio (listed first) has opened its PID.
TEST(FilterLimits, ACarouselWhoseBootLeadsToAPidOfPesPacketsSaysSo)
{
    constexpr uint16_t kAudioPid = 0x0300;
    constexpr uint16_t kCarouselPid = 0x0101;
    // data_broadcast_id 0x0106 with the selector of a UK MHEG-5 boot: application_type_code 0x0101,
    // boot_priority_hint 1, then one service boot info sub-descriptor naming association tag 0x20.
    const Bytes boot = descriptor(0x66, Bytes{0x01, 0x06, 0x01, 0x01, 0x01, 0x04, 0x02, 0x02, 0x00, 0x20});
    const Bytes carousel = concat({boot, descriptor(0x13, Bytes{0, 0, 0, 1, 0}), descriptor(0x52, Bytes{0x10})});
    TsBuilder ts;
    ts.section(0x0000, pat(1, {{1, 0x0201}}));
    ts.section(0x0201, pmt(1, 0x1FFF, {}, {{0x03, kAudioPid, descriptor(0x52, Bytes{0x20})}, {0x0B, kCarouselPid, carousel}}));
    ListLines lists = listsOfScan(ts);
    const std::string why = "PID 0x0300 carries PES packets";
    EXPECT_EQ(lists["MHEG5"], std::vector<std::string>{"Program 1 MHEG-5 UK Carousel (0x0001)|0x0101|0|0|" + why +
                                                       "| p1 i0 k0"});
    std::vector<std::string> refused;
    for (const std::string& line : lists["VIOLATIONS"])
        if (line.rfind("Carousel.", 0) == 0)
            refused.push_back(line);
    EXPECT_EQ(refused,
              std::vector<std::string>{"Carousel.FilterRefused|Program 1 carousel not served: " + why + "| p0 i0 k0"});
}

}  // namespace
}  // namespace orv::test
