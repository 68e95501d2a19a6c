#include "engine/model/rules/EndOfScanServiceChecks.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/common/EngineSettings.h"
#include "engine/core/engine/ScanProgress.h"
#include "engine/core/sicache/EitLeftOut.h"
#include "engine/model/ScanCoverage.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/si/tables/PatTable.h"
#include "engine/model/networks/NetworkListBuilder.h"
#include "model/ModelFixtures.h"
#include "model/rules/RuleFixture.h"

namespace orv {
namespace {

// One service as the check sees it: the SDT's two EIT flags, and whether EIT present/following
// and schedule events came.
struct ServiceEit {
    uint16_t id;
    bool pfFlag, pf, schFlag, sch;
};

// The SDT of transport stream `stream` (original network 2) for these services, with their EITs
// added to `events`.
std::unique_ptr<SdtTable> sdtWithEvents(bool actual, uint16_t stream, const std::vector<ServiceEit>& services,
                                        EventTableStore& events)
{
    std::vector<test::SdtService> sdtServices;
    for (const ServiceEit& s : services) {
        sdtServices.push_back({s.id, s.schFlag, s.pfFlag});
        const test::EitEvent event{1, test::utcTime(2024, 1, 1, 10, 0, 0), test::bcdDuration(1, 0, 0)};
        for (auto [wanted, tableId] : {std::pair{s.pf, 0x4E}, std::pair{s.sch, 0x50}})
            if (wanted)
                events.addEit(model::eitTable(static_cast<uint8_t>(tableId), 2, stream, s.id, {event}).get());
    }
    return model::sdtTable(actual, stream, 2, sdtServices);
}

// A component of program 5: its packets seen scrambled or not, a CA descriptor covering it or not.
struct ScrambledCase {
    uint16_t pid;
    bool scrambledPackets;
    bool caDescriptor;
};

std::unique_ptr<ProgramEntry> programOf(std::initializer_list<ScrambledCase> components)
{
    auto program = std::make_unique<ProgramEntry>(5, 0x1FFF, 0);
    for (const ScrambledCase& c : components) {
        ComponentEntry::Flags flags;
        flags.elementaryStream = true;
        flags.scrambledPackets = c.scrambledPackets;
        flags.streamScrambled = c.caDescriptor;
        program->addComponent(std::make_unique<ComponentEntry>(c.pid, "", flags));
    }
    return program;
}

// An RCT record of program 9, version 3, whose table icons have these ids and decode errors.
std::unique_ptr<RctRecord> rctWithIcons(const std::vector<std::pair<uint8_t, bool>>& icons)
{
    std::vector<std::unique_ptr<ImageIcon>> made;
    for (const auto& [id, bad] : icons) {
        ImageIcon::Fields fields;
        fields.iconId = id;
        fields.decodeError = bad;
        made.push_back(std::make_unique<ImageIcon>(fields, nullptr));
    }
    RctRecord::Identity identity;
    identity.programNumber = 9;
    identity.version = 3;
    return std::make_unique<RctRecord>(identity, std::vector<std::unique_ptr<RctLinkRecord>>{}, std::move(made));
}

struct ServiceChecks : test::RuleFixture {
    ServiceChecks()
    {
        progress.reset(1);
        log = newViolationLog(&progress, &set);  // counts into this test's progress
        sink = std::make_unique<ViolationSink>(log.get(), &progress);
    }
    ScanProgress progress;
    std::unique_ptr<ViolationSink> sink;
    EngineSettings settings;
};

TEST_F(ServiceChecks, EitFlagsAgainstTheEitReceived)
{
    // The NIT lists transport stream 1; transport stream 7 is only in an SDT other and in a BAT,
    // so its service 1 is listed twice: under the undefined network and under the bouquet.
    EventTableStore events;
    auto listed = sdtWithEvents(true, 1,
                                {
                                    {1, true, false, false, false},  // EITpf=1 without events
                                    {2, false, true, false, false},  // EITpf=0 with events
                                    {3, true, true, true, false},    // EITsch=1 without schedule
                                    {4, true, true, false, true},    // EITsch=0 with schedule
                                    {5, false, false, true, true},   // all agree
                                },
                                events);
    auto other = sdtWithEvents(false, 7, {{1, true, false, false, false}}, events);
    auto nit = model::nitTable(true, 0x3001, {}, {{1, 2}});
    auto bat = model::batTable(0x20, {}, {{7, 2}});
    NetworkListBuilder builder(&events);
    builder.addSdt(listed.get());
    builder.addSdt(other.get());
    builder.addNit(nit.get());
    builder.addBat(bat.get());
    std::unique_ptr<NetworkList> list = builder.takeList();
    const NetworkList& networks = *list;

    const std::vector<std::string> pfRows = {
        "EITpf.Error|Service 1 EITpf information is absent when signalled as present (EITpf=1)",
        "EITpf.Error|Service 2 EITpf information incorrectly present when signalled as absent (EITpf=0)",
        "EITpf.Error|Service 1 EITpf information is absent when signalled as present (EITpf=1)",  // the bouquet's
        "EITpf.Error|Service 1 EITpf information is absent when signalled as present (EITpf=1)",  // undefined network
    };
    // EIT schedule scanning off: no EITsch finding.
    EndOfScanServiceChecks(&settings, sink.get()).checkServicesAtScanEnd(&networks, nullptr, nullptr);
    EXPECT_EQ(takeRows(), pfRows);

    settings.setScanEITSchedule(1);
    EndOfScanServiceChecks(&settings, sink.get()).checkServicesAtScanEnd(&networks, nullptr, nullptr);
    EXPECT_EQ(takeRows(), (std::vector<std::string>{
                              pfRows[0], pfRows[1],
                              "EITsch.Error|Service 3 EIT schedule information is absent when signalled as present "
                              "(EITsch=1)",
                              "EITsch.Error|Service 4 EIT schedule incorrectly signalled as absent when actually "
                              "present (EITsch=0)",
                              pfRows[2], pfRows[3]}));
    EXPECT_EQ(progress.state().violations, 10);  // 4 + 6 rows, each an error
}

// EIT that the SDT promises and that never came is absent only once the capture ran the EIT's
// repetition period after the SDT described the service: 2 s for present/following of the actual
// transport stream, 10 s for another one's and for the schedule. A capture that ended sooner says
// how long it ran, as information; one whose length is not known is taken as long enough.
TEST_F(ServiceChecks, EitIsAbsentOnlyOnceItWasDue)
{
    struct Case {
        const char* name;
        bool actual;
        std::optional<uint64_t> ranMs;
        const char* pfSeconds;   // the present/following row is information; null: an error
        const char* schSeconds;  // the same for the schedule
    };
    const Case cases[] = {
        {"actual, 0.04 s", true, 48, "0.04", "0.04"},
        {"actual, just under 2 s", true, 1999, "1.9", "1.9"},
        {"actual, 2 s", true, 2000, nullptr, "2"},
        {"actual, just under 10 s", true, 9999, nullptr, "9.9"},
        {"actual, 10 s", true, 10000, nullptr, nullptr},
        {"another transport stream, 2 s", false, 2000, "2", "2"},
        {"another transport stream, just under 10 s", false, 9999, "9.9", "9.9"},
        {"another transport stream, 10 s", false, 10000, nullptr, nullptr},
        {"a capture of unknown length", true, std::nullopt, nullptr, nullptr},
        {"another transport stream, unknown length", false, std::nullopt, nullptr, nullptr},
    };
    settings.setScanEITSchedule(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventTableStore events;
        // Service 1 promises both EITs and gets neither; service 2 promises none.
        auto sdt = sdtWithEvents(c.actual, 1, {{1, true, false, true, false}, {2, false, false, false, false}}, events);
        NetworkListBuilder builder(&events);
        builder.addSdt(sdt.get());
        std::unique_ptr<NetworkList> networks = builder.takeList();
        model::signalEveryService(*networks, {c.actual, c.ranMs});
        const int before = progress.state().violations;
        EndOfScanServiceChecks(&settings, sink.get()).checkServicesAtScanEnd(networks.get(), nullptr, nullptr);

        const auto row = [](const char* seconds, const std::string& flag, const std::string& what) {
            if (seconds == nullptr)
                return flag + ".Error|Service 1 " + what + " information is absent when signalled as present (" + flag +
                       "=1)";
            return flag + ".ShortCapture|Service 1 " + what + " information not seen for the " + seconds +
                   " s of the capture after the SDT signalled it (" + flag + "=1)";
        };
        EXPECT_EQ(takeRows(),
                  (std::vector<std::string>{row(c.pfSeconds, "EITpf", "EITpf"), row(c.schSeconds, "EITsch", "EIT schedule")}));
        EXPECT_EQ(progress.state().violations - before, (c.pfSeconds == nullptr) + (c.schSeconds == nullptr));
    }
}

// What the EIT stores of the input left out, as a fixed answer.
class FixedEitLeftOut final : public EitLeftOutSource {
public:
    EitLeftOut out;
    std::set<uint32_t> missing;  // (transport_stream_id << 16) | service_id

    EitLeftOut eitLeftOut() override { return out; }
    bool eitMayBeMissing(uint16_t transportStreamId, uint16_t serviceId) override
    {
        return missing.count(uint32_t(transportStreamId) << 16 | serviceId) != 0;
    }
};

// The EIT stores turned sections away at their bounds, or services' present/following was not asked
// for: a row says how much of each (information), and no EIT that may have come without reaching
// the tables is called absent; what did come is still held against the SDT's flags.
TEST_F(ServiceChecks, EitLeftOutByTheStoresIsCountedAndNeverCalledAbsent)
{
    settings.setScanEITSchedule(1);
    EventTableStore events;
    // Services 1 and 3 promise both EITs and get neither; service 2 denies EITpf and has it.
    auto sdt = sdtWithEvents(true, 1,
                             {{1, true, false, true, false}, {2, false, true, false, false}, {3, true, false, true, false}},
                             events);
    NetworkListBuilder builder(&events);
    builder.addSdt(sdt.get());
    std::unique_ptr<NetworkList> networks = builder.takeList();
    const std::string limits = ": the EIT stores of an input hold at most 8192 services and 65536 KiB";
    const std::vector<std::string> claims = {
        "EITpf.Error|Service 2 EITpf information incorrectly present when signalled as absent (EITpf=0)",
        "EITpf.Error|Service 3 EITpf information is absent when signalled as present (EITpf=1)",
        "EITsch.Error|Service 3 EIT schedule information is absent when signalled as present (EITsch=1)",
    };
    struct Case {
        const char* name;
        EitLeftOut out;
        std::vector<std::string> rows;
    };
    const std::string asked = ": an input asks for the EIT of at most 8192 services";
    const auto leftOut = [](uint64_t services, bool uncounted, uint64_t sections, uint64_t unasked,
                            bool unaskedUncounted) {
        EitLeftOut out;
        out.services = services;
        out.uncounted = uncounted;
        out.sections = sections;
        out.unasked = unasked;
        out.unaskedUncounted = unaskedUncounted;
        return out;
    };
    const Case cases[] = {
        {"nothing turned away (a stopped walk)", EitLeftOut{}, {}},
        {"services counted", leftOut(3, false, 7, 0, false),
         {"EIT.StoreLimit|EIT sections of 3 services not kept (7 sections)" + limits}},
        {"more services than the count tells apart", leftOut(196608, true, 900000, 0, false),
         {"EIT.StoreLimit|EIT sections of more than 196608 services not kept (900000 sections)" + limits}},
        {"present/following not asked for", leftOut(0, false, 0, 12, false),
         {"EIT.StoreLimit|EIT present/following of 12 services not asked for" + asked}},
        {"both, past the count", leftOut(2, false, 5, 196608, true),
         {"EIT.StoreLimit|EIT sections of 2 services not kept (5 sections)" + limits,
          "EIT.StoreLimit|EIT present/following of more than 196608 services not asked for" + asked}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedEitLeftOut source;
        source.out = c.out;
        source.missing = {1u << 16 | 1, 1u << 16 | 2};
        EndOfScanServiceChecks checks(&settings, sink.get());
        checks.setEitLeftOut(&source);
        const int before = progress.state().violations;
        checks.checkServicesAtScanEnd(networks.get(), nullptr, nullptr);
        std::vector<std::string> rows = c.rows;
        rows.insert(rows.end(), claims.begin(), claims.end());
        EXPECT_EQ(takeRows(), rows);
        EXPECT_EQ(progress.state().violations - before, 3);
    }
}

TEST_F(ServiceChecks, ScrambledComponentsWithoutEcmAndUndecodableIcons)
{
    ProgramList programs;
    programs.push_back(programOf({{0x101, true, false}, {0x102, true, true}, {0x103, false, false}, {0x104, true, false}}));
    ImageIconList icons;
    icons.push_back(rctWithIcons({{1, false}, {2, true}}));

    EndOfScanServiceChecks(&settings, sink.get()).checkServicesAtScanEnd(nullptr, &programs, &icons);
    EXPECT_EQ(takeRows(), (std::vector<std::string>{
                              "CAS.Error|Service 5 PID (0x0101) signalled scrambled but ECMs absent",
                              "CAS.Error|Service 5 PID (0x0104) signalled scrambled but ECMs absent",
                              "RCT.ImageIconError|RCT program 9 (ver3) has Image Icon Id (2) not decodable",
                          }));
    EXPECT_EQ(progress.state().violations, 3);

    EndOfScanServiceChecks(&settings, nullptr).checkServicesAtScanEnd(nullptr, &programs, &icons);
    EXPECT_TRUE(takeRows().empty());
}

std::unique_ptr<PatTable> patOf(std::vector<test::PatEntry> programs)
{
    test::TestSectionSet sections(0, {test::pat(0x0001, programs)});
    return std::make_unique<PatTable>(sections);
}

using EndOfScanRuleTest = test::RuleFixture;

// The rows of the end-of-input rule over the fixture's store, at the end of an input of 100
// packets and 1 s, stopped or read to its end, of which the scan read `programs`.
std::vector<std::string> rowsOfAnInput(test::RuleFixture& fixture, const ProgramsRead& programs, bool stopped)
{
    ScanCoverage coverage;
    coverage.inputEnded({.stopped = stopped, .packets = 100, .ms = 1000, .programs = programs});
    runRule(fixture.factory->newEndOfScanRule(&coverage), fixture.log.get());
    return fixture.takeRows();
}

TEST_F(EndOfScanRuleTest, ProgramsWhosePmtNeverCame)
{
    // No PAT: nothing.
    runRule(factory->newEndOfScanRule(), log.get());
    EXPECT_TRUE(takeRows().empty());

    auto pat = patOf({{0, 0x10}, {1, 0x100}, {2, 0x200}, {3, 0x300}});
    store->storePat(pat.get());
    ProgramsRead read;
    read.list(std::vector<ListedProgram>{{1, 0x100, 0}, {2, 0x200, 0}, {3, 0x300, 0}}, 0);
    for (uint16_t program : {1, 3}) {
        auto pmt = test::makePmt({}, {}, program);
        store->storePmt(pmt.get());
        read.pmtTaken(program, uint16_t(program << 8), 0);
    }
    ScanCoverage whole;
    whole.inputEnded({.packets = 100, .ms = 1000, .programs = read});
    runRule(factory->newEndOfScanRule(&whole), log.get());
    EXPECT_EQ(takeRows(), (std::vector<std::string>{"PAT.ProgramMissing|PAT 0x0001 (ver0) has PMT map (0x0200) for "
                                                    "program 2 but PMT was not sent"}));

    // A stopped scan that did not come to ask for a program's PMT does not call it not sent: it
    // counts it among the programs of which the part read held no PMT.
    ProgramsRead notAsked = read;
    notAsked.pmtNotAsked(2);
    ScanCoverage stopped;
    stopped.inputEnded({.stopped = true, .packets = 100, .ms = 1000, .programs = notAsked});
    runRule(factory->newEndOfScanRule(&stopped), log.get());
    EXPECT_EQ(takeRows(), (std::vector<std::string>{"PAT.ProgramsNotRead|PAT 0x0001 (ver0) lists 1 program no PMT of "
                                                    "which was read before the scan was stopped: program 2"}));
}

// A PMT that the PMT store's bound turned away was read: it is never called not sent, and one row
// says how many were read and not kept, whether the scan was stopped or not.
TEST_F(EndOfScanRuleTest, PmtsReadAndNotKeptAreCountedNeverCalledNotSent)
{
    auto pat = patOf({{0, 0x10}, {1, 0x100}, {2, 0x200}, {3, 0x300}, {4, 0x400}});
    store->storePat(pat.get());
    auto pmt = test::makePmt({}, {}, 1);
    store->storePmt(pmt.get());
    ProgramsRead programs;
    programs.list(std::vector<ListedProgram>{{1, 0x100, 0}, {2, 0x200, 0}, {3, 0x300, 0}, {4, 0x400, 0}}, 0);
    programs.pmtTaken(1, 0x100, 0);
    for (uint16_t program : {2, 3}) {
        programs.pmtSectionRead(uint16_t(program << 8), program);
        programs.pmtNotKept(program);
    }
    programs.setPmtStoreBytes(uint64_t{64} << 10);
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "read to its end");
        ScanCoverage coverage;
        coverage.inputEnded({.stopped = stopped, .packets = 100, .ms = 1000, .programs = programs});
        runRule(factory->newEndOfScanRule(&coverage), log.get());
        // Program 4, of which nothing was read, keeps the words of its rule, or is counted among
        // the programs of which the part read held no PMT.
        const std::string notKept = "PMT.StoreLimit|PAT 0x0001 (ver0) lists 2 programs whose PMT was read and not "
                                    "kept: the PMT store of an input holds at most 64 KiB";
        const std::vector<std::string> rows =
            stopped ? std::vector<std::string>{notKept, "PAT.ProgramsNotRead|PAT 0x0001 (ver0) lists 1 program no "
                                                        "PMT of which was read before the scan was stopped: program 4"}
                    : std::vector<std::string>{"PAT.ProgramMissing|PAT 0x0001 (ver0) has PMT map (0x0400) for program "
                                               "4 but PMT was not sent",
                                               notKept};
        EXPECT_EQ(takeRows(), rows);
    }
}

// A PMT of which sections came on its PID and never made a table was sent: its row says whether
// only sections whose CRC failed came (of the part read, in a stopped scan), or, read to its end,
// sound ones that never came whole; a section on another PID is no section of it.
TEST_F(EndOfScanRuleTest, PmtsSentAndNeverWholeAreNeverCalledNotSent)
{
    auto pat = patOf({{0, 0x10}, {1, 0x100}, {2, 0x200}, {3, 0x300}});
    store->storePat(pat.get());
    ProgramsRead programs;
    programs.list(std::vector<ListedProgram>{{1, 0x100, 0}, {2, 0x200, 0}, {3, 0x300, 0}}, 0);
    programs.pmtSectionDamaged(0x100, 1);
    programs.pmtSectionRead(0x200, 2);
    programs.pmtSectionDamaged(0x200, 2);
    programs.pmtSectionDamaged(0x301, 3);
    const std::string map = "PAT 0x0001 (ver0) has PMT map ";
    struct Case {
        bool stopped;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {false,
         {"PAT.ProgramMissing|" + map + "(0x0100) for program 1 but every section of its PMT sent failed its CRC",
          "PAT.ProgramMissing|" + map + "(0x0200) for program 2 but its PMT never came whole",
          "PAT.ProgramMissing|" + map + "(0x0300) for program 3 but PMT was not sent"}},
        // Program 2's sound section was read before the Stop: it is not judged. Of program 1 only
        // damaged sections came: no PMT of it was read, and it is not counted as not sent.
        {true,
         {"PAT.ProgramsNotTaken|PAT 0x0001 (ver0) lists 1 program whose PMT was read before the scan was stopped "
          "and not taken: program 2",
          "PAT.ProgramsNotRead|PAT 0x0001 (ver0) lists 2 programs no PMT of which was read before the scan was "
          "stopped: programs 1 and 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopped ? "stopped" : "read to its end");
        EXPECT_EQ(rowsOfAnInput(*this, programs, c.stopped), c.rows);
    }
}

// Each program is accounted for its PMT on the PID the PAT lists it on, once: program 2, which a
// later PAT version moved from 0x0200 to 0x0203, is not taken though its PMT from 0x0200 is in the
// tables (its row says where that one was taken), and program 3, listed on 0x0300 and again on
// 0x0301, has one account, on its first PID.
TEST_F(EndOfScanRuleTest, EachProgramIsAccountedOnceForItsPmtOnThePidListed)
{
    auto pat = patOf({{0, 0x10}, {1, 0x100}, {2, 0x203}, {3, 0x300}, {3, 0x301}});
    store->storePat(pat.get());
    ProgramsRead programs;
    programs.list(std::vector<ListedProgram>{{1, 0x100, 0}, {2, 0x200, 0}, {3, 0x300, 0}}, 0);
    for (uint16_t n : {1, 2}) {
        auto pmt = test::makePmt({}, {}, n);
        store->storePmt(pmt.get());
        programs.pmtSectionRead(uint16_t(n << 8), n);
        programs.pmtTaken(n, uint16_t(n << 8), 0);
    }
    programs.list(std::vector<ListedProgram>{{1, 0x100, 0}, {2, 0x203, 0}, {3, 0x300, 0}, {3, 0x301, 0}}, 100);
    const std::string map = "PAT.ProgramMissing|PAT 0x0001 (ver0) has PMT map ";
    struct Case {
        bool stopped;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {false,
         {map + "(0x0203) for program 2 but PMT was not sent (a PMT of it was taken on 0x0200 earlier)",
          map + "(0x0300) for program 3 but PMT was not sent"}},
        {true,
         {"PAT.ProgramsNotRead|PAT 0x0001 (ver0) lists 2 programs no PMT of which was read before the scan was "
          "stopped: programs 2 (a PMT of it was taken on 0x0200 earlier) and 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopped ? "stopped" : "read to its end");
        EXPECT_EQ(rowsOfAnInput(*this, programs, c.stopped), c.rows);
    }
}

// A stopped scan accounts for every program its PAT lists: its PMT taken (no row), read and turned
// away by the PMT store's bound, read before the Stop and not taken, or not read before the Stop;
// each of the last three counted in one row that names the first eight, however many it holds.
// The programs not read are an error only where the part read ran a PMT repetition period (0.5 s)
// after the PAT named them.
using EndOfScanRuleAccounts = ServiceChecks;

TEST_F(EndOfScanRuleAccounts, AStoppedScanCountsEveryListedProgramInOneOfItsAccounts)
{
    constexpr uint16_t kPrograms = 40;
    std::vector<test::PatEntry> entries{{0, 0x10}};
    ProgramsRead programs;
    std::vector<ListedProgram> listed;
    for (uint16_t n = 1; n <= kPrograms; ++n) {
        entries.push_back({n, uint16_t(0x100 + n)});
        listed.push_back({n, uint16_t(0x100 + n), 0});
    }
    auto pat = patOf(entries);
    store->storePat(pat.get());
    programs.list(listed, 0);
    // 1 to 3 taken; 4 and 5 turned away; 6 to 20 read and not taken; 21 to 40 not read.
    for (uint16_t n = 1; n <= 3; ++n) {
        auto pmt = test::makePmt({}, {}, n);
        store->storePmt(pmt.get());
        programs.pmtSectionRead(uint16_t(0x100 + n), n);
        programs.pmtTaken(n, uint16_t(0x100 + n), 0);
    }
    for (uint16_t n = 4; n <= 20; ++n)
        programs.pmtSectionRead(uint16_t(0x100 + n), n);
    programs.pmtNotKept(4);
    programs.pmtNotKept(5);
    programs.setPmtStoreBytes(uint64_t{64} << 10);
    // Stopped 1 s in; the PAT named programs 21 to 40 0.3 s before the Stop, or, in the second
    // case, 38 to 40 0.6 s before.
    struct Case {
        const char* name;
        uint16_t firstDue;  // 0: none due
        std::string notRead;
        int violations;
    };
    const std::string notReadText = "PAT.ProgramsNotRead|PAT 0x0001 (ver0) lists 20 programs no PMT of which was read "
                                    "before the scan was stopped: programs 21, 22, 23, 24, 25, 26, 27, 28 and 12 more";
    const Case cases[] = {
        {"none due", 0, notReadText, 0},
        {"three due", 38, notReadText + "; 3 of them not sent within 0.5 s of the PAT naming them", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        factory->setProgramDueSince([&c](uint16_t program) -> std::optional<uint64_t> {
            return c.firstDue != 0 && program >= c.firstDue ? 600 : 300;
        });
        ScanCoverage coverage;
        coverage.inputEnded({.stopped = true, .packets = 10000, .ms = 1000, .programs = programs});
        const int before = progress.state().violations;
        runRule(factory->newEndOfScanRule(&coverage), log.get());
        EXPECT_EQ(takeRows(),
                  (std::vector<std::string>{
                      "PMT.StoreLimit|PAT 0x0001 (ver0) lists 2 programs whose PMT was read and not kept: the PMT "
                      "store of an input holds at most 64 KiB",
                      "PAT.ProgramsNotTaken|PAT 0x0001 (ver0) lists 15 programs whose PMT was read before the scan "
                      "was stopped and not taken: programs 6, 7, 8, 9, 10, 11, 12, 13 and 7 more",
                      c.notRead}));
        EXPECT_EQ(progress.state().violations - before, c.violations);
    }
    // Few enough to name every one.
    ProgramsRead few;
    few.list(std::vector<ListedProgram>{{41, 0x141, 0}, {42, 0x142, 0}, {43, 0x143, 0}}, 0);
    few.pmtSectionRead(0x141, 41);
    auto threePrograms = patOf({{41, 0x141}, {42, 0x142}, {43, 0x143}});
    store->storePat(threePrograms.get());
    ScanCoverage coverage;
    coverage.inputEnded({.stopped = true, .packets = 10000, .ms = 1000, .programs = few});
    factory->setProgramDueSince({});
    runRule(factory->newEndOfScanRule(&coverage), log.get());
    EXPECT_EQ(takeRows(),
              (std::vector<std::string>{"PAT.ProgramsNotTaken|PAT 0x0001 (ver0) lists 1 program whose PMT was read "
                                        "before the scan was stopped and not taken: program 41",
                                        "PAT.ProgramsNotRead|PAT 0x0001 (ver0) lists 2 programs no PMT of which was "
                                        "read before the scan was stopped: programs 42 and 43"}));
}

// A PMT is missing only once the stream ran a PMT repetition period (0.5 s) after the PAT named its
// program; in a capture that ended sooner the row says how long it ran, as information. Where the
// stream gives no length, the PMT is taken as missing.
using EndOfScanRuleCounting = ServiceChecks;

TEST_F(EndOfScanRuleCounting, ProgramsWhosePmtWasNotDueYet)
{
    auto pat = patOf({{0, 0x10}, {1, 0x100}, {2, 0x200}, {3, 0x300}, {4, 0x400}});
    store->storePat(pat.get());
    const std::map<uint16_t, std::optional<uint64_t>> ran{{1, 499}, {2, 500}, {3, std::nullopt}, {4, 48}};
    factory->setProgramDueSince([&](uint16_t program) { return ran.at(program); });
    runRule(factory->newEndOfScanRule(), log.get());
    const std::string map = "PAT.ProgramShortCapture|PAT 0x0001 (ver0) has PMT map ";
    EXPECT_EQ(takeRows(),
              (std::vector<std::string>{
                  map + "(0x0100) for program 1 but PMT was not sent for the 0.49 s of the capture after the PAT named it",
                  "PAT.ProgramMissing|PAT 0x0001 (ver0) has PMT map (0x0200) for program 2 but PMT was not sent",
                  "PAT.ProgramMissing|PAT 0x0001 (ver0) has PMT map (0x0300) for program 3 but PMT was not sent",
                  map + "(0x0400) for program 4 but PMT was not sent for the 0.04 s of the capture after the PAT named it"}));
    // Information only: no violation is counted.
    EXPECT_EQ(progress.state().violations, 2);
}

}  // namespace
}  // namespace orv
