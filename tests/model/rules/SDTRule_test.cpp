/*
 * Runs the SDT rule on small hand-built tables and compares every row it writes, in order, with
 * the rows expected. A case first fills the store with whatever the rule is to compare against,
 * such as an earlier SDT, a PAT, PMTs or the actual NIT, and then has one new SDT checked. The
 * store, log and views are shared by all cases, so the store is emptied before each case and the
 * rows are taken after it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "model/rules/FindingRows.h"
#include "model/rules/NitFixtures.h"
#include "model/rules/RuleFixture.h"

namespace orv::test {
namespace sdt_rule {

using namespace nit_fixtures;

// The defaults match the prefix in kText: the actual SDT of stream 0x0001 in version 10. A case
// with another stream or version needs another prefix in its expected rows.
struct SdtSpec {
    bool actual = true;
    uint16_t transportStreamId = 0x0001;
    uint8_t version = 10;
    std::vector<SdtService> services{};
};

std::unique_ptr<SdtTable> sdtOf(const SdtSpec& spec)
{
    return makeSdt(spec.transportStreamId, spec.services, spec.actual, spec.version);
}

// What a case stores before its SDT is checked.
struct Stored {
    // Left empty, the SDT counts as the first of its stream and gives no VersionChange. If set,
    // services are matched by id: going from 1-5 to 1, 2, 3, 5, 6 reports 6 as started and 4 as
    // stopped.
    std::optional<SdtSpec> previous{};
    // The transport_stream_id and programs of the PAT. An actual SDT must carry the same stream id
    // and an SDT other a different one; either breach is an SDT.TransportID row.
    std::optional<std::pair<uint16_t, std::vector<PatEntry>>> pat{};
    // A service without a PMT here is not judged on free_CA_mode: in the case with PMTs 1 to 3,
    // service 4 gives no row.
    std::vector<std::pair<uint16_t, bool>> pmts{};  // program_number, scrambled
    std::optional<NitSpec> actualNit{};
};

// The rows are the complete expected output in the order written; an empty list means that the
// rule must stay silent.
struct SdtCase {
    const char* name;
    Stored stored;
    SdtSpec sdt;
    std::vector<FindingRow> rows;
};

// The service descriptor comes first and `more` follows it, so a private specifier in `more`
// affects what stands after it. A service list is out of place before specifier(0x233A) and
// accepted after it, while specifier(0) does not make the terrestrial descriptor acceptable. The
// default name and provider are the same for each service, so comparing two SDTs gives a
// NameChange only where a case sets its own.
SdtService service(uint16_t id, uint8_t type = 0x01, uint8_t status = 4, bool freeCa = false, Bytes more = {},
                   std::string_view name = "One", std::string_view provider = "BBC")
{
    return {id, false, true, status, freeCa, concat({serviceDescriptor(type, provider, name), more})};
}

// A time_shifted_service_descriptor, whose body is just the 16-bit id of the reference service.
Bytes timeShifted(uint16_t reference)
{
    Bytes body;
    put16(body, reference);
    return descriptor(0x4C, body);
}

const std::string kText = "SDT 0x0001 (ver10)";
const std::string kText11 = "SDT 0x0001 (ver11)";

using SDTRules = RuleFixture;

TEST_F(SDTRules, EveryFindingOfTheTable)
{
    // Set for all cases, since the result depends on it: the LCN descriptor behind specifier(0x28)
    // is ignored under this profile, so service 1 is reported as having no LCN.
    ProfileScope profile(ReceiverProfile::kProfileUk);
    // Program 0 is the PAT's network entry and never expected as a service. Against this list
    // service 1 is fine, and program 2 is reported as hidden because the SDT lacks it. Services
    // missing from the PAT are split by running_status: 4 and 2 give ServiceBlackScreen, 1 and 5
    // give RunningState.
    const std::vector<PatEntry> programs12 = {{0, 0x10}, {1, 0x100}, {2, 0x200}};
    const auto nitOf = [](std::vector<TransportStreamEntry> entries) {
        return NitSpec{true, 0x3001, 1, {}, std::move(entries)};
    };
    // Three cases need tracing. Each NIT service list is checked on its own: service 1 is missing
    // from the second list, 3 from the first, and 2 has type 0x19 in the first. For NVOD,
    // reference 10 is found, 99 is reported and 0 is passed over. In the new name, byte 0xC2 is an
    // accent placed before its letter, so "e" becomes the UTF-8 bytes C3 A9; the literal is split
    // because "e" would otherwise be read as part of the hex escape.
    const std::vector<SdtCase> cases = {
        {"first SDT of the stream", {}, {true, 0x0001, 10, {service(1)}}, {}},
        {"next SDT of the stream, nothing changed", {SdtSpec{true, 0x0001, 10, {service(1)}}},
         {true, 0x0001, 11, {service(1)}}, {{'D', "SDT.VersionChange", 3, "SDT 0x0001 update to version 11"}}},
        {"descriptors out of place until a private specifier",
         {},
         {true, 0x0001, 10,
          {service(1, 1, 4, false, concat({serviceList({}), specifier(0, 0x0F), specifier(0x233A), serviceList({})})),
           service(2, 1, 4, false, concat({specifier(0), terrestrial()}))}},
         {{'V', "SDT.DescriptorError", 0, kText + " service 1 Descriptor(0x41) inappropriate location"},
          {'V', "SDT.DescriptorError", 0, kText + " service 1 Descriptor(0x0F) inappropriate location"},
          {'V', "SDT.DescriptorError", 0, kText + " service 2 Descriptor(0x5A) inappropriate location"}}},
        {"no services, actual", {}, {true, 0x0001, 10, {}},
         {{'V', "SDT.InactiveMultiplex", 0, kText + " (actual) multiplex (0x0001) contains 0 services"}}},
        {"no services, other", {}, {false, 0x0002, 10, {}},
         {{'V', "SDT.InactiveMultiplex", 0, "SDT 0x0002 (ver10) (other) multiplex (0x0002) contains 0 services"}}},
        {"services against the PAT",
         {{}, std::pair{uint16_t{0x0001}, programs12}},
         {true, 0x0001, 10, {service(1), service(3, 0x19, 4), service(4, 0x01, 1), service(5, 0x19, 5), service(6, 1, 2)}},
         {{'V', "SDT.ServiceBlackScreen", 0, kText + " Service 3 (HD) running_status(4) but PSI components not running yet"},
          {'V', "SDT.RunningState", 3,
           kText + " Service 4 (SD) running_status(1) and PSI components not running (service stopped)"},
          {'V', "SDT.RunningState", 3,
           kText + " Service 5 (HD) running_status(5) and PSI components not running (service stopped)"},
          {'V', "SDT.ServiceBlackScreen", 0, kText + " Service 6 (SD) running_status(2) but PSI components not running yet"},
          {'V', "PAT.SIAbsentProgram", 3,
           "PAT has hidden running Program (2) in transition state not signalled as SI service"}}},
        {"an SDT other is not compared with the PAT's programs",
         {{}, std::pair{uint16_t{0x0001}, programs12}}, {false, 0x0002, 10, {service(3)}}, {}},
        {"free_CA_mode against the PMTs",
         {{}, {}, {{1, true}, {2, false}, {3, true}}},
         {true, 0x0001, 10, {service(1, 1, 4, false), service(2, 1, 4, true), service(3, 1, 4, true), service(4)}},
         {{'V', "SDT.freeCA", 0,
           kText + " service 1 free_CA(0) set incorrectly in SDT as PMT components have CA_descriptor (scrambled)"},
          {'V', "SDT.freeCA", 0,
           kText + " service 2 free_CA(1) set incorrectly in SDT as PMT components have no CA_descriptor"}}},
        {"SDT actual of another stream than the PAT's", {{}, std::pair{uint16_t{0x0002}, std::vector<PatEntry>{{1, 0x100}}}},
         {true, 0x0001, 10, {service(1)}},
         {{'V', "SDT.TransportID", 0, kText + " SDT actual transportID (0x0001) not matching PAT (0x0002)"}}},
        {"SDT other of the PAT's stream", {{}, std::pair{uint16_t{0x0001}, std::vector<PatEntry>{{1, 0x100}}}},
         {false, 0x0001, 10, {service(1)}},
         {{'V', "SDT.TransportID", 0, kText + " SDT other transportID (0x0001) should be different to PAT (0x0001)"}}},
        {"reserved running status", {}, {true, 0x0001, 10, {service(8, 1, 6), service(9, 1, 7)}},
         {{'V', "SDT.runningStatus", 0, kText + " service 8 running_status (6) DVB reserved value"},
          {'V', "SDT.runningStatus", 0, kText + " service 9 running_status (7) DVB reserved value"}}},
        {"NVOD references found in this SDT only",
         {},
         {true, 0x0001, 10,
          {service(10, 0x04), service(11, 0x05, 4, false, timeShifted(10)),
           service(12, 0x05, 4, false, concat({timeShifted(99), timeShifted(0)}))}},
         {{'V', "SDT.NVOD", 0, kText + " NVOD time shifted service (12) reference service (99) not found"}}},
        {"the actual NIT without the stream",
         {{}, {}, {}, nitOf({{0x0002, 0x233A, terrestrial()}})},
         {true, 0x0001, 10, {service(1)}},
         {{'V', "SDT.MultiplexNotInNetwork", 0, kText + " Transport Stream (0x0001) not listed NIT network-id (0x3001) ver(1)"}}},
        {"the NIT's service lists and LCNs",
         {{}, {}, {}, nitOf({{0x0001, 0x233A,
                              concat({serviceList({{1, 0x01}, {2, 0x19}}), serviceList({{2, 0x01}, {3, 0x01}}),
                                      specifier(0x233A), lcns({{1, 1}, {3, 3}})})}})},
         {true, 0x0001, 10, {service(1), service(2), service(3)}},
         {{'V', "NIT.ServiceList", 0, kText + " Service 1 not found NIT Service List Descriptor (0x41)"},
          {'V', "NIT.ServiceList", 3,
           kText + " Service 2 service_type (0x01) different to NIT Service List Descriptor (0x19)"},
          {'V', "NIT.ServiceList", 0, kText + " Service 3 not found NIT Service List Descriptor (0x41)"},
          {'V', "NIT.LCNAssignment", 0, kText + " Service 2 missing logical channel descriptor (LCN) assignment"}}},
        {"an entry without service list, and an LCN descriptor the UK receiver does not see",
         {{}, {}, {}, nitOf({{0x0001, 0x233A, concat({specifier(0x28), lcns({{1, 1}})})}})},
         {true, 0x0001, 10, {service(1)}},
         {{'V', "NIT.ServiceList", 0, kText + " Service 1 not found NIT Service List Descriptor (0x41)"},
          {'V', "NIT.LCNAssignment", 0, kText + " Service 1 missing logical channel descriptor (LCN) assignment"}}},
        {"names, services and content management against the previous SDT",
         {SdtSpec{true, 0x0001, 10,
                  {service(1, 1, 4, false, contentManagement(0x80)), service(2, 1, 4, false, contentManagement(0x81)),
                   service(3, 1, 4, false, {}, "Three", "Old"), service(4), service(5, 1, 4, false, contentManagement(0x80))}}},
         {true, 0x0001, 11,
          {service(1, 1, 4, false, contentManagement(0x01), "T\xC2" "ele"),
           service(2, 1, 4, false, contentManagement(0x08)), service(3, 1, 4, false, contentManagement(0x80), "Three", "New"),
           service(5), service(6)}},
         {{'D', "SDT.VersionChange", 3, "SDT 0x0001 update to version 11"},
          {'D', "SDT.NameChange", 3, kText11 + " changes service 1 name to T\xC3\xA9le"},
          {'D', "SDT.NameChange", 3, kText11 + " changes service 3 provider name to New"},
          {'D', "SDT.ServiceStarted", 3, kText11 + " Service 6 became active in SI"},
          {'D', "SDT.ServiceStopped", 3, kText11 + " removed Service 4 (inactive in SI)"},
          {'D', "SDT.ContentManagement", 3, kText11 + " service 1 ContentManagement state changed"},
          {'D', "SDT.ContentManagement", 3, kText11 + " service 3 adds Content Management Signalling"},
          {'D', "SDT.ContentManagement", 3, kText11 + " service 5 removes Content Management Signalling"}}},
    };
    FindingRecorder recorder(views);
    for (const SdtCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a PAT or NIT left by an earlier case would be compared with this SDT and
        // add rows of its own.
        store->clear();
        // The table built for the store is destroyed at the end of its statement, before the rule
        // runs, so these cases rely on the store not needing the caller's object afterwards.
        if (c.stored.previous)
            store->storeSdt(sdtOf(*c.stored.previous).get());
        if (c.stored.pat)
            store->storePat(makePat(c.stored.pat->first, c.stored.pat->second).get());
        // The CA descriptor sits on the program's single stream; an unscrambled program gets an
        // empty descriptor loop.
        for (const auto& [number, scrambled] : c.stored.pmts)
            store->storePmt(makeProgram(number, {{0x02, 0x101, scrambled ? caDescriptor(0x0100, 0x0050) : Bytes{}}}).get());
        if (c.stored.actualNit)
            store->storeNit(makeNit(*c.stored.actualNit).get());
        // Held in a variable because the rule is given a raw pointer and must find the table alive
        // while it runs. The test does not store it, so the store still holds the previous SDT for
        // the comparison.
        auto sdt = sdtOf(c.sdt);
        runRule(factory->newSDTRule(sdt.get()), log.get());
        // Comparing whole lists makes an extra, missing or reordered row fail the case.
        EXPECT_EQ(recorder.take(), c.rows);
    }
}

}  // namespace sdt_rule
}  // namespace orv::test
