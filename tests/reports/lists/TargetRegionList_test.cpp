// TARGETREGIONS over network lists built from NITs and SDTs: one row per region of each service,
// the service's head on its first row only, and the rows of services without regions.

#include "engine/reports/lists/TargetRegionListReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/lists/ModelListBench.h"

namespace orv {
namespace {

using test::Cells;
using test::concat;

// The regions come from the SDT as codes and their names from the NIT, so the report has to join
// the two. Service 100 has three rows, the others one each.
TEST(TargetRegionList, OneRowPerRegionWithTheServiceHeadOnTheFirst)
{
    test::ProfileScope profile(ReceiverProfile::kProfileAll);
    test::ListBench bench("TARGETREGIONS");
    TargetRegionListReport report(bench.view());
    EXPECT_EQ(bench.list()->columns, (Cells{"Multiplex", "Service", "LCN", "Service-Id", "Target Regions", "Comments"}));
    test::ModelInput input;
    // Names region 3 "Wales" and region 7 within it "Cardiff". Only the first transport stream has
    // logical channels, so the services of the second show LCN 0.
    input.nits.push_back(model::nitTable(
        true, 0x3001, model::targetRegionName("GBR", {{1, "Wales", 3}, {2, "Cardiff", 3, 7}}),
        {{1, 0x20FA, concat({model::serviceList({{100, 1}, {101, 1}}), model::logicalChannels({{100, 1}, {101, 2}})})},
         {2, 0x20FA, model::serviceList({{200, 1}, {201, 1}})}}));
    // Codes {2, 3, 7} become "GBR/Wales/Cardiff" through the NIT's names. The country availability
    // adds a row of its own, "FRA/", with nothing after the slash.
    input.sdts.push_back(model::sdtTable(
        true, 1, 0x20FA,
        {{100, false, true, 4, false,
          concat({test::serviceDescriptor(1, "P", "Un"), model::targetRegion("GBR", {{1, 3}, {2, 3, 7}}),
                  model::countryAvailability(true, {"FRA"})})},
         {101, false, true, 4, false, test::serviceDescriptor(1, "P", "Deux")}}));
    // A name of no characters; a service only the NIT's service list names.
    input.sdts.push_back(model::sdtTable(false, 2, 0x20FA, {{200, false, true, 4, false, test::serviceDescriptor(1, "P", "")}}));
    const auto networks = input.build();
    EXPECT_EQ(bench.update(report, networks.get()), -1);
    // The multiplex stands only on its first row, so "Deux" has that cell empty. Service 201 is in
    // no SDT and shows the same "(empty name)" as 200, whose name has no characters.
    EXPECT_EQ(bench.rows(), (std::vector<Cells>{
                                {"0x0001", "Un", "1", "100", "GBR/Wales", ""},
                                {"", "", "", "", "GBR/Wales/Cardiff", ""},
                                {"", "", "", "", "FRA/", ""},
                                {"", "Deux", "2", "101", "No regions", ""},
                                {"0x0002", "(empty name)", "0", "200", "No regions", ""},
                                {"", "(empty name)", "0", "201", "No regions", ""},
                            }));
    // A service without regions is not flagged.
    EXPECT_EQ(bench.priorities(), std::vector<int>(6, 0));
    // Only the service name, the second cell, goes in through addUtf8.
    EXPECT_EQ(bench.list()->rows[0].calls, (Cells{"add", "addUtf8 3", "add", "add", "add", "add"}));
}

TEST(TargetRegionList, NoServicesGiveTheMessageRow)
{
    test::ListBench bench("TARGETREGIONS");
    TargetRegionListReport report(bench.view());
    NetworkList empty;
    bench.update(report, &empty);
    // One row stands in for the empty list, with a dash in each of the other five columns.
    EXPECT_EQ(bench.rows(), (std::vector<Cells>{{"No Services Found", "-", "-", "-", "-", "-"}}));
}

}  // namespace
}  // namespace orv
