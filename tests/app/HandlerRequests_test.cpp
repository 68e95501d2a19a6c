// Every request for a stream handler, and every SI PID the tables ask to read, is served or named
// with why, whatever the engine's bounds: multiplexes of 300 and 500 programs each asking for more
// handlers than the engine has filters and places for, scanned through the whole engine with every
// analysis on; and SI PIDs waiting for a section filter behind one that can never have one.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "WholeRoad.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::handlerrequests {
namespace {

std::string hex4(uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(value));
    return text;
}

// An application_signalling_descriptor of one entry: application_type 0x0010, AIT_version 0.
const Bytes kApplicationSignalling = descriptor(0x6F, Bytes{0x00, 0x10, 0xE0});

// 249 ECM dumps take every section filter id the six fixed SI PIDs leave. Program 250's PMT names
// two AIT PIDs, the first also a teletext stream (its handler reads the PID as PES packets): both
// wait for a filter id, the first in line. A new version of program 1's PMT lists a stream on its
// ECM PID, which stops that dump: an id comes free. The first AIT PID can still not have a filter
// (its PID carries PES packets): it goes behind the other, which is read, and it is named with why.
TEST(HandlerRequests, AnSiPidThatCannotHaveAFilterHoldsUpNoneWaitingBehindItAndIsNamed)
{
    constexpr uint16_t kEcmPrograms = 249;
    constexpr uint16_t kAitProgram = kEcmPrograms + 1;
    constexpr uint16_t kSharedPid = 0x0A00;
    constexpr uint16_t kAitPid = 0x0A01;
    const auto pmtPid = [](uint16_t program) { return uint16_t(0x0100 + program); };
    const auto ecmPid = [](uint16_t program) { return uint16_t(0x0800 + program); };
    // teletext_descriptor: "eng", initial page (teletext_type 1), magazine 1, page 0x00.
    const Bytes teletext = descriptor(0x56, Bytes{'e', 'n', 'g', 0x09, 0x00});
    std::vector<PatEntry> entries;
    for (uint16_t program = 1; program <= kAitProgram; ++program)
        entries.push_back({program, pmtPid(program)});
    TsBuilder ts;
    ts.sections(0x0000, patSections(1, entries));
    for (uint16_t program = 1; program <= kEcmPrograms; ++program)
        ts.section(pmtPid(program), pmt(program, 0x1FFF, caDescriptor(0x0500, ecmPid(program)),
                                        {{0x02, uint16_t(0x1000 + program)}}));
    ts.section(pmtPid(kAitProgram), pmt(kAitProgram, 0x1FFF, {},
                                        {{0x05, kSharedPid, concat({teletext, kApplicationSignalling})},
                                         {0x05, kAitPid, kApplicationSignalling}}));
    SectionHeader one;
    one.version = 1;
    ts.section(pmtPid(1), pmt(1, 0x1FFF, caDescriptor(0x0500, ecmPid(1)), {{0x02, ecmPid(1)}}, one));
    // The next SI section on a filter's PID serves the PIDs waiting; then an AIT on the one free.
    ts.sections(0x0000, patSections(1, entries));
    ts.section(kAitPid, ait(0x0010, 1));
    TempFolder input;
    const std::string path = input.path() + "/stream.ts";
    ts.writeFile(path);
    WholeRoad road;
    ASSERT_EQ(road.scan(path), 1);
    ListLines lists = road.lists();

    EXPECT_EQ(rowsWith(lists["SECTIONLIST"], "AIT (0x74)|" + hex4(kAitPid) + "|").size(), 1u)
        << "the AIT PID waiting behind the one that cannot have a filter is read";
    EXPECT_EQ(rowsWith(lists["VIOLATIONS"], "SI.FilterRefused|"),
              std::vector<std::string>{"SI.FilterRefused|SI PID 0x0A00 not read: PID 0x0A00 carries PES packets| "
                                       "p0 i0 k0"});
}

}  // namespace
}  // namespace orv::test::handlerrequests
