#include "engine/model/ScanCoverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace orv {
namespace {

// The one decision every list and check asks: may a row call missing what the input did not carry
// in a period of 500 ms? An input read to its end leaves it to the row's own rule (yes); a stopped
// one only when its part read ran the period.
TEST(ScanCoverage, AStoppedScanClaimsMissingOnlyWhatItsPartReadRanThePeriodOf)
{
    struct Case {
        const char* name;
        bool stopped;
        std::optional<uint64_t> ranMs;
        bool mayClaim;
    };
    const Case cases[] = {
        {"whole, period run", false, 600, true},      {"whole, shorter", false, 300, true},
        {"whole, length unknown", false, {}, true},   {"stopped, period run", true, 500, true},
        {"stopped, shorter", true, 499, false},       {"stopped, length unknown", true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanCoverage coverage;
        coverage.inputEnded({.stopped = c.stopped, .packets = 3000, .ms = c.ranMs});
        EXPECT_EQ(coverage.mayClaimMissing(c.ranMs, 500), c.mayClaim);
    }
}

// A stretch is of the capture, or of the part read before the Stop; so is what was not seen when
// the length is unknown.
TEST(ScanCoverage, AStretchIsOfTheCaptureOrOfThePartRead)
{
    ScanCoverage whole;
    whole.inputEnded({.stopped = false, .packets = 48000, .ms = 4800});
    ScanCoverage stopped;
    stopped.inputEnded({.stopped = true, .packets = 3000, .ms = 300});
    EXPECT_EQ(whole.stretchText(4800), "4.8 s of the capture");
    EXPECT_EQ(stopped.stretchText(4800), "4.8 s read before the scan was stopped");
    EXPECT_EQ(whole.stretchText(250, "after the SDT"), "0.25 s of the capture after the SDT");
    EXPECT_EQ(stopped.stretchText(250, "after the SDT"), "0.25 s read after the SDT before the scan was stopped");
    EXPECT_EQ(whole.readText("0.04 s read after the CAT"), "0.04 s read after the CAT");
    EXPECT_EQ(stopped.readText("0.04 s read after the CAT"), "0.04 s read after the CAT before the scan was stopped");
    EXPECT_EQ(std::string(whole.unknownLengthText()), "in the capture (length unknown)");
    EXPECT_EQ(std::string(stopped.unknownLengthText()), "before the scan was stopped (length unknown)");
    EXPECT_EQ(std::string(whole.wholeReadText()), "in the capture");
    EXPECT_EQ(std::string(stopped.wholeReadText()), "before the scan was stopped");
    EXPECT_EQ(whole.partReadText("12 seconds"), "12 seconds");
    EXPECT_EQ(stopped.partReadText("12 seconds"), "12 seconds read before the scan was stopped");
}

// Only a Stop before the scan could tell what its input is (before its first packet, or before the
// packets read showed a transport stream) leaves a scan nothing to say of its input: an input read
// to its end without a packet has no stream, and a stopped one whose packets showed a transport
// stream speaks of it. The
// findings are complete once an input ended, some of it was read and nothing was kept from the
// rules, over every input of the scan.
TEST(ScanCoverage, WhatAStoppedScanMayNotSayOfTheFileAndOfItsFindings)
{
    ScanCoverage stopped;
    stopped.inputEnded({.stopped = true, .packets = 0, .ms = std::nullopt});
    EXPECT_TRUE(stopped.stoppedBeforeInputKnown());
    ScanCoverage stoppedLater;
    stoppedLater.inputEnded({.stopped = true, .packets = 1, .ms = std::nullopt});
    EXPECT_FALSE(stoppedLater.stoppedBeforeInputKnown());
    ScanCoverage stoppedUndecided;
    stoppedUndecided.inputEnded({.stopped = true, .packets = 2, .ms = std::nullopt, .transportStream = false});
    EXPECT_TRUE(stoppedUndecided.stoppedBeforeInputKnown());
    ScanCoverage whole;
    whole.inputEnded({.stopped = false, .packets = 0, .ms = std::nullopt});
    EXPECT_FALSE(whole.stoppedBeforeInputKnown());
    ScanCoverage wholeWithout;
    wholeWithout.inputEnded({.stopped = false, .packets = 2, .ms = std::nullopt, .transportStream = false});
    EXPECT_FALSE(wholeWithout.stoppedBeforeInputKnown());

    EXPECT_FALSE(stopped.findingsComplete()) << "stopped before a packet was read";
    EXPECT_TRUE(whole.findingsComplete());

    ScanCoverage scan;
    EXPECT_FALSE(scan.findingsComplete());
    scan.inputEnded({.stopped = true, .packets = 10, .ms = 1});
    EXPECT_TRUE(scan.findingsComplete());
    scan.keptFromRules();
    scan.inputEnded({.stopped = false, .packets = 10, .ms = 1});
    EXPECT_FALSE(scan.findingsComplete());
}

// Programs 7, 8 and 9 listed on PIDs 0x107 to 0x109, each PMT taken by the tables unless its
// program is in notTaken; those of `read` had a section read.
ProgramsRead programsOf(const std::vector<uint16_t>& notTaken, const std::vector<uint16_t>& read = {})
{
    ProgramsRead programs;
    programs.list(std::vector<ListedProgram>{{7, 0x107, 0}, {8, 0x108, 0}, {9, 0x109, 0}}, 0);
    for (uint16_t program : {7, 8, 9}) {
        if (std::find(read.begin(), read.end(), program) != read.end())
            programs.pmtSectionRead(uint16_t(0x100 + program), program);
        if (std::find(notTaken.begin(), notTaken.end(), program) == notTaken.end())
            programs.pmtTaken(program, uint16_t(0x100 + program), 0);
    }
    return programs;
}

}  // namespace
// A stopped scan calls a PID unreferenced, in red, only when the part read held every table that
// could name it: the PAT and the PMT of each of its programs, and a CAT or the CAT's period run
// without one. An input read to its end always may. A PMT the part read carried that a Stop kept
// from the tables leaves the findings incomplete.
TEST(ScanCoverage, WhenAStoppedScanMayCallAPidUnreferenced)
{
    const ProgramsRead everyPmt = programsOf({});
    // A later PAT version moves program 8 to PID 0x118: the PMT taken on 0x108 is not its PMT now.
    ProgramsRead moved = programsOf({});
    moved.list(std::vector<ListedProgram>{{7, 0x107, 0}, {8, 0x118, 0}, {9, 0x109, 0}}, 1000);
    ProgramsRead movedAndTaken = moved;
    movedAndTaken.pmtTaken(8, 0x118, 0);
    struct Case {
        const char* name;
        ScanCoverage::Read read;
        bool may;
    };
    const Case cases[] = {
        {"read to its end, no table", {.stopped = false, .packets = 100, .ms = 1000}, true},
        {"stopped, no table", {.stopped = true, .packets = 100, .ms = 1000}, false},
        {"stopped, a PMT of the PAT missing",
         {.stopped = true, .packets = 100, .ms = 1000, .cat = true, .programs = programsOf({8})}, false},
        {"stopped, every PMT and a CAT",
         {.stopped = true, .packets = 100, .ms = 100, .cat = true, .programs = everyPmt}, true},
        {"stopped, a program moved to a PID its PMT was not taken from",
         {.stopped = true, .packets = 100, .ms = 100, .cat = true, .programs = moved}, false},
        {"stopped, a program moved and its PMT taken on the new PID",
         {.stopped = true, .packets = 100, .ms = 100, .cat = true, .programs = movedAndTaken}, true},
        {"stopped, every PMT, the CAT's period run",
         {.stopped = true, .packets = 100, .ms = 500, .programs = everyPmt}, true},
        {"stopped, every PMT, short of the CAT's period",
         {.stopped = true, .packets = 100, .ms = 499, .programs = everyPmt}, false},
        {"stopped, every PMT, length unknown",
         {.stopped = true, .packets = 100, .ms = std::nullopt, .programs = everyPmt}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanCoverage coverage;
        coverage.inputEnded(c.read);
        EXPECT_EQ(coverage.mayClaimUnreferenced(), c.may);
        EXPECT_TRUE(coverage.findingsComplete());
    }
    ScanCoverage dropped;
    dropped.inputEnded(
        {.stopped = true, .packets = 100, .ms = 1000, .cat = true, .programs = programsOf({7, 8, 9}, {7, 9})});
    EXPECT_EQ(dropped.pmtNotTaken(9), ScanCoverage::PmtNotTaken::ReadBeforeTheStop);
    EXPECT_EQ(dropped.pmtNotTaken(8), ScanCoverage::PmtNotTaken::NotRead);
    EXPECT_FALSE(dropped.mayClaimUnreferenced());
    EXPECT_FALSE(dropped.findingsComplete());
}

}  // namespace orv
