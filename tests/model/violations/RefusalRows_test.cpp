// The warnings of requests refused their filter before their handlers were made: one per rule,
// handler kind, PID and reason, counting the requests and naming their programs, a few, then how
// many more.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/streams/StreamHandlers.h"
#include "engine/model/violations/HandlerRefusal.h"
#include "support/RecordingViolationSink.h"

namespace orv::test {
namespace {

// Notes refused requests in a RefusalRows, reports them into a recording sink and compares every
// row as one string of rule id, severity and text. One test varies the programs on a single PID to
// fix the wording; the other varies handler kind, PID and reason to fix the grouping and the
// order. Rows gather across the note calls, so each check reports after the last of its notes.
constexpr const char* kPidFull = "more than 16 section filters on PID 0x0100";

// A new sink on each call keeps rows of an earlier report out of the result, which the check after
// clear() relies on.
std::vector<std::string> reported(const RefusalRows& rows)
{
    RecordingViolationSink sink;
    rows.report(&sink);
    std::vector<std::string> lines;
    for (const RecordingViolationSink::Row& row : sink.rows())
        lines.push_back(row.ruleId + "|" + std::to_string(row.severity) + "|" + row.text);
    return lines;
}

TEST(RefusalRows, OneWarningPerPidCountsItsRequestsAndNamesAFewPrograms)
{
    struct Case {
        const char* name;
        std::vector<std::optional<uint16_t>> programs;  // one per request, all on PID 0x0100
        std::string said;                               // between "not served" and the reason
    };
    // A lone request gets no count. Repeated programs count as requests but are named once, and a
    // request of no program is counted without a name: {nullopt, 7, 8} gives 3 requests, programs
    // 7 and 8. Four programs are all named, while five give three names and 5 - 3 = 2 more.
    const Case cases[] = {
        {"one program", {17}, " for program 17"},
        {"an EMM dump, of no program", {std::nullopt}, ""},
        {"two programs", {17, 18}, " for 2 requests, of programs 17 and 18"},
        {"four programs, all named", {17, 18, 19, 20}, " for 4 requests, of programs 17, 18, 19 and 20"},
        {"five programs: three named", {17, 18, 19, 20, 21}, " for 5 requests, of programs 17, 18, 19 and 2 more"},
        {"one program's three requests", {5, 5, 5}, " for 3 requests, of program 5"},
        {"ECM dumps and an EMM dump", {std::nullopt, 7, 8}, " for 3 requests, of programs 7 and 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefusalRows rows;
        for (const std::optional<uint16_t>& program : c.programs)
            rows.note(TableDumperPort::kFilterUse, 0x0100, kPidFull, program);
        // Comparing with a one-element vector also proves that all the requests of a case share
        // one row.
        EXPECT_EQ(reported(rows), std::vector<std::string>{"CAS.FilterRefused|1|EMM/ECM PID 0x0100 not served" +
                                                           c.said + ": " + kPidFull});
    }
}

TEST(RefusalRows, EachPidReasonAndKindHasItsOwnWarningInTheOrderTheyFirstCame)
{
    RefusalRows rows;
    rows.note(AudioHandlerPort::kFilterUse, 0x0300, "more than 15 PES filters on PID 0x0300", 16);
    rows.note(TableDumperPort::kFilterUse, 0x0100, kPidFull, 17);
    // Joins the row begun two notes earlier, which keeps its first place although another PID came
    // between.
    rows.note(AudioHandlerPort::kFilterUse, 0x0300, "more than 15 PES filters on PID 0x0300", 17);
    // Same PID and program as the table dumper's refusal, yet a row of its own because the handler
    // kind differs.
    rows.note(CarouselHandlerPort::kFilterUse, 0x0100, "more than 16 carousels on PID 0x0100", 17);
    rows.note(TableDumperPort::kFilterUse, 0x0101, "all 255 section filters in use, none for PID 0x0101", 18);
    // A refusal that names no limit says nothing.
    rows.note(TableDumperPort::kFilterUse, 0x0102, "", 19);
    EXPECT_EQ(reported(rows),
              (std::vector<std::string>{
                  "Audio.FilterRefused|1|Audio PID 0x0300 not served for 2 requests, of programs 16 and 17: more than "
                  "15 PES filters on PID 0x0300",
                  "CAS.FilterRefused|1|EMM/ECM PID 0x0100 not served for program 17: more than 16 section filters on "
                  "PID 0x0100",
                  "Carousel.FilterRefused|1|Carousel PID 0x0100 not served for program 17: more than 16 carousels on "
                  "PID 0x0100",
                  "CAS.FilterRefused|1|EMM/ECM PID 0x0101 not served for program 18: all 255 section filters in use, "
                  "none for PID 0x0101"}));
    rows.clear();
    EXPECT_EQ(reported(rows), std::vector<std::string>{});
}

}  // namespace
}  // namespace orv::test
