// SERVICESACTUALTS, SERVICESOTHERTS and SERVICESSIMULCAST over network lists built from tables:
// the cells of every service, the comment findings in their order with the error rows, and the
// empty-list rows.

#include "engine/reports/lists/ServiceListReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/lists/ModelListBench.h"

namespace orv {
namespace {

using model::Channel;
using model::ListedService;
using test::Bytes;
using test::Cells;
using test::concat;

constexpr uint16_t kOnid = 0x20FA;

Bytes named(uint8_t type, std::string_view name)
{
    return test::serviceDescriptor(type, "P", name);
}

struct ServiceListBench : ::testing::Test {
    test::ProfileScope profile{ReceiverProfile::kProfileAll};
    test::ListBench actual{"SERVICESACTUALTS"};
    test::ListBench other{"SERVICESOTHERTS"};
    ServiceListReport actualReport{actual.view(), true};
    ServiceListReport otherReport{other.view(), false};

    void update(const NetworkList& networks)
    {
        EXPECT_EQ(actual.update(actualReport, &networks), -1);
        EXPECT_EQ(other.update(otherReport, &networks), -1);
    }
};

TEST_F(ServiceListBench, EachTransportStreamShowsItsMultiplexOnItsFirstRowWithTheServiceTexts)
{
    EXPECT_EQ(actual.list()->columns,
              (Cells{"Multiplex", "Service", "LCN", "Service-Id", "Type", "Running", "freeCA", "CMS", "Comments"}));
    test::ModelInput input;
    input.nits.push_back(model::nitTable(
        true, 0x3001, {},
        {{1, kOnid, concat({model::serviceList({{100, 1}, {101, 1}, {102, 1}}),
                            model::logicalChannels({{100, 1}, {101, 2}, {102, 3}})})},
         {0x0A2B, kOnid, concat({model::serviceList({{200, 1}, {201, 1}, {202, 1}}),
                                 model::logicalChannels({{200, 4}, {201, 5}, {202, 6}})})},
         {3, kOnid, concat({model::serviceList({{300, 1}}), model::logicalChannels({{300, 7}})})}}));
    // Service types from the registry's and outside it, the running states and the three content
    // management states of the SDT service loop.
    input.sdts.push_back(model::sdtTable(
        false, 1, kOnid,
        {{100, false, true, 4, false, concat({named(0x19, "\x15" "Caf\xC3\xA9"), model::ftaContentManagement(false, 0)})},
         {101, false, true, 1, false, concat({named(0x20, "Deux"), model::ftaContentManagement(true, 0)})},
         {102, false, true, 7, true, concat({named(0x81, "Trois"), model::ftaContentManagement(false, 2)})}}));
    input.sdts.push_back(model::sdtTable(false, 0x0A2B, kOnid,
                                         {{200, false, true, 0, false, named(0x1F, "Quatre")},
                                          {201, false, true, 5, false, named(0x16, "Cinq")},
                                          {202, false, true, 2, false, named(0x0A, "Six")}}));
    input.sdts.push_back(model::sdtTable(true, 3, kOnid, {{300, false, true, 3, false, named(0x01, "Sept")}}));
    const auto networks = input.build();
    update(*networks);

    EXPECT_EQ(other.rows(), (std::vector<Cells>{
                                {"0x0001", "Caf\xC3\xA9", "1", "100", "TV(HD)", "running", "0", "Free(EPN)", ""},
                                {"", "Deux", "2", "101", "-", "stopped", "0", "FreeAccess", ""},
                                {"", "Trois", "3", "102", "User", "-", "1", "Managed", ""},
                                {"0x0A2B", "Quatre", "4", "200", "-", "und", "0", "-", ""},
                                {"", "Cinq", "5", "201", "TV", "off-air", "0", "-", ""},
                                {"", "Six", "6", "202", "Radio(HD)", "starting", "0", "-", ""},
                            }));
    EXPECT_EQ(other.priorities(), std::vector<int>(6, 0));
    EXPECT_EQ(actual.rows(), (std::vector<Cells>{{"0x0003", "Sept", "7", "300", "TV", "paused", "0", "-", ""}}));
    // The name is UTF-8 with its byte count and the terminator; the other cells are engine texts.
    EXPECT_EQ(other.list()->rows[0].calls,
              (Cells{"add", "addUtf8 6", "add", "add", "add", "add", "add", "add", "add"}));
    EXPECT_TRUE(other.violations().empty());
}

// The duplicate and LCN conflict findings depend on whether the network allows regional variants
// (a network_id of the class that does) or not.
TEST_F(ServiceListBench, DuplicatesAndLcnConflictsAreRedUnlessRegionalVariantsAreAllowed)
{
    struct Case {
        uint16_t networkId;
        std::vector<Cells> rows;
        std::vector<int> priorities;
    };
    const Case cases[] = {
        {0x3001,
         {{"0x0001", "A", "1", "100", "TV", "running", "0", "-", "1 duplicates"},
          {"", "B", "5", "101", "TV", "running", "0", "-", "1 Regional Variants"},
          {"", "C", "5", "102", "TV", "running", "0", "-", "1 Regional Variants"}},
         {0, 0, 0}},
        {0xA001,
         {{"0x0001", "A", "1", "100", "TV", "running", "0", "-", "1 duplicates"},
          {"", "B", "5", "101", "TV", "running", "0", "-", "1 LCN conflicts"},
          {"", "C", "5", "102", "TV", "running", "0", "-", "1 LCN conflicts"}},
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.networkId);
        test::ListBench bench("SERVICESACTUALTS");
        ServiceListReport report(bench.view(), true);
        test::ModelInput input;
        // Service 100 again in transport stream 2 of the same original network: a duplicate.
        input.nits.push_back(model::nitTable(
            true, c.networkId, {},
            {{1, kOnid, concat({model::serviceList({{100, 1}, {101, 1}, {102, 1}}),
                                model::logicalChannels({{100, 1}, {101, 5}, {102, 5}})})},
             {2, kOnid, concat({model::serviceList({{100, 1}}), model::logicalChannels({{100, 1}})})}}));
        input.sdts.push_back(model::sdtTable(true, 1, kOnid,
                                             {{100, false, true, 4, false, named(1, "A")},
                                              {101, false, true, 4, false, named(1, "B")},
                                              {102, false, true, 4, false, named(1, "C")}}));
        input.sdts.push_back(model::sdtTable(false, 2, kOnid, {{100, false, true, 4, false, named(1, "A")}}));
        const auto networks = input.build();
        bench.update(report, networks.get());
        EXPECT_EQ(bench.rows(), c.rows);
        EXPECT_EQ(bench.priorities(), c.priorities);
    }
}

TEST_F(ServiceListBench, CommentFindingsInTheirOrderWithTheirErrorRows)
{
    test::ModelInput input;
    input.pat = model::patTable(1);
    const Bytes reserved = model::linkage(1, kOnid, 100, 0x20);
    input.nits.push_back(model::nitTable(
        true, 0x3001, {},
        {{1, kOnid, concat({model::serviceList({{100, 1}, {101, 1}, {102, 1}, {103, 1}, {104, 1}, {105, 1}}),
                            model::privateDataSpecifier(0x233A), model::logicalChannels({{100, 10}, {102, 0}, {103, 13}, {104, 14}, {105, 15}}),
                            model::serviceAttributes({{101, true, false}})})},
         {2, kOnid, concat({model::serviceList({{200, 1}}), model::logicalChannels({{200, 20}})})}}));
    input.sdts.push_back(model::sdtTable(
        true, 1, kOnid,
        {
            // A replacement for a service of the same network, a linkage type DVB reserves after it.
            {100, false, true, 4, false, concat({named(1, "News"), model::linkage(1, kOnid, 101, 0x05), reserved})},
            // Invisible, no channel, a short name between emphasis codes.
            {101, false, true, 4, false, named(1, "\x86Short\x87 name")},
            // Channel 0 assigned; a replacement the network does not carry.
            {102, false, true, 4, false, concat({named(1, "Zero"), model::linkage(1, kOnid, 12, 0x05)})},
            // free_CA_mode 1 without a scrambled PMT, and with one.
            {103, false, true, 4, true, named(1, "Clear")},
            {104, false, true, 4, true, named(1, "Locked")},
            // Replacement by the service itself: the target's name is looked up while the walk goes on.
            {105, false, true, 4, false, concat({named(1, "Self"), model::linkage(1, kOnid, 105, 0x05)})},
        }));
    input.pmts.push_back(model::pmtTable(104, true));
    // The same free_CA_mode 1 service on another transport stream is not tested.
    input.sdts.push_back(model::sdtTable(false, 2, kOnid, {{200, false, true, 4, true, named(1, "Other")}}));
    const auto networks = input.build();
    update(*networks);

    std::vector<std::string> seen;
    for (const Cells& row : actual.rows())
        seen.push_back(row[1] + "|" + row.back());
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "News|Service replacement Short name",
                        "Short name|Invisible,Unlabelled LCN,Short name avail",
                        "Zero|Service replacement nonexistent (12),Assigned LCN=0",
                        "Clear|CA service but not scrambled",
                        "Locked|",
                        "Self|Service replacement Self",
                    }));
    EXPECT_EQ(actual.priorities(), (std::vector<int>{1, 0, 1, 1, 0, 0}));
    EXPECT_EQ(other.rows(), (std::vector<Cells>{{"0x0002", "Other", "20", "200", "TV", "running", "1", "-", ""}}));
    EXPECT_EQ(other.priorities(), (std::vector<int>{0}));
}

TEST_F(ServiceListBench, ACommentLeavesOutAFindingThatDoesNotFitWhole)
{
    // A target name of 60 two-byte characters: the linkage finding alone is cut to 127 bytes on a
    // character boundary; after "Invisible" it no longer fits and is left out.
    std::string longName = "\x15";  // UTF-8
    for (int i = 0; i < 60; ++i)
        longName += "\xC3\x9C";
    test::ModelInput input;
    input.nits.push_back(model::nitTable(
        true, 0x3001, {},
        {{1, kOnid, concat({model::serviceList({{100, 1}, {101, 1}, {102, 1}}),
                            model::logicalChannels({{100, 1}, {101, 2, false}, {102, 3}})})}}));
    input.sdts.push_back(model::sdtTable(true, 1, kOnid,
                                         {{100, false, true, 4, false, concat({named(1, "A"), model::linkage(1, kOnid, 102, 5)})},
                                          {101, false, true, 4, false, concat({named(1, "B"), model::linkage(1, kOnid, 102, 0x20)})},
                                          {102, false, true, 4, false, named(1, longName)}}));
    const auto networks = input.build();
    update(*networks);
    const std::vector<Cells> rows = actual.rows();
    ASSERT_EQ(rows.size(), 3u);
    std::string cut = "Service replacement ";
    for (int i = 0; i < 53; ++i)
        cut += "\xC3\x9C";
    EXPECT_EQ(rows[0].back(), cut);
    EXPECT_EQ(rows[1].back(), "Invisible");
    // The reserved linkage type still makes the row red.
    EXPECT_EQ(actual.priorities(), (std::vector<int>{0, 1, 0}));
}

TEST_F(ServiceListBench, NoServicesGiveTheMessageRowsAndNothingIsWrittenWithoutTheModel)
{
    test::ListBench simulcast("SERVICESSIMULCAST");
    SimulcastListReport simulcastReport(simulcast.view());
    NetworkList empty;
    update(empty);
    simulcast.update(simulcastReport, &empty);
    const std::vector<Cells> noServices = {{"No Services found", "-", "-", "-", "-", "-", "-", "-", "-"}};
    EXPECT_EQ(actual.rows(), noServices);
    EXPECT_EQ(other.rows(), noServices);
    EXPECT_EQ(simulcast.rows(), (std::vector<Cells>{{"No Simulcasted Services Found", "-", "-"}}));

    // Without the network list or the PID usage map: no row, not even the message.
    ListReportInput withoutNetworks;
    PidUsageMap usage;
    withoutNetworks.pidUsage = &usage;
    EXPECT_EQ(actualReport.update(withoutNetworks), -1);
    ListReportInput withoutUsage;
    withoutUsage.networks = &empty;
    EXPECT_EQ(simulcastReport.update(withoutUsage), -1);
    EXPECT_EQ(actual.rows().size(), 1u);
    EXPECT_EQ(simulcast.rows().size(), 1u);
}

TEST(SimulcastList, ServicesThatAnnounceAnHdSimulcastOfEveryTransportStream)
{
    test::ProfileScope profile(ReceiverProfile::kProfileAll);
    test::ListBench bench("SERVICESSIMULCAST");
    SimulcastListReport report(bench.view());
    EXPECT_EQ(bench.list()->columns, (Cells{"LCN", "Simulcast Service", "Comments"}));
    test::ModelInput input;
    input.nits.push_back(model::nitTable(
        true, 0x3001, {},
        {{1, kOnid, concat({model::serviceList({{100, 1}, {101, 1}}), model::logicalChannels({{100, 1}, {101, 2}}),
                            model::privateDataSpecifier(0x233A), model::logicalChannels({{100, 801}}, 0x88)})},
         {2, kOnid, concat({model::serviceList({{200, 1}}), model::logicalChannels({{200, 3}}),
                            model::privateDataSpecifier(0x233A),
                            model::logicalChannels({{200, 803}}, 0x88)})}}));
    input.sdts.push_back(model::sdtTable(true, 1, kOnid, {{100, false, true, 4, false, named(1, "Un")}}));
    const auto networks = input.build();
    bench.update(report, networks.get());
    EXPECT_EQ(bench.rows(), (std::vector<Cells>{
                                {"LCN 801", "HD simulcast available Un (LCN 1) service 100\n", ""},
                                {"LCN 803", "HD simulcast available (empty name) (LCN 3) service 200\n", ""},
                            }));
    EXPECT_EQ(bench.priorities(), (std::vector<int>{0, 0}));
}

// A service whose first linkage leads to a service of its own transport stream, in a network of 50
// services: the look-up never moves the walk, so every service is listed once, in model order.
TEST(ServiceListWalk, LookingUpALinkageTargetNeverMovesTheWalk)
{
    test::ProfileScope profile(ReceiverProfile::kProfileAll);
    std::vector<ListedService> listed;
    std::vector<test::SdtService> services;
    for (uint16_t id = 1; id <= 50; ++id) {
        listed.push_back({id, 1});
        Bytes descriptors = named(1, "S" + std::to_string(id));
        if (id == 1)
            descriptors = concat({descriptors, model::linkage(1, kOnid, 40, 0x05)});
        services.push_back({id, false, true, 4, false, descriptors});
    }
    test::ModelInput input;
    input.nits.push_back(model::nitTable(true, 0x3001, {}, {{1, kOnid, model::serviceList(listed)}}));
    input.sdts.push_back(model::sdtTable(true, 1, kOnid, services));
    const auto networks = input.build();

    test::ListBench bench("SERVICESACTUALTS");
    ServiceListReport report(bench.view(), true);
    bench.update(report, networks.get());
    std::vector<std::string> ids;
    std::vector<std::string> expected;
    for (const Cells& row : bench.rows())
        ids.push_back(row[3]);
    for (int id = 1; id <= 50; ++id)
        expected.push_back(std::to_string(id));
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(bench.rows()[0].back(), "Service replacement S40,Unlabelled LCN");
}

}  // namespace
}  // namespace orv
