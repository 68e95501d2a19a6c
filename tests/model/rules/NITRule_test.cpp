/*
 * Checks one NIT per case against the NIT rule and compares the rows it writes, on both lists,
 * with those the case expects. A case first fills an emptied store with earlier NITs, a PAT and
 * programs, because version changes, the PAT's transport stream and software update carousels are
 * judged against what is stored. The NIT under test is then built and handed to the rule without
 * the test storing it. The recorder collects rows in writing order and take() empties it, so the
 * steps of a case must stay in this order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/rules/FindingRows.h"
#include "model/rules/NitFixtures.h"
#include "model/rules/RuleFixture.h"

namespace orv::test {
namespace nit_rule {

using namespace nit_fixtures;

// What a case stores before its NIT is checked.
struct Stored {
    // A stored version 1 is what makes a version 2 of the same network report NIT.VersionChange;
    // with nothing stored, the first NIT of a network reports no change.
    std::vector<NitSpec> nits{};  // earlier NITs, stored in this order
    // Transport stream id, then the program list. Left unset, no PAT is stored; a PAT with id
    // 0x0009 and no programs still counts, and makes an actual NIT that lists just 0x0004 report
    // NIT.CurrentTransportMissing.
    std::optional<std::pair<uint16_t, std::vector<PatEntry>>> pat{};
    // Program number, then its streams. They are built with makeProgram's default PID 0x100, even
    // for program 2, whose PAT entry gives 0x200.
    std::vector<std::pair<uint16_t, std::vector<PmtStream>>> programs{};
};

struct NitCase {
    const char* name;
    Stored stored;
    // A trailing true in the braces is missingSection: makeNit then announces last section number
    // 1 but supplies one section, which is where "only 1 sections of 2" comes from.
    NitSpec nit;
    // Order, repeats and list letter all count. The severity is the one in the findings table,
    // such as 0 or 3, since take() puts it in place of the recorder's 0 or -1. An empty list means
    // that no table rule finding may appear.
    std::vector<FindingRow> rows;
};

// One satellite transport stream of the satellite network 0x0001, nothing to report on it.
TransportStreamEntry clean(uint16_t transportStreamId = 0x0004, Bytes more = {})
{
    // The satellite descriptor is there because a stream without a delivery system reports
    // NIT.DescriptorOmitted. Extra descriptors follow it in the same loop, such as a service list
    // or a linkage.
    return {transportStreamId, 0x0001, concat({satellite(), more})};
}

// Message prefix for network 0x0001, version 1. It is a std::string so that the cases can append
// literals with +.
const std::string kText = "NIT 0x0001 (ver1)";
// The prefix carries the version of the NIT under test, not of the stored one.
const std::string kText2 = "NIT 0x0001 (ver2)";

using NITRules = RuleFixture;

TEST_F(NITRules, EveryNetworkFindingOfTheTable)
{
    // One profile holds for the whole loop, unlike the service tests, which pick one per case.
    ProfileScope profile(ReceiverProfile::kProfileAll);
    // Shared by stored and checked NITs so that a version change alone reports no NIT.NameChange.
    // The rename case uses the bytes T C2 e l C2 e instead: in the DVB default character table C2
    // is an acute accent written before its letter, so each C2 e pair becomes C3 A9 in UTF-8.
    const Bytes name = networkNameDescriptor("Astra");
    // Several cases mix reported and silent entries. In the change notification case, message id 3
    // lacks its message and names the unlisted stream 0x0077, giving two rows; id 4 has its
    // message, and id 0 needs none and names the listed 0x0004. The three messages with id 5 give
    // one row. Likewise, two streams with original network 0x0000 give one row that counts 2
    // multiplexes.
    const std::vector<NitCase> cases = {
        {"first NIT of a network: nothing", {}, {true, 0x0001, 1, name, {clean()}}, {}},
        {"second delivery, same contents", {{{true, 0x0001, 1, name, {clean()}}}}, {true, 0x0001, 2, name, {clean()}},
         {{'D', "NIT.VersionChange", 3, "NIT 0x0001 update to version 2"}}},
        {"sub-table short of a section, first of its network", {}, {true, 0x0001, 1, name, {clean()}, true},
         {{'V', "NIT.SubTableError", 0, kText + " only 1 sections of 2 delivered before next sub-table sent"}}},
        {"sub-table short of a section, a new version", {{{true, 0x0001, 1, name, {clean()}}}},
         {true, 0x0001, 2, name, {clean()}, true},
         {{'D', "NIT.VersionChange", 3, "NIT 0x0001 update to version 2"},
          {'V', "NIT.SubTableError", 0, kText2 + " only 1 sections of 2 delivered before next version sent"}}},
        {"sub-table short of a section, same version and contents: no update",
         {{{true, 0x0001, 1, name, {clean()}}}},
         {true, 0x0001, 1, name, {clean()}, true},
         {{'V', "NIT.SubTableError", 0, kText + " only 1 sections of 2 delivered before next sub-table sent"}}},
        {"satellite delivery below 1000 and without symbol rate",
         {},
         {true, 0x0001, 1, name,
          {{0x0004, 0x0001, satellite(0x00000999)}, {0x0005, 0x0001, satellite(0x01174950, 0)}}},
         {{'V', "NIT.DeliverySystemInvalid", 0, kText + " has invalid Satellite Delivery System descriptor"},
          {'V', "NIT.DeliverySystemInvalid", 0, kText + " has invalid Satellite Delivery System descriptor"}}},
        {"no delivery system descriptor", {}, {true, 0x0001, 1, name, {{0x0004, 0x0001}}},
         {{'V', "NIT.DescriptorOmitted", 0, kText + " Transport 0x0004 omits delivery system descriptor"}}},
        {"cable on a satellite network id; satellite and cable together count as satellite",
         {},
         {true, 0x0001, 1, name, {{0x0004, 0x0001, cable()}, {0x0005, 0x0001, concat({cable(), satellite()})}}},
         {{'V', "NIT.NetworkId", 0,
           kText + " Transport 0x0004 has Cable Delivery System Descriptor on Satellite network id (0x0001)"}}},
        {"temporary test network id",
         {},
         {true, 0xFFFF, 1, name, {{0x0004, 0x0001, satellite()}}},
         {{'V', "NIT.NetworkId", 0,
           "NIT 0xFFFF (ver1) Transport 0x0004 has Satellite Delivery System Descriptor on Unknown network id (0xFFFF)"},
          {'V', "NIT.LCNAssignment", 0, "NIT 0xFFFF (ver1) Transport (0x0004) omits a standard LCN descriptor"},
          {'V', "NIT.NetworkId", 3, "NIT 0xFFFF (ver1) has temporary test network id (0xFFFF)"}}},
        {"reserved network id 0",
         {},
         {true, 0x0000, 1, name, {{0x0004, 0x0001, satellite()}}},
         {{'V', "NIT.NetworkId", 0,
           "NIT 0x0000 (ver1) Transport 0x0004 has Satellite Delivery System Descriptor on Unknown network id (0x0000)"},
          {'V', "NIT.LCNAssignment", 0, "NIT 0x0000 (ver1) Transport (0x0004) omits a standard LCN descriptor"},
          {'V', "NIT.NetworkId", 0, "NIT 0x0000 (ver1) has reserved network id (0x0000)"}}},
        {"empty transport stream loop", {}, {true, 0x0001, 1, name, {}},
         {{'V', "NIT.NoMultiplexes", 3, "NIT transport stream loop is empty"}}},
        {"one transport stream listed twice; same id under another network is another stream",
         {},
         {true, 0x0001, 1, name, {clean(), {0x0004, 0x0002, satellite()}, clean()}},
         {{'V', "NIT.TransportStreamClash", 0, kText + " has Transport (0x0004) assignment used multiple times"}}},
        {"reserved original_network_id, and 0 counted once",
         {},
         {true, 0x0001, 1, name,
          {{0x0004, 0x0003, satellite()}, {0x0005, 0x0000, satellite()}, {0x0006, 0x0000, satellite()}}},
         {{'V', "NIT.OrigNetworkId", 0, kText + " Original Network ID (0x0003) is DVB reserved"},
          {'V', "NIT.NetworkId", 0, kText + " has DVB reserved Original Network ID (0x0000) 2 multiplexes"}}},
        {"NIT actual without the PAT's transport stream", {{}, std::pair{uint16_t{0x0009}, std::vector<PatEntry>{}}},
         {true, 0x0001, 1, name, {clean()}},
         {{'V', "NIT.CurrentTransportMissing", 0, kText + " does not list PAT transport stream Id 0x0009 "}}},
        {"NIT other need not list the PAT's transport stream", {{}, std::pair{uint16_t{0x0009}, std::vector<PatEntry>{}}},
         {false, 0x0001, 1, name, {clean()}}, {}},
        {"linkage references, an entry's linkage reported at the first loop",
         {},
         {true, 0x0001, 1, concat({name, linkage(0x0099, 0x0001, 0, 0x04), linkage(0x0004, 0x0001, 0, 0x0A)}),
          {clean(0x0004, concat({serviceList({{7, 0x01}}), linkage(0x0004, 0x0001, 7, 0x02),
                                 linkage(0x0004, 0x0001, 8, 0x05), linkage(0x0004, 0x0000, 9, 0x80)}))}},
         {{'V', "NIT.LinkageRefError", 0, kText + " 1st Loop has TS Linkage to non-existent Transport stream (0x0001/0x0099)"},
          {'V', "NIT.LinkageRefError", 0,
           kText + " 1st Loop has Service replacement Linkage to non-existent (hidden) SI service (0x0001/0x0004/8)"},
          {'V', "NIT.LinkageRefError", 0,
           kText + " 1st Loop has User Defined Linkage to non-existent (hidden) SI service (0x0000/0x0004/9)"}}},
        {"software update linkage to a program of this stream without a carousel",
         {{}, std::pair{uint16_t{0x0004}, std::vector<PatEntry>{{1, 0x100}, {2, 0x200}}},
          {{1, {{0x02, 0x101}}}, {2, {ssuStream(0x201)}}}},
         {true, 0x0001, 1, concat({name, linkage(0x0004, 0x0001, 1, 0x09), linkage(0x0004, 0x0001, 2, 0x09)}),
          {clean(0x0004, serviceList({{1, 0x01}, {2, 0x0C}}))}},
         {{'V', "NIT.LinkageRefError", 0, kText + " 1st Loop has SSU Linkage to PMT component not present in program 1"}}},
        {"software update carousel without its linkage",
         {{}, std::pair{uint16_t{0x0004}, std::vector<PatEntry>{{0, 0x10}, {1, 0x100}, {2, 0x200}}},
          {{1, {{0x02, 0x101}, ssuStream(0x102), ssuStream(0x103)}}, {2, {ssuStream(0x201)}}}},
         {true, 0x0001, 1, concat({name, linkage(0x0004, 0x0001, 2, 0x09)}),
          {clean(0x0004, serviceList({{1, 0x01}, {2, 0x0C}}))}},
         {{'V', "NIT.LinkageRefError", 0, kText + " omits linkage to SSU download available on PMT program 1 PID (0x0102)"},
          {'V', "NIT.LinkageRefError", 0,
           kText + " omits linkage to SSU download available on PMT program 1 PID (0x0103)"}}},
        {"NIT other: no software update linkage needed",
         {{}, std::pair{uint16_t{0x0004}, std::vector<PatEntry>{{1, 0x100}}}, {{1, {ssuStream(0x102)}}}},
         {false, 0x0001, 1, name, {clean(0x0004, serviceList({{1, 0x01}}))}},
         {}},
        {"network change notification and messages",
         {},
         {true, 0x0001, 1,
          concat({name, networkChangeNotify({{3, true, 0x0001, 0x0077}, {4}, {0, true, 0x0001, 0x0004}}),
                  message(4, "Retune"), message(5, "A"), message(5, "B"), message(5, "C")}),
          {clean()}},
         {{'V', "NIT.DescriptorError", 0, kText + " 1st Loop change message ID (3) invariant TS (0x0001/0x0077) not found in NIT"},
          {'V', "NIT.DescriptorError", 0,
           kText + " 1st Loop has Network Change Notify descriptor with no associated message ID(3)"},
          {'V', "NIT.DescriptorError", 0,
           kText + " 1st Loop has change message ID (5) not associated with any Network Notify descriptor"}}},
        {"terrestrial operator on a satellite network id",
         {},
         {true, 0x0001, 1, name, {{0x0004, 0x233A, satellite()}}},
         {{'V', "NIT.NetworkId", 0,
           kText + " Transport 0x0004 originated by a Terrestrial operator on a Satellite network id (0x0001)"}}},
        {"terrestrial network id outside the country's range, once",
         {},
         {true, 0x3101, 1, name,
          {{0x0004, 0x233A, concat({terrestrial(), specifier(0x233A), lcns({})})},
           {0x0005, 0x233A, concat({terrestrial(), specifier(0x233A), lcns({})})}}},
         {{'V', "NIT.NetworkId", 0,
           "NIT 0x3101 (ver1) has illegal terrestrial network Id not matching Countries Of Colour (A)"}}},
        // Flagged, and not compared with the actual NIT as if it were its next version.
        {"NIT other of the actual network", {{{true, 0x0001, 1, name, {clean()}}}},
         {false, 0x0001, 1, name, {clean()}},
         {{'V', "NIT.NetworkId", 0, kText + " illegal as network id (0x0001) conflicts with another DVB network"}}},
        {"network name change, new name as UTF-8",
         {{{true, 0x0001, 1, name, {clean()}}}},
         {true, 0x0001, 2, descriptor(0x40, Bytes{'T', 0xC2, 'e', 'l', 0xC2, 'e'}), {clean()}},
         {{'D', "NIT.VersionChange", 3, "NIT 0x0001 update to version 2"},
          {'D', "NIT.NameChange", 3, kText2 + " changes network Name to T\xC3\xA9l\xC3\xA9"}}},
        {"content management added, removed, changed and kept at one state",
         {{{true, 0x0001, 1, name,
            {clean(0x0004, contentManagement(0x80)), clean(0x0005, contentManagement(0x80)),
             clean(0x0006, contentManagement(0x81))}}}},
         // 0x80 is state 7, 0x01 state 6; 0x81 and 0x08 are both state 8.
         {true, 0x0001, 2, concat({name, contentManagement(0x01)}),
          {clean(0x0004), clean(0x0005, contentManagement(0x01)), clean(0x0006, contentManagement(0x08))}},
         {{'D', "NIT.VersionChange", 3, "NIT 0x0001 update to version 2"},
          {'D', "NIT.ContentManagement", 3, kText2 + " 1st Loop adds Content Management Signalling"},
          {'D', "NIT.ContentManagement", 3, kText2 + " 2nd Loop removes Content Management Signalling"},
          {'D', "NIT.ContentManagement", 3, kText2 + " 2nd Loop ContentManagement state changed"}}},
        {"descriptors out of place",
         {},
         {true, 0x0001, 1,
          concat({name, serviceList({}), specifier(0), satellite(), specifier(0, 0x0F), specifier(0x233A), serviceList({})}),
          {clean(0x0004, networkNameDescriptor("X"))}},
         {{'V', "NIT.DescriptorError", 0, kText + " 1st Loop Descriptor(0x41) inappropriate location"},
          {'V', "NIT.DescriptorError", 0, kText + " 1st Loop Descriptor(0x43) inappropriate location"},
          {'V', "NIT.DescriptorError", 0, kText + " 1st Loop Descriptor(0x0F) inappropriate location"},
          {'V', "NIT.DescriptorError", 0, kText + " 2nd Loop Descriptor(0x40) inappropriate location"}}},
    };
    // Hooks the two list views, so it has to exist before the first rule runs. One recorder serves
    // the whole loop because take() leaves it empty.
    FindingRecorder recorder(views);
    for (const NitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a NIT left by one case could be compared with the next, as many use
        // network 0x0001, and add version or name change rows.
        store->clear();
        for (const NitSpec& spec : c.stored.nits)
            store->storeNit(makeNit(spec).get());
        if (c.stored.pat)
            store->storePat(makePat(c.stored.pat->first, c.stored.pat->second).get());
        // In the case of the carousel without its linkage, program 1 has streams 0x0102 and 0x0103
        // that nothing links to and gets a row for each; program 2's stream 0x0201 is covered by
        // the type 0x09 linkage to service 2 and gets none.
        for (const auto& [number, streams] : c.stored.programs)
            store->storePmt(makeProgram(number, streams).get());
        // Held in a local because the rule takes a raw pointer: the table must live until the rule
        // has run.
        auto nit = makeNit(c.nit);
        runRule(factory->newNITRule(nit.get()), log.get());
        // Compares whole vectors, so a missing, extra or reordered row fails. It must run on each
        // pass, or the rows would spill into the next case.
        EXPECT_EQ(recorder.take(), c.rows);
    }
}

}  // namespace nit_rule
}  // namespace orv::test
