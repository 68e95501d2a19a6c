// SERVICESLINKAGE and EVENTLINKAGE over network lists built from NITs, SDTs, BATs and EITs: the
// sentences of NIT, service, BAT and event linkages, where their targets are looked up, and the
// empty-list rows.

#include "engine/reports/lists/LinkageListReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/lists/ModelListBench.h"

namespace orv {
namespace {

using test::Bytes;
using test::Cells;
using test::concat;

// One original_network_id serves every table and linkage here, so whether a target resolves
// depends on its transport stream and service ids alone.
constexpr uint16_t kLinkOnid = 0x20FA;

// The private part of an event linkage (0x0D): target_event_id, target_listed 0, event_simulcast.
Bytes eventLinkageData(uint16_t targetEventId, bool simulcast)
{
    Bytes data;
    test::put16(data, targetEventId);
    // target_listed is the top bit and stays 0, event_simulcast is the bit below it, hence 0x40.
    // The remaining bits of the byte are left 0.
    test::put8(data, simulcast ? 0x40 : 0x00);
    return data;
}

// Each event lasts one hour on the same day, so calls with different hours give events that do not
// overlap.
test::EitEvent linkedEvent(uint16_t id, int hour, Bytes descriptors)
{
    return {id, test::utcTime(2019, 1, 22, hour, 0, 0), test::bcdDuration(1, 0, 0), 4, false, std::move(descriptors)};
}

TEST(LinkageLists, NitServiceAndBatLinkagesAsSentences)
{
    // Declared before the bench and the report, so the profile is in force while they are built
    // and is destroyed after them.
    test::ProfileScope profile(ReceiverProfile::kProfileAll);
    test::ListBench bench("SERVICESLINKAGE");
    ServiceLinkageListReport report(bench.view());
    EXPECT_EQ(bench.list()->columns, (Cells{"Linkage", "Description", "Comments"}));
    test::ModelInput input;
    // Linkage arguments are transport stream, network, service and type. Service 100 is on stream
    // 1 with channel 100, so the first linkage resolves. The second asks for 4660 on stream 3,
    // while the NIT lists 4660 on stream 2: a matching service id on another stream must not
    // count.
    input.nits.push_back(model::nitTable(
        true, 0x3001,
        concat({model::linkage(1, kLinkOnid, 100, 0x02), model::linkage(3, kLinkOnid, 4660, 0x02)}),
        {{1, kLinkOnid, concat({model::serviceList({{100, 1}, {101, 1}}), model::logicalChannels({{100, 100}, {101, 5}})})},
         {2, kLinkOnid, model::serviceList({{4660, 1}, {200, 1}})}}));
    // Service 100 supplies the name Guide that the resolved sentences show. The leading 0x15 of
    // the other name is the DVB marker for UTF-8 text and must not appear in the row. Its second
    // linkage names stream 2, which the NIT has, but service 7 is not in that stream's list, so it
    // stays unresolved.
    input.sdts.push_back(model::sdtTable(
        true, 1, kLinkOnid,
        {{100, false, true, 4, false, test::serviceDescriptor(1, "P", "Guide")},
         {101, false, true, 4, false,
          concat({test::serviceDescriptor(1, "P", "\x15Sp\xC3\xB6rt"), model::linkage(1, kLinkOnid, 100, 0x05),
                  model::linkage(2, kLinkOnid, 7, 0x81)})}}));
    // A service linkage of another transport stream is not listed.
    input.sdts.push_back(model::sdtTable(
        false, 2, kLinkOnid,
        {{200, false, true, 4, false, concat({test::serviceDescriptor(1, "P", "Far"), model::linkage(1, kLinkOnid, 100, 5)})}}));
    // The bouquet lists transport stream 1 only: its linkage to 4660 is unresolved although the
    // network carries that service.
    input.bats.push_back(model::batTable(0x1001, concat({model::linkage(1, kLinkOnid, 100, 0x02), model::linkage(2, kLinkOnid, 4660, 0x02)}),
                                         {{1, kLinkOnid, concat({model::serviceList({{100, 1}}), model::logicalChannels({{100, 100}})})}}));
    const auto networks = input.build();
    EXPECT_EQ(bench.update(report, networks.get()), -1);
    // Rows come grouped as NIT, services, BAT, and within a group in descriptor order.
    EXPECT_EQ(bench.rows(), (std::vector<Cells>{
                                {"NIT.Linkage", "NIT has EPG service linkage to Guide (LCN100)", ""},
                                {"NIT.Linkage", "NIT has EPG service linkage to unresolved service (4660)", ""},
                                {"Service.Linkage", "Sp\xC3\xB6rt (LCN5) has Service replacement linkage to Guide (LCN100)", ""},
                                {"Service.Linkage", "Sp\xC3\xB6rt (LCN5) has User defined linkage to unresolved service (7)", ""},
                                {"BAT.Linkage", "BAT (0x1001) has EPG service linkage to Guide (LCN100)", ""},
                                {"BAT.Linkage", "BAT (0x1001) has EPG service linkage to unresolved service (4660)", ""},
                            }));
    // An unresolved target does not raise a row's priority: all six rows stay at 0.
    EXPECT_EQ(bench.priorities(), std::vector<int>(6, 0));
    // NIT and service sentences are UTF-8; the bouquet's an engine text.
    EXPECT_EQ(bench.list()->rows[2].calls, (Cells{"add", "addUtf8 64", "add"}));
    // Row 4 is the first BAT row.
    EXPECT_EQ(bench.list()->rows[4].calls, (Cells{"add", "add", "add"}));
}

TEST(LinkageLists, TheFirstLinkageOfEveryEventPresentFollowingFirst)
{
    test::ListBench bench("EVENTLINKAGE");
    EventLinkageListReport report(bench.view());
    test::ModelInput input;
    input.sdts.push_back(model::sdtTable(true, 1, kLinkOnid, {{100, false, true, 4, false, test::serviceDescriptor(1, "P", "Un")}}));
    // Service 200 has no service descriptor, so its event row must show the placeholder for an
    // empty name.
    input.sdts.push_back(model::sdtTable(false, 2, kLinkOnid, {{200}}));
    // The lambda captures the input by reference, so the EITs join the SDTs added above before the
    // model is built.
    const auto networks = [&] {
        // Schedule first in delivery: the list still takes present/following first.
        input.addEit(model::eitTable(0x50, kLinkOnid, 1, 100, {linkedEvent(3, 12, model::linkage(1, kLinkOnid, 302, 0x05))}, 2));
        // Event 1 carries two linkages and only the one to 300 may give a row; the one to 303 must
        // not show. Event 4 has none and gives no row.
        input.addEit(model::eitTable(
            0x4E, kLinkOnid, 1, 100,
            {linkedEvent(1, 10, concat({model::linkage(1, kLinkOnid, 300, 0x0D, eventLinkageData(1911, true)),
                                        model::linkage(1, kLinkOnid, 303, 0x05)})),
             linkedEvent(2, 11, model::linkage(1, kLinkOnid, 301, 0x0D, eventLinkageData(12, false))),
             linkedEvent(4, 13, {})}));
        // Another transport stream's events are listed too.
        input.addEit(model::eitTable(0x4F, kLinkOnid, 2, 200, {linkedEvent(9, 10, model::linkage(1, kLinkOnid, 100, 0x0D, eventLinkageData(1, true)))}, 5));
        return input.build();
    }();
    bench.update(report, networks.get());
    // Type 0x0D reads as simulcast or time offset by its event_simulcast bit. Event 3 has type
    // 0x05 and no private part, so its sentence ends in event 0.
    EXPECT_EQ(bench.rows(), (std::vector<Cells>{
                                {"Event", "Service 100 (Un) Event 1 (ver0) simulcasted on service 300 event 1911", ""},
                                {"Event", "Service 100 (Un) Event 2 (ver0) Time offset linkage to service 301 event 12", ""},
                                {"Event", "Service 100 (Un) Event 3 (ver2) Non Event Linkage to service 302 event 0", ""},
                                {"Event", "Service 200 ((empty name)) Event 9 (ver5) simulcasted on service 100 event 1", ""},
                            }));
}

TEST(LinkageLists, NoLinkagesGiveTheMessageRows)
{
    test::ListBench services("SERVICESLINKAGE");
    test::ListBench events("EVENTLINKAGE");
    ServiceLinkageListReport serviceReport(services.view());
    EventLinkageListReport eventReport(events.view());
    test::ModelInput input;
    // The network, service and event all exist but carry no linkage descriptor, so the message
    // rows come from missing linkages and not from an empty model.
    input.nits.push_back(model::nitTable(true, 0x3001, {}, {{1, kLinkOnid, model::serviceList({{100, 1}})}}));
    input.sdts.push_back(model::sdtTable(true, 1, kLinkOnid, {{100}}));
    input.addEit(model::eitTable(0x4E, kLinkOnid, 1, 100, {linkedEvent(1, 10, {})}));
    const auto networks = input.build();
    services.update(serviceReport, networks.get());
    events.update(eventReport, networks.get());
    EXPECT_EQ(services.rows(), (std::vector<Cells>{{"No Linkages found", "-", "-"}}));
    // The two lists spell their message differently, "found" and "Found", and the comparison is
    // exact.
    EXPECT_EQ(events.rows(), (std::vector<Cells>{{"No Linkages Found", "-", "-"}}));
}

}  // namespace
}  // namespace orv
