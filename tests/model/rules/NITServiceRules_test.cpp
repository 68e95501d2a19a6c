/*
 * Drives the NIT rule through its service findings: transport streams, services and logical
 * channel numbers added, removed or moved, and service lists compared with a stored SDT. Small
 * builders make UK terrestrial NITs, so a case states little more than its streams, services and
 * numbers. For each case the loop sets the receiver profile, empties the store, stores earlier
 * NITs and SDTs, runs the rule on the new NIT and compares the recorded rows. Profile and stored
 * tables must be in place before the rule runs, since the expected rows depend on both.
 */
#include <gtest/gtest.h>

#include "model/rules/FindingRows.h"
#include "model/rules/NitFixtures.h"
#include "model/rules/RuleFixture.h"

namespace orv::test {
namespace nit_service_rules {

using namespace nit_fixtures;

struct ServiceCase {
    const char* name;
    // Chosen per case because the result can depend on it: with LCNs under specifier 0x28, the UK
    // profile reports an omitted standard LCN descriptor, while kProfileAll reports nothing for
    // the same NIT.
    uint32_t profile;
    std::vector<NitSpec> previous;  // stored before the NIT is checked
    // Transport stream id, then its services. makeSdt writes original network 0x233A, which is
    // also the default of uk(); the satellite case lists its stream under 0x0001 and still expects
    // the SDT to be compared.
    std::vector<std::pair<uint16_t, std::vector<SdtService>>> sdts;
    NitSpec nit;
    // Repeats count: the terrestrial SDT case expects its four rows twice, the satellite one its
    // single row once.
    std::vector<FindingRow> rows;
};

// A transport stream of the UK terrestrial network 0x3001: its service list, then the private
// descriptors under the UK DTT specifier.
TransportStreamEntry uk(uint16_t transportStreamId, const Bytes& services, const Bytes& privateDescriptors,
                        uint16_t originalNetworkId = 0x233A)
{
    // The specifier has to come before the private descriptors, as it sets whose meaning they
    // have. Empty services bytes leave out the 0x41 descriptor altogether, as in the case without
    // a service list, whereas serviceList({}) writes one with no entries.
    return {transportStreamId, originalNetworkId,
            concat({terrestrial(), services, specifier(0x233A), privateDescriptors})};
}

SdtService service(uint16_t id, uint8_t type)
{
    // The type goes into the service descriptor; a service list that gives service 2 type 0x19
    // against 0x01 here is reported as different.
    return {id, false, true, 4, false, serviceDescriptor(type, "BBC", "BBC ONE")};
}

NitSpec ukNit(uint8_t version, std::vector<TransportStreamEntry> entries)
{
    // The network name stays the same between versions, so the version 2 cases expect no
    // NIT.NameChange row.
    return {true, 0x3001, version, networkNameDescriptor("UK"), std::move(entries)};
}

const std::string kText = "NIT 0x3001 (ver1)";
const std::string kText2 = "NIT 0x3001 (ver2)";

using NITServiceRules = RuleFixture;

TEST_F(NITServiceRules, EveryServiceFindingOfTheTable)
{
    constexpr uint32_t kUk = ReceiverProfile::kProfileUk;
    // Two streams may both carry this list without a row. Service 1 with LCN 10 in both is
    // accepted too, but LCN 10 for service 1 in one and service 2 in the other is a clash.
    const Bytes list12 = serviceList({{1, 0x01}, {2, 0x01}});
    // In the case of numbers added and moved, LCN 11 goes from service 6 to 16 in stream 0x0001,
    // LCN 10 keeps service 5 but changes stream, LCN 12 changes both, and LCN 20 is new, so four
    // NIT.ServiceMoved rows follow. LCN 13 is unchanged and LCN 14 is dropped, and neither gets a
    // row. Keep numbers at 1023 or below: lcns() keeps 10 bits, so 1025 would be written as 1.
    const std::vector<ServiceCase> cases = {
        {"a transport stream removed and one added, with their services",
         kUk,
         {ukNit(1, {uk(0x0004, list12, lcns({{1, 1}, {2, 2}})), uk(0x0005, serviceList({{3, 1}}), lcns({{3, 3}}))})},
         {},
         ukNit(2, {uk(0x0004, list12, lcns({{1, 1}, {2, 2}})), uk(0x0006, serviceList({{4, 1}}), lcns({{4, 4}}))}),
         {{'D', "NIT.VersionChange", 3, "NIT 0x3001 update to version 2"},
          {'D', "NIT.MultiplexRemoval", 3, kText2 + " removes Transport ID 0x0005 from NIT (1 services removed)"},
          {'D', "NIT.ServiceRemoval", 3, kText2 + " removes Service 3 assigned LCN 3"},
          {'D', "NIT.MultiplexAddition", 3, kText2 + " adds Transport ID 0x0006 to NIT (1 new services)"},
          {'D', "NIT.ServiceAddition", 3, kText2 + " adds Service 4 assigned LCN 4"},
          {'D', "NIT.ServiceMoved", 3, kText2 + " LCN 4 addition assigned ServiceId 4"}}},
        {"a new original_network_id: one removal and one addition",
         kUk,
         {ukNit(1, {uk(0x0004, list12, lcns({{1, 1}}))})},
         {},
         ukNit(2, {uk(0x0004, list12, lcns({{1, 1}}), 0x3000)}),
         {{'D', "NIT.VersionChange", 3, "NIT 0x3001 update to version 2"},
          {'D', "NIT.MultiplexRemoval", 3, kText2 + " removes Transport ID 0x0004 from NIT (1 services removed)"},
          {'D', "NIT.ServiceRemoval", 3, kText2 + " removes Service 1 assigned LCN 1"},
          {'D', "NIT.MultiplexAddition", 3, kText2 + " adds Transport ID 0x0004 to NIT (1 new services)"},
          {'D', "NIT.ServiceAddition", 3, kText2 + " adds Service 1 assigned LCN 1"}}},
        {"LCN 0 for two services", kUk, {}, {}, ukNit(1, {uk(0x0004, list12, lcns({{1, 0}, {2, 0}}))}),
         {{'V', "NIT.LCNAssignment", 0,
           kText + " Transport (0x0004) LCN Descriptor (0x83) assigns service (1) an undefined LCN (0)"},
          {'V', "NIT.LCNAssignment", 0,
           kText + " Transport (0x0004) LCN Descriptor (0x83) assigns service (2) an undefined LCN (0)"},
          {'V', "NIT.LCNAssignment", 0,
           kText + " Transport (0x0004) LCN Descriptor (0x83) assigns LCN (0) to multiple services (2) and (1)"}}},
        {"one service with one number in two transport streams", kUk, {}, {},
         ukNit(1, {uk(0x0004, list12, lcns({{1, 10}})), uk(0x0005, list12, lcns({{1, 10}}))}), {}},
        {"one number for two services in two transport streams", kUk, {}, {},
         ukNit(1, {uk(0x0004, list12, lcns({{1, 10}})), uk(0x0005, list12, lcns({{2, 10}}))}),
         {{'V', "NIT.LCNAssignment", 0,
           kText + " Transport (0x0005) LCN Descriptor (0x83) assigns LCN (10) to multiple services (2) and (1)"}}},
        {"LCNs without a service list", kUk, {}, {}, ukNit(1, {uk(0x0004, {}, lcns({{1, 1}, {2, 2}}))}),
         {{'V', "NIT.LCNAssignment", 3, kText + " has unecessary LCN assignment for service 1 not in service list"},
          {'V', "NIT.LCNAssignment", 3, kText + " has unecessary LCN assignment for service 2 not in service list"}}},
        {"service attributes for some services only", kUk, {}, {},
         ukNit(1, {uk(0x0004, list12, concat({lcns({{1, 1}, {2, 2}}), serviceAttributes({1})})),
                   uk(0x0005, list12, lcns({{1, 1}, {2, 2}}))}),
         {{'V', "NIT.ServiceAttributes", 3, kText + " assigns service 2 LCN(2) missing service attribute flags"}}},
        {"numbers added and moved",
         kUk,
         {ukNit(1, {uk(0x0001, serviceList({}), lcns({{5, 10}, {6, 11}, {7, 12}, {8, 13}})),
                    uk(0x0002, serviceList({}), lcns({{9, 14}}))})},
         {},
         ukNit(2, {uk(0x0001, serviceList({{16, 1}, {8, 1}}), lcns({{16, 11}, {8, 13}})),
                   uk(0x0002, serviceList({{5, 1}, {17, 1}, {20, 1}}), lcns({{5, 10}, {17, 12}, {20, 20}}))}),
         {{'D', "NIT.VersionChange", 3, "NIT 0x3001 update to version 2"},
          {'D', "NIT.ServiceMoved", 3, kText2 + " LCN 11 moved to ServiceId 16"},
          {'D', "NIT.ServiceMoved", 3, kText2 + " LCN 10 moved to Transport ID 0x0002 keeping same serviceId 5"},
          {'D', "NIT.ServiceMoved", 3, kText2 + " LCN 12 moved to Transport ID 0x0002 and changed ServiceId 17"},
          {'D', "NIT.ServiceMoved", 3, kText2 + " LCN 20 addition assigned ServiceId 20"}}},
        {"SDT services against the service list and the LCNs of a terrestrial network",
         kUk,
         {},
         {{0x0004, {service(1, 0x01), service(2, 0x01), service(3, 0x01)}}},
         ukNit(1, {uk(0x0004, serviceList({{1, 0x01}, {2, 0x19}}), lcns({{1, 1}}))}),
         {{'V', "NIT.DescriptorError", 0,
           kText + " Transport (0x0004) descriptor (0x41) Service 2 service_type (0x19) different to SDT (0x01)"},
          {'V', "NIT.LCNAssignment", 0, kText + " transport (0x0004) omits standard LCN assignment for SDT service 2"},
          {'V', "NIT.MissingService", 3, kText + " Transport (0x0004) Service List Descriptor (0x41) omits SDT Service 3"},
          {'V', "NIT.LCNAssignment", 0, kText + " transport (0x0004) omits standard LCN assignment for SDT service 3"},
          {'V', "NIT.DescriptorError", 0,
           kText + " Transport (0x0004) descriptor (0x41) Service 2 service_type (0x19) different to SDT (0x01)"},
          {'V', "NIT.LCNAssignment", 0, kText + " transport (0x0004) omits standard LCN assignment for SDT service 2"},
          {'V', "NIT.MissingService", 3, kText + " Transport (0x0004) Service List Descriptor (0x41) omits SDT Service 3"},
          {'V', "NIT.LCNAssignment", 0,
           kText + " transport (0x0004) omits standard LCN assignment for SDT service 3"}}},
        {"a satellite network: no LCN descriptor needed, no standard LCN step",
         kUk,
         {},
         {{0x0004, {service(1, 0x01), service(3, 0x01)}}},
         {true, 0x0001, 1, networkNameDescriptor("Sat"), {{0x0004, 0x0001, concat({satellite(), serviceList({{1, 1}})})}}},
         {{'V', "NIT.MissingService", 3,
           "NIT 0x0001 (ver1) Transport (0x0004) Service List Descriptor (0x41) omits SDT Service 3"}}},
        {"an LCN descriptor under another platform's specifier, UK receiver", kUk, {}, {},
         ukNit(1, {{0x0004, 0x233A, concat({terrestrial(), list12, specifier(0x28), lcns({{1, 1}})})}}),
         {{'V', "NIT.LCNAssignment", 0, kText + " Transport (0x0004) omits a standard LCN descriptor"}}},
        {"the same, a receiver that knows every specifier", ReceiverProfile::kProfileAll, {}, {},
         ukNit(1, {{0x0004, 0x233A, concat({terrestrial(), list12, specifier(0x28), lcns({{1, 1}})})}}), {}},
    };
    FindingRecorder recorder(views);
    for (const ServiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop and ahead of the rule, so that each case runs under its own
        // profile.
        ProfileScope profile(c.profile);
        // The cases reuse network 0x3001, so a NIT left from the last case could yield removals
        // and moves that the next one does not expect.
        store->clear();
        for (const NitSpec& spec : c.previous)
            store->storeNit(makeNit(spec).get());
        for (const auto& [transportStreamId, services] : c.sdts)
            store->storeSdt(makeSdt(transportStreamId, services).get());
        auto nit = makeNit(c.nit);
        runRule(factory->newNITRule(nit.get()), log.get());
        // Rows come back in writing order, so a removed stream and its services stand before the
        // added ones. The call also empties the recorder for the next case.
        EXPECT_EQ(recorder.take(), c.rows);
    }
}

}  // namespace nit_service_rules
}  // namespace orv::test
