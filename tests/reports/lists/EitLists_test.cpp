// EITPFLIST and EITSCHLIST over network lists whose services take their events from an event
// store fed with EIT tables: every stored present/following event with its findings, the schedule
// counts with their findings and violations, the total rows and the empty-list row.

#include "engine/reports/lists/EitListReport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "reports/lists/ModelListBench.h"

namespace orv {
namespace {

using test::Bytes;
using test::Cells;

constexpr uint16_t kEitOnid = 0x20FA;

test::EitEvent timedEvent(uint16_t id, int hour, int minute, int minutes, uint8_t running = 4, Bytes descriptors = {})
{
    return {id, test::utcTime(2019, 1, 22, hour, minute, 0), test::bcdDuration(minutes / 60, minutes % 60, 0), running,
            false, std::move(descriptors)};
}

// An EIT present/following actual of one service: section 0 the present event, section 1 the
// following one.
std::unique_ptr<EitTable> presentFollowing(uint16_t serviceId, uint8_t version, const test::EitEvent& present,
                                           const test::EitEvent& following)
{
    test::SectionHeader header;
    header.version = version;
    header.lastSectionNumber = 1;
    std::vector<Bytes> sections;
    header.sectionNumber = 0;
    sections.push_back(test::eit(0x4E, serviceId, 1, kEitOnid, {present}, header));
    header.sectionNumber = 1;
    sections.push_back(test::eit(0x4E, serviceId, 1, kEitOnid, {following}, header));
    return model::EitFixture(sections).table(kEitOnid, 1, serviceId);
}

test::SdtService eitService(uint16_t id, bool schedule, bool presentFollowingFlag, std::string_view name)
{
    return {id, schedule, presentFollowingFlag, 4, false, test::serviceDescriptor(1, "P", name)};
}

struct EitListBench : ::testing::Test {
    test::ListBench pf{"EITPFLIST"};
    test::ListBench schedule{"EITSCHLIST"};
    EitListReport pfReport{pf.view(), true, pf.sink()};
    EitListReport scheduleReport{schedule.view(), false, schedule.sink()};
};

TEST_F(EitListBench, EveryStoredPresentFollowingEventWithItsFindings)
{
    EXPECT_EQ(pf.list()->columns, (Cells{"Service", "LCN", "EITpf", "Events", "Comments"}));
    test::ModelInput input;
    input.sdts.push_back(model::sdtTable(true, 1, kEitOnid,
                                         {eitService(100, false, true, "Un"), eitService(101, false, false, "Deux"),
                                          eitService(102, false, true, "Trois"), eitService(103, false, false, "Quatre")}));
    // Version 1, then version 2 whose present event is version 1's following one, moved.
    input.addEit(presentFollowing(100, 1, timedEvent(10, 10, 0, 30, 4, test::shortEventDescriptor("fra", "Le journal", "")),
                                  timedEvent(11, 10, 30, 60, 1)));
    input.addEit(presentFollowing(100, 2, timedEvent(11, 10, 35, 60, 4),
                                  timedEvent(12, 11, 35, 60, 4, model::ftaContentManagement(false, 0))));
    // EIT_present_following_flag 0 yet events.
    input.addEit(presentFollowing(101, 0, timedEvent(20, 10, 0, 60, 4), timedEvent(21, 11, 0, 60, 3)));
    const auto networks = input.build();
    EXPECT_EQ(pf.update(pfReport, networks.get()), -1);
    EXPECT_EQ(pf.rows(), (std::vector<Cells>{
                             {"Un", "0", "1", "Le journal v1 (running)", ""},
                             {"", "", "", "Event 11 v1 (not running)", ""},
                             {"", "", "", "Event 11 v2 (running)", "Dynamic Schedule Update!"},
                             {"", "", "", "Event 12 v2 (running)", "Following event not stopped,Free Access EPN"},
                             {"Deux", "0", "0", "Event 20 v0 (running)", "EITpf=0 yet events present"},
                             {"", "", "", "Event 21 v0 (pausing)", "Following event not stopped"},
                             // No events: red only where the SDT announces them.
                             {"Trois", "0", "1", "0 events", ""},
                             {"Quatre", "0", "0", "0 events", ""},
                         }));
    EXPECT_EQ(pf.priorities(), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(pf.list()->rows[0].calls, (Cells{"addUtf8 3", "add", "add", "addUtf8 24", "add"}));
    EXPECT_TRUE(pf.violations().empty());
}

// Schedule rows of service 100: the comment, whether the row is red, and the violations.
TEST_F(EitListBench, ScheduleFindingsAndTheirViolations)
{
    struct Case {
        const char* name;
        bool scheduleFlag;
        std::vector<test::EitEvent> events;  // one schedule table; none: no table
        Cells row;
        int priority;
        std::vector<Cells> violations;
    };
    const std::vector<Case> cases = {
        {"overlap and gap", true,
         {timedEvent(1, 10, 0, 60), timedEvent(2, 10, 30, 60), timedEvent(3, 12, 0, 60)},
         {"Un", "0", "1", "3 events", "1 overlap events,1 gaps in schedule"},
         1,
         {{"EITsch.overlaps", "Service (100) has 1 EIT overlapped events"}}},
        {"event_id reused in one table", true,
         {timedEvent(7, 10, 0, 60), timedEvent(7, 11, 0, 60)},
         {"Un", "0", "1", "2 events", "2 times eventID reused illegally"},
         1,
         {{"EIT.eventID", "Service (100) EIT eventID reused illegally 2 times (EPG affecting)"}}},
        {"events the SDT does not announce", false,
         {timedEvent(1, 10, 0, 60)},
         {"Un", "0", "0", "1 events", "Unexpected Events"},
         1,
         {}},
        {"announced, none came", true, {}, {"Un", "0", "1", "0 events", ""}, 1, {}},
        {"neither", false, {}, {"Un", "0", "0", "0 events", ""}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ListBench bench("EITSCHLIST");
        EitListReport report(bench.view(), false, bench.sink());
        test::ModelInput input;
        input.sdts.push_back(model::sdtTable(true, 1, kEitOnid, {eitService(100, c.scheduleFlag, true, "Un")}));
        if (!c.events.empty())
            input.addEit(model::eitTable(0x50, kEitOnid, 1, 100, c.events));
        const auto networks = input.build();
        bench.update(report, networks.get());
        const std::vector<Cells> rows = bench.rows();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], c.row);
        EXPECT_EQ(bench.priorities()[0], c.priority);
        EXPECT_EQ(bench.violations(), c.violations);
    }
}

// A service whose SDT announces EIT that never came is a red "0 events" row once the capture ran
// the EIT's repetition period after the SDT described it (present/following: 2 s on the actual
// transport stream, 10 s on another; the schedule: 10 s), or when its length is not known; a
// shorter capture's row says how long it ran, not in red.
TEST_F(EitListBench, NoEventsAreAnErrorOnlyOnceTheyWereDue)
{
    struct Case {
        const char* name;
        bool presentFollowingList;
        SdtSignalling signalling;
        std::string comment;
        int priority;
    };
    const std::string notSeen = "not seen for the ";
    const Case cases[] = {
        {"p/f, actual, 1.5 s", true, {true, 1500}, notSeen + "1.5 s of the capture after the SDT", 0},
        {"p/f, actual, 2 s", true, {true, 2000}, "", 1},
        {"p/f, another transport stream, 9.9 s", true, {false, 9990}, notSeen + "9.9 s of the capture after the SDT", 0},
        {"p/f, another transport stream, 10 s", true, {false, 10000}, "", 1},
        {"p/f, unknown length", true, {true, std::nullopt}, "", 1},
        {"schedule, actual, 3 s", false, {true, 3000}, notSeen + "3 s of the capture after the SDT", 0},
        {"schedule, actual, 10 s", false, {true, 10000}, "", 1},
        {"schedule, unknown length", false, {false, std::nullopt}, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ListBench bench(c.presentFollowingList ? "EITPFLIST" : "EITSCHLIST");
        EitListReport report(bench.view(), c.presentFollowingList, bench.sink());
        test::ModelInput input;
        input.sdts.push_back(model::sdtTable(c.signalling.actual, 1, kEitOnid, {eitService(100, true, true, "Un")}));
        const auto networks = input.build();
        model::signalEveryService(*networks, c.signalling);
        bench.update(report, networks.get());
        const std::vector<Cells> rows = bench.rows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], (Cells{"Un", "0", "1", "0 events", c.comment}));
        EXPECT_EQ(bench.priorities()[0], c.priority);
        EXPECT_TRUE(bench.violations().empty());
    }
}

// The present/following table of service 100 that came: its sections with or without events, and
// when only one of the two came, the other named; missing (red) once the stream ran the table's
// repetition period after the first (2 s on the actual transport stream, 10 s on another), or
// when that is not known (the table was held before its next version began); before that, how
// long the capture ran. Nothing that came is called not seen.
TEST_F(EitListBench, SectionsThatCameAreShownWithWhatTheyHold)
{
    struct Case {
        const char* name;
        uint8_t tableId;
        std::vector<uint8_t> sections;  // section_numbers sent
        bool withEvent;                 // each section carries one event
        std::optional<uint64_t> heldAtEndMs;
        Cells row;
        int priority;
    };
    const std::string present = "present section not seen for the ";
    const std::string following = "following section not seen for the ";
    const Case cases[] = {
        {"both, without events", 0x4E, {0, 1}, false, std::nullopt,
         {"Un", "0", "1", "0 events", "present and following sections without events"}, 0},
        {"present alone without events, 1.5 s", 0x4E, {0}, false, 1500,
         {"Un", "0", "1", "0 events",
          "present section without events," + following + "1.5 s of the capture after the present section"},
         0},
        {"present alone without events, 2 s", 0x4E, {0}, false, 2000,
         {"Un", "0", "1", "0 events", "present section without events,following section missing"}, 1},
        {"following alone, 0.7 s", 0x4E, {1}, true, 700,
         {"Un", "0", "1", "Event 2 v3 (not running)", present + "0.7 s of the capture after the following section"}, 0},
        {"following alone, in a stream that gives no clock", 0x4E, {1}, true, std::nullopt,
         {"Un", "0", "1", "Event 2 v3 (not running)", "present section not seen after the following section (length unknown)"},
         0},
        {"following alone without events, another transport stream, 9.9 s", 0x4F, {1}, false, 9990,
         {"Un", "0", "1", "0 events",
          "following section without events," + present + "9.9 s of the capture after the following section"},
         0},
        {"following alone, another transport stream, 10 s", 0x4F, {1}, true, 10000,
         {"Un", "0", "1", "Event 2 v3 (not running)", "present section missing"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ListBench bench("EITPFLIST");
        EitListReport report(bench.view(), true, bench.sink());
        const bool actual = c.tableId == 0x4E;
        test::ModelInput input;
        input.sdts.push_back(model::sdtTable(actual, 1, kEitOnid, {eitService(100, false, true, "Un")}));
        std::vector<Bytes> sections;
        for (uint8_t number : c.sections) {
            test::SectionHeader header;
            header.version = 3;
            header.sectionNumber = number;
            header.lastSectionNumber = 1;
            std::vector<test::EitEvent> events;
            if (c.withEvent)
                events.push_back(timedEvent(uint16_t(number + 1), 10 + number, 0, 60, number == 0 ? 4 : 1));
            sections.push_back(test::eit(c.tableId, 100, 1, kEitOnid, events, header));
        }
        input.addEit(model::EitFixture(sections, c.heldAtEndMs).table(kEitOnid, 1, 100));
        const auto networks = input.build();
        bench.update(report, networks.get());
        const std::vector<Cells> rows = bench.rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], c.row);
        EXPECT_EQ(bench.priorities()[0], c.priority);
        EXPECT_TRUE(bench.violations().empty());
    }
}

TEST_F(EitListBench, TheScheduleListEndsWithTheEventTotal)
{
    EXPECT_EQ(schedule.list()->columns, (Cells{"Service", "LCN", "EITsch", "Events", "Comments"}));
    test::ModelInput input;
    input.sdts.push_back(model::sdtTable(true, 1, kEitOnid, {eitService(100, true, true, "Un"), eitService(101, true, true, "Deux")}));
    input.addEit(model::eitTable(0x50, kEitOnid, 1, 100, {timedEvent(1, 10, 0, 60), timedEvent(2, 11, 0, 60)}));
    input.addEit(model::eitTable(0x50, kEitOnid, 1, 101, {timedEvent(1, 10, 0, 60), timedEvent(2, 11, 0, 60), timedEvent(3, 12, 0, 60)}));
    const auto networks = input.build();
    EXPECT_EQ(schedule.update(scheduleReport, networks.get()), -1);
    EXPECT_EQ(schedule.rows(), (std::vector<Cells>{
                                   {"Un", "0", "1", "2 events", ""},
                                   {"Deux", "0", "1", "3 events", ""},
                                   {"", "", "", "====="},
                                   {"", "", "", "5 events"},
                               }));
    EXPECT_EQ(schedule.priorities(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(EitListBench, NoServicesGiveOneRowOfFourCells)
{
    NetworkList empty;
    pf.update(pfReport, &empty);
    schedule.update(scheduleReport, &empty);
    const std::vector<Cells> noServices = {{"No Services Found", "-", "-", "-"}};
    EXPECT_EQ(pf.rows(), noServices);
    EXPECT_EQ(schedule.rows(), noServices);
}

// A row the view refuses takes its findings with it; a report without a view reports nothing.
TEST_F(EitListBench, NoViolationForARowNobodySees)
{
    test::ModelInput input;
    input.sdts.push_back(model::sdtTable(true, 1, kEitOnid, {eitService(100, true, true, "Un"), eitService(101, true, true, "Deux")}));
    const std::vector<test::EitEvent> overlapping = {timedEvent(1, 10, 0, 60), timedEvent(2, 10, 30, 60)};
    input.addEit(model::eitTable(0x50, kEitOnid, 1, 100, overlapping));
    input.addEit(model::eitTable(0x50, kEitOnid, 1, 101, overlapping));
    const auto networks = input.build();
    schedule.list()->refuseRow = [](size_t index) { return index == 0; };
    schedule.update(scheduleReport, networks.get());
    EXPECT_EQ(schedule.violations(), (std::vector<Cells>{{"EITsch.overlaps", "Service (101) has 1 EIT overlapped events"}}));
    EXPECT_EQ(schedule.rows().size(), 3u);  // Deux and the two total rows

    test::ListBench withoutView("EITPFLIST");  // a bench whose sink is used by a report without a view
    EitListReport blind(nullptr, false, withoutView.sink());
    withoutView.update(blind, networks.get());
    EXPECT_TRUE(withoutView.violations().empty());
}

}  // namespace
}  // namespace orv
