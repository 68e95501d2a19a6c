/*
 * Checks what the engine derives for a service from the signalling tables: its content management
 * state, its network kind and its merged list entry. The tests encode descriptors into NIT, BAT,
 * SDT and PMT tables, run a resolver or the list builder on them, and compare the result with a
 * table of cases. The tables are owned by the test body and handed over as plain pointers, so they
 * outlive the calls that read them. For the merged list each entry is turned into one line of
 * text, which lets a case state its whole expectation as strings.
 */
#include "engine/model/services/ServiceEntry.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/common/ReceiverProfile.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "model/ModelFixtures.h"
#include "model/rules/RuleFixture.h"

namespace orv {
namespace {

using namespace model;
using test::Bytes;
using test::concat;

// The engine reads every private_data_specifier; so do these tests.
class EveryPrivateDataSpecifier : public ::testing::Test {
    // gtest makes a new fixture object for each test, so the profile scope begins before the test
    // body and ends after it.
    test::ProfileScope profile_{ReceiverProfile::kProfileAll};
};

using ContentManagement = EveryPrivateDataSpecifier;

// The evaluator (first descriptor) and the combined state (last descriptor with a state) of the
// network descriptors of a NIT.
TEST_F(ContentManagement, FirstDescriptorDecidesTheEvaluatorTheLastWithAStateTheCombination)
{
    struct Case {
        const char* name;
        Bytes descriptors;
        uint32_t evaluated;
        uint32_t combined;
    };
    // The arguments of ftaContentManagement are the do_not_scramble flag and the remote access
    // value. With the flag false, 0 gives state 1, while 1 and 3 give state 3; with the flag true,
    // 0 gives state 2, while 1 and 2 give no state. For (true, 0) followed by (true, 1) the
    // evaluator reads 2 from the first descriptor, and the combination keeps 2 because the second
    // has no state to replace it.
    const std::vector<Case> cases = {
        {"none", {}, 0, 0},
        {"free access EPN", ftaContentManagement(false, 0), 1, 1},
        {"free access without encryption", ftaContentManagement(true, 0), 2, 2},
        {"managed copy", ftaContentManagement(false, 3), 3, 3},
        {"do_not_scramble with remote access has no state", ftaContentManagement(true, 2), 0, 0},
        {"1 then 3", concat({ftaContentManagement(false, 0), ftaContentManagement(false, 1)}), 1, 3},
        {"a stateless one keeps the state before it",
         concat({ftaContentManagement(true, 0), ftaContentManagement(true, 1)}), 2, 2},
        {"a descriptor without its flags byte has no state", test::descriptor(0x7E, {}), 0, 0},
    };
    // One evaluator serves all the cases, so a result must not linger: the stateless case right
    // after "managed copy" has to give 0 and not the 3 before it.
    ContentManagementEvaluator evaluator;
    for (const Case& c : cases) {
        auto nit = nitTable(true, 0x3001, c.descriptors, {});
        EXPECT_EQ(evaluator.evaluate(nit->getNetworkDescriptorsByTag(0x7E, -1)), c.evaluated) << c.name;
        EXPECT_EQ(combinedContentManagementState(nit->getNetworkDescriptorsByTag(0x7E, -1)), c.combined) << c.name;
    }
    EXPECT_EQ(evaluator.evaluate(nullptr), 0u);
}

// NIT first loop, then the transport stream's loop entry, then the service's own descriptors.
TEST_F(ContentManagement, ServiceStateFromNitEntryAndService)
{
    struct Case {
        const char* name;
        Bytes network;
        Bytes entry;
        Bytes service;
        uint32_t expected;
    };
    const std::vector<Case> cases = {
        {"nothing anywhere", {}, {}, {}, 0},
        {"the NIT's state", ftaContentManagement(false, 0), {}, {}, 1},
        {"the entry overrides the NIT", ftaContentManagement(false, 0), ftaContentManagement(true, 0), {}, 2},
        {"the service overrides both", ftaContentManagement(false, 0), ftaContentManagement(true, 0),
         ftaContentManagement(false, 1), 3},
        {"a stateless entry leaves the NIT's", ftaContentManagement(false, 0), ftaContentManagement(true, 2), {}, 1},
    };
    for (const Case& c : cases) {
        // The identifiers must agree for the three levels to meet: transport stream 1 and original
        // network 0x22 appear in both the NIT entry and the SDT. The table helper takes the
        // transport stream id first, whereas findTransportStream() takes the original network id
        // first.
        auto nit = nitTable(true, 0x3001, c.network, {{1, 0x22, c.entry}});
        auto sdt = sdtTable(true, 1, 0x22, {{100, false, true, 4, false, c.service}});
        ServiceEntry entry;
        // The key has to be built from the SDT's transport stream id and service_id, here 1 and
        // 100. The map points at the local entry, and resolve() writes the state there.
        ServiceEntryMap map{{serviceKey(1, 100), &entry}};
        ServiceContentManagementResolver resolver;
        // The tables are set before resolve(), which takes only the map and works from what the
        // setters were given.
        resolver.setNit(nit.get());
        resolver.setTransportStreamEntry(nit->findTransportStream(0x22, 1));
        resolver.setSdt(sdt.get());
        resolver.resolve(map);
        EXPECT_EQ(entry.getContentManagementState(), c.expected) << c.name;
    }
}

TEST_F(ContentManagement, NetworkKindAndLcnSpecifier)
{
    NetworkKindResolver kinds;
    auto allocated = nitTable(true, 0x3001, {}, {});
    auto national = nitTable(true, 0x0100, {}, {});
    auto temporary = nitTable(true, 0xA100, {}, {});
    auto knownNetwork = sdtTable(true, 1, 0x233A, {});
    auto unknownNetwork = sdtTable(true, 1, 0xFF10, {});
    // The network_id of the NIT decides when there is one: 0x3001 gives kind 1, 0x0100 kind 2 and
    // 0xA100 kind 3. The SDT's original network is the fallback for a null NIT, so 0xFF10 does not
    // disturb the kind 2 of the national NIT but gives 0 on its own.
    EXPECT_EQ(kinds.resolve(allocated.get(), nullptr), 1u);
    EXPECT_EQ(kinds.resolve(national.get(), unknownNetwork.get()), 2u);
    EXPECT_EQ(kinds.resolve(temporary.get(), nullptr), 3u);
    EXPECT_EQ(kinds.resolve(nullptr, knownNetwork.get()), 1u);
    EXPECT_EQ(kinds.lastResult(), 1u);
    EXPECT_EQ(kinds.resolve(nullptr, unknownNetwork.get()), 0u);
    EXPECT_EQ(kinds.resolve(nullptr, nullptr), 0u);

    // For 0x233A the required specifier is the network's own number, and 0 stands for no
    // requirement. The list building cases below show the same split: under 0x20FA a channel
    // counts without a specifier before it.
    LcnSpecifierPolicy policy;
    EXPECT_EQ(policy.specifierFor(0x233A), 0x233Au);
    EXPECT_EQ(policy.specifierFor(0x20FA), 0u);
}

// One line per service entry: the fields a list shows.
std::string describe(const ServiceEntry& e)
{
    std::ostringstream out;
    // Identifiers are printed in decimal, so 0x20FA reads as 8442 in the expected lines. The cast
    // keeps an 8-bit service type from being printed as a character.
    out << e.getServiceId() << " onid " << e.getOriginalNetworkId() << " ts " << e.getTransportStreamId() << " type "
        << int(e.getServiceType());
    if (e.hasLogicalChannel())
        out << " lcn " << e.getLogicalChannel();
    if (e.hasHdLogicalChannel())
        out << " hd " << e.getHdLogicalChannel();
    // Only departures from the ordinary state add a word: a visible, selectable, unscrambled
    // service shows nothing here but its kind.
    out << (e.isVisible() ? "" : " hidden") << (e.getNumericSelection() ? "" : " unselectable")
        << (e.isScrambled() ? " scrambled" : "") << " kind " << e.getNetworkKind();
    if (e.getServiceName() != nullptr)
        out << " \"" << e.getServiceName()->getText() << "\"";
    return out.str();
}

using ServiceListBuilding = EveryPrivateDataSpecifier;

// What the NIT entry, the BAT entry, the SDT and the PMTs say of one transport stream, merged.
TEST_F(ServiceListBuilding, MergesNitBatSdtAndPmts)
{
    const Bytes ukDtt = privateDataSpecifier(0x233A);
    struct Case {
        const char* name;
        uint16_t originalNetworkId;
        Bytes nitEntry;
        Bytes batEntry;
        std::vector<test::SdtService> sdt;  // empty: no SDT
        bool scrambledProgram = false;
        std::vector<std::string> expected;
    };
    // Lines with "onid 0 ts 0" belong to services that no SDT describes: the service list alone
    // does not fill in the identifiers. The NIT entry's channels shut out the BAT's as a whole, so
    // service 11 gets no channel although the BAT gives it 99. Kind 1 throughout follows from the
    // NIT's network_id 0x3001.
    const std::vector<Case> cases = {
        {"only in the NIT's service list", 0x20FA, serviceList({{10, 0x01}}), {}, {}, false,
         {"10 onid 0 ts 0 type 1 kind 1"}},
        {"in both: the SDT's type and identifiers", 0x20FA, serviceList({{10, 0x01}}), {},
         {{10, false, true, 4, false, test::serviceDescriptor(0x19, "P", "HD One")}}, false,
         {"10 onid 8442 ts 4 type 25 kind 1 \"HD One\""}},
        {"an SDT entry without service_descriptor keeps the list's type", 0x20FA, serviceList({{10, 0x02}}), {},
         {{10}}, false, {"10 onid 8442 ts 4 type 2 kind 1"}},
        {"channels from the NIT entry, not the BAT's", 0x20FA,
         concat({serviceList({{10, 1}, {11, 1}}), logicalChannels({{10, 7}})}), logicalChannels({{11, 99}}), {},
         false, {"10 onid 0 ts 0 type 1 lcn 7 kind 1", "11 onid 0 ts 0 type 1 kind 1"}},
        {"channels from the BAT entry when the NIT entry has none", 0x20FA, serviceList({{10, 1}}),
         logicalChannels({{10, 99, false}}), {}, false, {"10 onid 0 ts 0 type 1 lcn 99 hidden kind 1"}},
        {"a channel for a service nobody names is ignored", 0x20FA,
         concat({serviceList({{10, 1}}), logicalChannels({{12, 5}})}), {}, {}, false, {"10 onid 0 ts 0 type 1 kind 1"}},
        {"under 0x233A a channel outside its specifier is ignored", 0x233A,
         concat({serviceList({{10, 1}}), logicalChannels({{10, 3}})}), {}, {}, false, {"10 onid 0 ts 0 type 1 kind 1"}},
        {"under 0x233A a channel inside its specifier counts", 0x233A,
         concat({serviceList({{10, 1}}), ukDtt, logicalChannels({{10, 3}})}), {}, {}, false,
         {"10 onid 0 ts 0 type 1 lcn 3 kind 1"}},
        {"service_attribute hides a service its channel shows, HD simulcast", 0x233A,
         concat({serviceList({{10, 1}}), ukDtt, logicalChannels({{10, 3, true}}), serviceAttributes({{10, false, false}}),
                 logicalChannels({{10, 103}}, 0x88)}),
         {}, {}, false, {"10 onid 0 ts 0 type 1 lcn 3 hd 103 hidden unselectable kind 1"}},
        {"a scrambled program marks its service", 0x20FA, serviceList({{10, 1}, {11, 1}}), {}, {}, true,
         {"10 onid 0 ts 0 type 1 scrambled kind 1", "11 onid 0 ts 0 type 1 kind 1"}},
    };
    for (const Case& c : cases) {
        auto nit = nitTable(true, 0x3001, {}, {{4, c.originalNetworkId, c.nitEntry}});
        auto bat = batTable(0x20, {}, {{4, c.originalNetworkId, c.batEntry}});
        auto sdt = c.sdt.empty() ? nullptr : sdtTable(true, 4, 0x20FA, c.sdt);
        // The PMT is always that of program 10, so in the scrambled case service 11 has to stay
        // unmarked.
        auto pmt = pmtTable(10, c.scrambledProgram);
        std::vector<PmtTable*> pmts{pmt.get()};
        ServiceListBuilder builder;
        ServiceEntryList list = builder.build(nit.get(), nit->findTransportStream(c.originalNetworkId, 4),
                                              bat->findTransportStream(c.originalNetworkId, 4), sdt.get(), &pmts);
        std::vector<std::string> got;
        for (const auto& entry : list)
            got.push_back(describe(*entry));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// Without a loop entry the SDT names the transport stream, so its services still take the
// scrambling of their programs.
TEST_F(ServiceListBuilding, ScramblingOfATransportStreamOnlyItsSdtDescribes)
{
    auto sdt = sdtTable(true, 4, 0x20FA, {{10}, {11}});
    // Only program 11 has a PMT, so service 10 shows what a service without one reads: not
    // scrambled.
    auto scrambled = pmtTable(11, true);
    std::vector<PmtTable*> pmts{scrambled.get()};
    ServiceListBuilder builder;
    ServiceEntryList list = builder.build(nullptr, nullptr, nullptr, sdt.get(), &pmts);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list[0]->isScrambled());
    EXPECT_TRUE(list[1]->isScrambled());
    // With no table at all the builder returns an empty list.
    EXPECT_TRUE(builder.build(nullptr, nullptr, nullptr, nullptr, nullptr).empty());
}

TEST_F(ServiceListBuilding, KeepsSixtyThreeLinkagesAndTheNames)
{
    Bytes descriptors = test::serviceDescriptor(0x01, "Provider", "Name");
    // Each linkage carries its index i as transport stream id and 100 + i as service_id, so a kept
    // linkage tells which one it was. The last of the 63 has index 62 and reads 62 and 162, which
    // shows that the first ones are kept and the later seven dropped.
    for (uint16_t i = 0; i < 70; ++i)
        descriptors = concat({descriptors, linkage(i, 0x20FA, 100 + i, 0x01)});
    auto sdt = sdtTable(false, 4, 0x20FA, {{10, true, false, 1, true, descriptors}});
    ServiceListBuilder builder;
    ServiceEntryList list = builder.build(nullptr, nullptr, nullptr, sdt.get(), nullptr);
    ASSERT_EQ(list.size(), 1u);
    const ServiceEntry& entry = *list[0];
    ASSERT_EQ(entry.getLinkages().size(), 63u);
    EXPECT_EQ(entry.getLinkages()[62].getServiceId(), 162);
    EXPECT_EQ(entry.getLinkages()[62].getTransportStreamId(), 62);
    ASSERT_NE(entry.getServiceName(), nullptr);
    ASSERT_NE(entry.getProviderName(), nullptr);
    EXPECT_STREQ(entry.getServiceName()->getText(), "Name");
    EXPECT_STREQ(entry.getProviderName()->getText(), "Provider");
    // The SDT entry sets the schedule flag and clears the present/following flag, so a mix-up of
    // the two would show.
    EXPECT_EQ(entry.getEitScheduleFlag(), 1);
    EXPECT_EQ(entry.getEitPresentFollowingFlag(), 0);
    EXPECT_EQ(entry.getRunningStatus(), 1);
    EXPECT_EQ(entry.getFreeCaMode(), 1);
}

}  // namespace
}  // namespace orv
