#include "engine/core/sicache/ProgramsRead.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace orv {
namespace {

// Programs 1 to 4 listed on PIDs 0x101 to 0x104.
ProgramsRead fourListed()
{
    ProgramsRead programs;
    programs.list(std::vector<ListedProgram>{{1, 0x101, 0}, {2, 0x102, 0}, {3, 0x103, 0}, {4, 0x104, 0}}, 0);
    return programs;
}

// What a record says of the listed programs is derived from the records where it is asked: a mark
// is cleared where its reason ends (a PMT turned away or not asked for that reaches the tables, a
// program that moves to another PID), so no count drifts from the records, however the marks come
// and go. A PMT the tables took is the program's PMT of a new listing once that version came whole
// on the PID listed, whichever of the two was heard first.
TEST(ProgramsRead, CountsFollowTheRecordsAsMarksComeAndGo)
{
    struct Expected {
        bool everyTaken;
        bool anyNotAsked;
        size_t notKept;
        bool anyReadNotTaken;
    };
    struct Case {
        const char* name;
        std::function<void(ProgramsRead&)> marks;
        Expected expected;
    };
    const auto takeAll = [](ProgramsRead& p) {
        for (uint16_t n : {1, 2, 3, 4})
            p.pmtTaken(n, uint16_t(0x100 + n), 0);
    };
    const Case cases[] = {
        {"nothing read", [](ProgramsRead&) {}, {false, false, 0, false}},
        {"every PMT taken", takeAll, {true, false, 0, false}},
        {"two read, one taken",
         [](ProgramsRead& p) {
             p.pmtSectionRead(0x101, 1);
             p.pmtSectionRead(0x102, 2);
             p.pmtTaken(1, 0x101, 0);
         },
         {false, false, 0, true}},
        {"a section read on a PID the program is not listed on", [](ProgramsRead& p) { p.pmtSectionRead(0x109, 2); },
         {false, false, 0, false}},
        {"two turned away by the store's bound, twice each",
         [](ProgramsRead& p) {
             for (int twice = 0; twice < 2; ++twice)
                 for (uint16_t n : {2, 3})
                     p.pmtNotKept(n);
         },
         {false, false, 2, false}},
        {"turned away, then taken",
         [takeAll](ProgramsRead& p) {
             p.pmtNotKept(2);
             p.pmtNotAsked(3);
             takeAll(p);
         },
         {true, false, 0, false}},
        {"not asked for, twice",
         [](ProgramsRead& p) {
             p.pmtNotAsked(3);
             p.pmtNotAsked(3);
         },
         {false, true, 0, false}},
        {"taken on a PID the program has left is not its PMT",
         [](ProgramsRead& p) {
             p.pmtSectionRead(0x104, 4);
             p.pmtTaken(4, 0x1FF, 0);
         },
         {false, false, 0, true}},
        {"every PMT taken, then a program moves and one is turned away",
         [takeAll](ProgramsRead& p) {
             p.pmtNotKept(2);
             takeAll(p);
             p.list(std::vector<ListedProgram>{{1, 0x101, 0}, {2, 0x122, 0}, {3, 0x103, 0}, {4, 0x104, 0}}, 100);
             p.pmtNotKept(4);
         },
         {false, false, 0, false}},
        {"a program moved away and back, no PMT of it since",
         [takeAll](ProgramsRead& p) {
             takeAll(p);
             p.list(std::vector<ListedProgram>{{1, 0x101, 0}, {2, 0x102, 0}, {3, 0x103, 0}, {4, 0x124, 0}}, 100);
             p.list(std::vector<ListedProgram>{{1, 0x101, 0}, {2, 0x102, 0}, {3, 0x103, 0}, {4, 0x104, 0}}, 200);
         },
         {false, false, 0, false}},
        {"a program moved, the PMT taken came whole on the new PID after its take",
         [takeAll](ProgramsRead& p) {
             takeAll(p);
             p.list(std::vector<ListedProgram>{{1, 0x101, 0}, {2, 0x122, 0}, {3, 0x103, 0}, {4, 0x104, 0}}, 100);
             p.pmtSectionRead(0x122, 2);
             p.pmtWhole(0x122, 2, 0);
         },
         {true, false, 0, false}},
        {"a program moved, the PMT taken came whole on the new PID before its take",
         [takeAll](ProgramsRead& p) {
             p.list(std::vector<ListedProgram>{{1, 0x101, 0}, {2, 0x122, 0}, {3, 0x103, 0}, {4, 0x104, 0}}, 100);
             p.pmtSectionRead(0x122, 2);
             p.pmtWhole(0x122, 2, 0);
             takeAll(p);
         },
         {true, false, 0, false}},
        {"a program moved, another version came whole on the new PID",
         [takeAll](ProgramsRead& p) {
             takeAll(p);
             p.list(std::vector<ListedProgram>{{1, 0x101, 0}, {2, 0x122, 0}, {3, 0x103, 0}, {4, 0x104, 0}}, 100);
             p.pmtSectionRead(0x122, 2);
             p.pmtWhole(0x122, 2, 1);
         },
         {false, false, 0, true}},
        {"a program moved, its PMT read and turned away on the new PID",
         [](ProgramsRead& p) {
             p.pmtNotKept(2);
             p.list(std::vector<ListedProgram>{{1, 0x101, 0}, {2, 0x122, 0}, {3, 0x103, 0}, {4, 0x104, 0}}, 100);
             p.pmtSectionRead(0x122, 2);
             p.pmtNotKept(2);
         },
         {false, false, 1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramsRead programs = fourListed();
        c.marks(programs);
        EXPECT_EQ(programs.everyListedPmtTaken(), c.expected.everyTaken);
        EXPECT_EQ(programs.anyPmtNotAsked(), c.expected.anyNotAsked);
        EXPECT_EQ(programs.pmtsNotKept(), c.expected.notKept);
        EXPECT_EQ(programs.anyListedPmtReadNotTaken(), c.expected.anyReadNotTaken);
    }
}

}  // namespace
}  // namespace orv
