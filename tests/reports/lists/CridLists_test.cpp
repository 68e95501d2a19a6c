// CRIDS, SERIESCRID and RECOMMENDCRID over CRID groups collected from EIT events by the model's
// CRID collector: one row per occurrence in the model's order, the CRID on its group's first row,
// the missing authorities in red with their one violation, and the empty-list row.

#include "engine/reports/lists/CridListReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/crids/CridCollector.h"
#include "reports/lists/ModelListBench.h"

namespace orv {
namespace {

using test::Bytes;
using test::Cells;

constexpr uint16_t kCridOnid = 1;
constexpr uint16_t kCridStream = 2;

// One carried CRID (crid_location 0) of a content_identifier_descriptor.
struct CarriedCrid {
    uint8_t type;
    std::string text;
};

test::EitEvent cridEvent(uint16_t eventId, const std::vector<CarriedCrid>& crids, std::string_view name)
{
    Bytes body;
    for (const CarriedCrid& c : crids) {
        test::put8(body, uint32_t(c.type) << 2);  // crid_type, crid_location 0
        test::put8(body, uint32_t(c.text.size()));
        body.insert(body.end(), c.text.begin(), c.text.end());
    }
    Bytes descriptors = test::descriptor(0x76, body);
    if (!name.empty())
        descriptors = test::concat({test::shortEventDescriptor("eng", name, ""), descriptors});
    return {eventId, test::utcTime(2024, 1, 1, 10, 0, 0), test::bcdDuration(0, 30, 0), 4, false, descriptors};
}

// The CRID collector of one input: service 2 has a default authority, service 1 none.
struct CridInput {
    std::unique_ptr<CridCollector> collector = newCridCollector();

    CridInput()
    {
        const std::string authority = "broadcaster.example";
        auto sdt = model::sdtTable(true, kCridStream, kCridOnid,
                                   {{1}, {2, false, true, 4, false, test::descriptor(0x73, Bytes(authority.begin(), authority.end()))}});
        collector->collectSdtAuthorities(sdt.get());
    }
    void add(uint16_t serviceId, const std::vector<test::EitEvent>& events)
    {
        auto eit = model::eitTable(0x4E, kCridOnid, kCridStream, serviceId, events);
        collector->collectEventCrids(eit.get());
    }
};

int32_t updateCrids(ListReport& report, const CridGroupList* groups)
{
    ListReportInput input;
    input.crids = groups;
    return report.update(input);
}

TEST(CridLists, OneRowPerOccurrenceInTheModelsOrderWithTheMissingAuthoritiesRed)
{
    test::ListBench bench("CRIDS");
    CridListReport report(bench.view(), bench.sink(), "programme");
    EXPECT_EQ(bench.list()->columns, (Cells{"CRID", "Locator", "EventID", "Event Name", "Comments"}));
    CridInput input;
    // Collected /b, /a, /B: listed /B, /a, /b (byte order, where a byte that is not printable,
    // shown escaped, comes first), and a CRID that names its authority on three events.
    input.add(1, {cridEvent(1, {{1, "/b"}, {1, "crid://x.com/p"}}, "News"), cridEvent(2, {{1, "crid://x.com/p"}}, ""),
                  cridEvent(3, {{1, "crid://x.com/p"}}, "\x15" "Caf\xC3\xA9")});
    input.add(2, {cridEvent(4, {{1, "/a"}, {0x31, "/B"}, {1, "/\x01z"}}, "Sport")});
    input.add(1, {cridEvent(5, {{1, "/a"}}, "Late")});
    const auto groups = input.collector->getCridGroups(0);
    EXPECT_EQ(updateCrids(report, groups.get()), 0);
    EXPECT_EQ(bench.rows(), (std::vector<Cells>{
                                {"/\\x01z", "0x1/0x2/2", "4", "Sport", ""},
                                {"/B", "0x1/0x2/2", "4", "Sport", ""},
                                {"/a", "0x1/0x2/2", "4", "Sport", ""},
                                {"", "0x1/0x2/1", "5", "Late", "No CRID Authority"},
                                {"/b", "0x1/0x2/1", "1", "News", "No CRID Authority"},
                                {"crid://x.com/p", "0x1/0x2/1", "1", "News", ""},
                                {"", "0x1/0x2/1", "2", "(no name)", ""},
                                {"", "0x1/0x2/1", "3", "Caf\xC3\xA9", ""},
                            }));
    EXPECT_EQ(bench.priorities(), (std::vector<int>{0, 0, 0, 1, 1, 0, 0, 0}));
    EXPECT_EQ(bench.list()->rows[7].calls, (Cells{"add", "add", "add", "addUtf8 6", "add"}));
    EXPECT_EQ(bench.violations(), (std::vector<Cells>{{"CRID.Error", "2 times programme CRIDs with no Authority error"}}));
}

TEST(CridLists, EachListNamesItsKindInItsViolation)
{
    struct Case {
        const char* list;
        const char* kind;
        uint8_t cridType;
        int groupIndex;
    };
    const Case cases[] = {
        {"SERIESCRID", "series", 0x32, 1},
        {"RECOMMENDCRID", "recommendation", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        test::ListBench bench(c.list);
        CridListReport report(bench.view(), bench.sink(), c.kind);
        CridInput input;
        input.add(1, {cridEvent(1, {{c.cridType, "/s"}}, "One"), cridEvent(2, {{c.cridType, "/s"}}, "Two")});
        const auto groups = input.collector->getCridGroups(c.groupIndex);
        updateCrids(report, groups.get());
        EXPECT_EQ(bench.rows(), (std::vector<Cells>{{"/s", "0x1/0x2/1", "1", "One", "No CRID Authority"},
                                                    {"", "0x1/0x2/1", "2", "Two", "No CRID Authority"}}));
        EXPECT_EQ(bench.violations(),
                  (std::vector<Cells>{{"CRID.Error", std::string("2 times ") + c.kind + " CRIDs with no Authority error"}}));
    }
}

TEST(CridLists, NoCridsGiveTheMessageRowAndNoViolation)
{
    test::ListBench bench("CRIDS");
    CridListReport report(bench.view(), bench.sink(), "programme");
    CridInput input;
    const auto none = input.collector->getCridGroups(0);
    updateCrids(report, none.get());
    updateCrids(report, nullptr);
    const Cells message = {"No CRIDs found", "-", "-", "-", "-"};
    EXPECT_EQ(bench.rows(), (std::vector<Cells>{message, message}));
    EXPECT_TRUE(bench.violations().empty());

    // Without a view nothing is written and no missing authority is counted.
    input.add(1, {cridEvent(1, {{1, "/x"}}, "One")});
    const auto groups = input.collector->getCridGroups(0);
    CridListReport blind(nullptr, bench.sink(), "programme");
    EXPECT_EQ(updateCrids(blind, groups.get()), 0);
    // A row the view refuses is not counted as missing its authority either.
    bench.list()->refuseRows = true;
    updateCrids(report, groups.get());
    EXPECT_TRUE(bench.violations().empty());
}

}  // namespace
}  // namespace orv
