// Streams that ask for more section filters than the engine has, scanned through the whole engine
// with every analysis on: what a limit refuses is said in its row and in "VIOLATIONS", never left
// to read as if the stream carried nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WholeRoad.h"
#include "core/engine/TempFolder.h"
#include "handlers/carousel/CarouselBuilders.h"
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

// A carousel refused a PID says why, in its row and in "VIOLATIONS": here a tap of its DII leads
// to the PID of the program's audio, which carries PES packets. The carousel comes first in the
// PMT, so that it stops first at the end of the input: whenever the carousel is handed its DII,
// the audio's filter is there.
TEST(FilterLimits, ACarouselWhoseTapLeadsToAPidOfPesPacketsSaysSo)
{
    constexpr uint16_t kAudioPid = 0x0300;
    constexpr uint16_t kCarouselPid = 0x0101;
    // An MHEG-5 carousel (data_broadcast_id 0x0106, carousel_id 1, component_tag 0x10), and the
    // audio's component_tag 0x20.
    const Bytes carousel = concat({descriptor(0x66, Bytes{0x01, 0x06}), descriptor(0x13, Bytes{0, 0, 0, 1, 0}),
                                   descriptor(0x52, Bytes{0x10})});
    TsBuilder ts;
    ts.section(0x0000, pat(1, {{1, 0x0201}}));
    ts.section(0x0201, pmt(1, 0x1FFF, {}, {{0x0B, kCarouselPid, carousel}, {0x03, kAudioPid, descriptor(0x52, Bytes{0x20})}}));
    // One module whose ModuleInfo taps the audio's component (BIOP_OBJECT_USE).
    ts.section(kCarouselPid, dsmccSection(dii(transactionId(1, 1), 1, 4066, {{1, 10, 1, biopModuleInfo({tap(1, 0x17, 0x20)})}})));
    ListLines lists = listsOfScan(ts);
    const std::string why = "PID 0x0300 carries PES packets";
    ASSERT_EQ(lists["MHEG5"].size(), 1u);
    EXPECT_NE(lists["MHEG5"].front().find("|" + why + "| p1"), std::string::npos) << lists["MHEG5"].front();
    std::vector<std::string> refused;
    for (const std::string& line : lists["VIOLATIONS"])
        if (line.rfind("Carousel.FilterRefused|", 0) == 0 || line.rfind("Carousel.TapError|", 0) == 0)
            refused.push_back(line);
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "Carousel.FilterRefused|Program 1 carousel not served: " + why + "| p0 i0 k0",
                           "Carousel.TapError|Program 1 carousel unresolved Tap ID(1), use=0x17, tag(32)| p1 i0 k0"}));
}

}  // namespace
}  // namespace orv::test
