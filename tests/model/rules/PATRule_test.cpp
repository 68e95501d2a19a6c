/*
 * Runs the PAT rule over a table of cases and compares what it reports, row for row, with the
 * findings each case lists. A case describes its tables as plain specs, and helpers turn them into
 * real PAT, SDT and NIT objects. Whatever came earlier on the stream goes into the store; then the
 * rule is created for the PAT under test and run. Store, factory, log and views come from the
 * shared fixture, so the loop empties the store before each case.
 */
#include <gtest/gtest.h>

#include <optional>

#include "model/rules/FindingRows.h"
#include "model/rules/NitFixtures.h"
#include "model/rules/RuleFixture.h"

namespace orv::test {
namespace pat_rule {

using namespace nit_fixtures;

struct PatSpec {
    uint16_t transportStreamId = 0x0001;
    uint8_t version = 19;
    std::vector<PatEntry> programs{};
};

// Packs the whole program list into one section on PID 0, whose header takes nothing but the
// version from the spec. The section set ends with this call, while the caller owns the returned
// table.
std::unique_ptr<PatTable> patOf(const PatSpec& spec)
{
    SectionHeader header;
    header.version = spec.version;
    TestSectionSet sections(0x00, {pat(spec.transportStreamId, spec.programs, header)});
    return std::make_unique<PatTable>(sections);
}

struct SdtSpec {
    // With false, services missing from the PAT must bring no finding: the SDT other lists service
    // 6, which has no program, and its case expects no rows.
    bool actual = true;
    uint16_t transportStreamId = 0x0001;
    std::vector<SdtService> services{};
};

struct PatCase {
    const char* name;
    // Empty makes the checked PAT the first one, with nothing to compare it to. It also decides
    // the SDT search: a missing service 6 is reported on a first PAT, but no longer once a
    // previous PAT is stored.
    std::optional<PatSpec> previous;
    // With an empty list, the note after "started running" or "stopped running" is empty too, so
    // those expected texts end in a space.
    std::vector<SdtSpec> sdts;         // stored before the PAT
    std::optional<NitSpec> actualNit;  // stored before the PAT
    PatSpec pat;
    std::vector<FindingRow> rows;
};

// The status picks the wording and the number in the row: service 5 with status 1 is "not running"
// with 3, while service 7 with status 2 is "running" with 0, just like status 4.
SdtService running(uint16_t id, uint8_t status = 4)
{
    return {id, false, true, status, false, {}};
}

const std::string kText = "PAT 0x0001 (ver19)";

using PATRules = RuleFixture;

TEST_F(PATRules, EveryFindingOfTheTable)
{
    ProfileScope profile(ReceiverProfile::kProfileAll);
    // Draws no finding by itself: it has the network entry, and its programs sit on separate,
    // unreserved PIDs. Rows in a case that checks this list therefore come from what was stored
    // before.
    const std::vector<PatEntry> usual = {{0, 0x10}, {1, 0x100}, {2, 0x200}};
    // Sharing counts distinct program numbers per PID: programs 1, 2 and 1 again on 0x0100 give "2
    // programs", and program 1 twice gives no sharing row. The network entry counts as well, so 0,
    // 1 and 2 on 0x0100 give 3. The reserved PID case tries the edges: 0x001F and 0x1FFF are
    // reported, 0x0020 and 0x1FFE are not.
    const std::vector<PatCase> cases = {
        {"first PAT of the input", {}, {}, {}, {0x0001, 18, usual}, {}},
        {"same programs, new version", PatSpec{0x0001, 18, usual}, {}, {}, {0x0001, 19, usual},
         {{'D', "PAT.VersionChange", 3, "PAT 0x0001 update to version 19 (contents unchanged)"}}},
        {"a program gone, no SDT: the note is empty", PatSpec{0x0001, 18, usual}, {}, {},
         {0x0001, 19, {{0, 0x10}, {1, 0x100}}},
         {{'D', "PAT.VersionChange", 3, "PAT 0x0001 update to version 19"},
          {'D', "PAT.ProgramRemoval", 3, kText + " Program 2 stopped running "}}},
        {"three programs on one PMT PID, the network entry included", {}, {}, {},
         {0x0001, 19, {{0, 0x100}, {1, 0x100}, {2, 0x100}}},
         {{'V', "PAT.SharedPMT", 3, kText + " has PMT PID 0x0100 shared with 3 programs"}}},
        {"one program twice on one PMT PID: the PID is not shared", {}, {}, {},
         {0x0001, 19, {{0, 0x10}, {1, 0x100}, {1, 0x100}}},
         {{'V', "PMT.ProgramNumbers", 0, kText + " has program 1 assignment multiple times"}}},
        {"one program twice on a PMT PID one more program maps: two programs share it", {}, {}, {},
         {0x0001, 19, {{0, 0x10}, {1, 0x100}, {2, 0x100}, {1, 0x100}}},
         {{'V', "PAT.SharedPMT", 3, kText + " has PMT PID 0x0100 shared with 2 programs"},
          {'V', "PMT.ProgramNumbers", 0, kText + " has program 1 assignment multiple times"}}},
        {"one program twice, no network entry", {}, {}, {}, {0x0001, 19, {{1, 0x100}, {1, 0x200}}},
         {{'V', "PMT.ProgramNumbers", 0, kText + " has program 1 assignment multiple times"},
          {'V', "PAT.NetworkPidOmitted", 3, kText + " omits (optional) network pid"}}},
        {"only the network entry", {}, {}, {}, {0x0001, 19, {{0, 0x10}}},
         {{'V', "PAT.Empty", 0, kText + " has no programs"}}},
        {"program 0 appears", PatSpec{0x0001, 18, {{1, 0x100}}}, {}, {}, {0x0001, 19, {{0, 0x10}, {1, 0x100}}},
         {{'D', "PAT.VersionChange", 3, "PAT 0x0001 update to version 19"},
          {'D', "PAT.ProgramAddition", 3, kText + " Program 0 started running "}}},
        {"program 0 goes", PatSpec{0x0001, 18, {{0, 0x10}, {1, 0x100}}}, {}, {}, {0x0001, 19, {{1, 0x100}}},
         {{'D', "PAT.VersionChange", 3, "PAT 0x0001 update to version 19"},
          {'V', "PAT.NetworkPidOmitted", 3, kText + " omits (optional) network pid"},
          {'D', "PAT.ProgramRemoval", 3, kText + " Program 0 stopped running "}}},
        {"PMT moved, programs added and removed, with the SDT of the stream",
         PatSpec{0x0001, 18, usual},
         {{true, 0x0001, {running(1), running(3)}}},
         {},
         {0x0001, 19, {{0, 0x10}, {1, 0x101}, {3, 0x300}, {4, 0x400}}},
         {{'D', "PAT.VersionChange", 3, "PAT 0x0001 update to version 19"},
          {'D', "PAT.PidChange", 3, kText + " Program 1 PMT pid changed to 0x0101 (active SI)"},
          {'D', "PAT.ProgramAddition", 3, kText + " Program 3 started running (active SI)"},
          {'D', "PAT.ProgramAddition", 3, kText + " Program 4 started running (not active SI)"},
          {'D', "PAT.ProgramRemoval", 3, kText + " Program 2 stopped running (not active SI)"},
          {'V', "PAT.SIAbsentProgram", 3,
           kText + " has hidden running Program (4) in transition state not signalled as SI service"}}},
        {"another transport stream", PatSpec{0x0001, 18, usual}, {}, {}, {0x0002, 19, usual},
         {{'D', "PAT.VersionChange", 3, "PAT 0x0002 update to version 19"},
          {'D', "PAT.TransportChange", 3, "PAT 0x0002 (ver19) changed Transport Stream ID to 0x0002 (network change)"}}},
        {"reserved PIDs; the NIT PID only for the network entry", {}, {}, {},
         {0x0001, 19, {{0, 0x10}, {1, 0x10}, {2, 0x1F}, {3, 0x1FFF}, {4, 0x20}, {5, 0x1FFE}}},
         {{'V', "PAT.SharedPMT", 3, kText + " has PMT PID 0x0010 shared with 2 programs"},
          {'V', "PAT.ReservedPid", 0, "PAT 0x0001 (ver19) PMT program 1 map PID (0x0010) DVB reserved"},
          {'V', "PAT.ReservedPid", 0, "PAT 0x0001 (ver19) PMT program 2 map PID (0x001F) DVB reserved"},
          {'V', "PAT.ReservedPid", 0, "PAT 0x0001 (ver19) PMT program 3 map PID (0x1FFF) DVB reserved"}}},
        {"first PAT after the actual SDT: its services without programs", {},
         {{true, 0x0001, {running(1), running(5, 1), running(2), running(6, 4), running(7, 2)}}},
         {},
         {0x0001, 19, usual},
         {{'V', "PSIAbsentProgram", 3, "Service 5 (not running) also absent from PSI"},
          {'V', "PSIAbsentProgram", 0, "Service 6 (running) absent from PSI"},
          {'V', "PSIAbsentProgram", 0, "Service 7 (running) absent from PSI"}}},
        {"a later PAT does not look for them again; the same version again is no update", PatSpec{0x0001, 19, usual},
         {{true, 0x0001, {running(1), running(2), running(6, 4)}}},
         {},
         {0x0001, 19, usual},
         {}},
        {"other programs under the same version", PatSpec{0x0001, 19, usual}, {}, {},
         {0x0001, 19, {{0, 0x10}, {1, 0x100}}},
         {{'V', "PAT.VersionChange", 0,
           "PAT 0x0001 changed its content without a new version_number (still version 19): a receiver keeps the "
           "content it had"},
          {'D', "PAT.ProgramRemoval", 3, kText + " Program 2 stopped running "}}},
        {"an SDT other is not the actual SDT", {}, {{false, 0x0001, {running(1), running(2), running(6)}}}, {},
         {0x0001, 19, usual}, {}},
        {"the actual NIT does not list the stream", {}, {},
         NitSpec{true, 0x3001, 1, {}, {{0x0002, 0x233A, terrestrial()}}},
         {0x0001, 19, usual},
         {{'V', "NIT.CurrentTransportMissing", 0, kText + " Transport (0x0001) not listed in NIT"}}},
        {"the actual NIT lists the stream", {}, {}, NitSpec{true, 0x3001, 1, {}, {{0x0001, 0x233A, terrestrial()}}},
         {0x0001, 19, usual}, {}},
    };
    FindingRecorder recorder(views);
    for (const PatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the PAT stored by one case would be the previous PAT of the next, and a
        // first PAT could not be tested.
        store->clear();
        // The table made here is destroyed at the end of the statement, so the store must not hold
        // on to the raw pointer.
        if (c.previous)
            store->storePat(patOf(*c.previous).get());
        for (const SdtSpec& spec : c.sdts)
            store->storeSdt(makeSdt(spec.transportStreamId, spec.services, spec.actual).get());
        if (c.actualNit)
            store->storeNit(makeNit(*c.actualNit).get());
        // Kept in a variable because the rule works on the raw pointer until runRule returns. The
        // test does not store this PAT, so the rule starts with the previous one in the store.
        auto pat = patOf(c.pat);
        runRule(factory->newPATRule(pat.get()), log.get());
        EXPECT_EQ(recorder.take(), c.rows);
    }
}

}  // namespace pat_rule
}  // namespace orv::test
