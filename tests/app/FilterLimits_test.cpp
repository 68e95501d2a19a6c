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
    TempFolder input;
    const std::string path = input.path() + "/ecm.ts";
    ts.writeFile(path);

    WholeRoad road;
    ASSERT_EQ(road.scan(path), 1);
    ListLines lists = road.lists();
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

}  // namespace
}  // namespace orv::test
