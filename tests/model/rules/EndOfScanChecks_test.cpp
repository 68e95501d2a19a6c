#include "engine/model/rules/EndOfScanServiceChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/common/EngineSettings.h"
#include "engine/core/engine/ScanProgress.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/si/tables/PatTable.h"
#include "model/rules/RuleFixture.h"

namespace orv {
namespace {

struct FakeService : ServiceRecord {
    FakeService(uint16_t id, bool pfFlag, bool pf, bool schFlag, bool sch)
        : id(id), pfFlag(pfFlag), pf(pf), schFlag(schFlag), sch(sch) {}
    uint16_t getServiceId() const override { return id; }
    bool hasEitPresentFollowing() const override { return pf; }
    bool hasEitSchedule() const override { return sch; }
    bool getEitPresentFollowingFlag() const override { return pfFlag; }
    bool getEitScheduleFlag() const override { return schFlag; }
    uint16_t id;
    bool pfFlag, pf, schFlag, sch;
};

struct FakeStream : TransportStreamRecord {
    uint16_t getTransportStreamId() const override { return 1; }
    uint16_t getOriginalNetworkId() const override { return 2; }
    size_t getServiceCount() const override { return services.size(); }
    const ServiceRecord* getService(size_t i) const override { return i < services.size() ? &services[i] : nullptr; }
    std::vector<FakeService> services;
};

struct FakeNetwork : NetworkEntry {
    explicit FakeNetwork(bool network) : network(network) {}
    bool isNetwork() const override { return network; }
    uint16_t getNetworkId() const override { return 0x3001; }
    size_t getTransportStreamCount() const override { return 1; }
    const TransportStreamRecord* getTransportStream(size_t i) const override { return i == 0 ? &stream : nullptr; }
    bool network;
    FakeStream stream;
};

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

struct FakeIcon : ImageIconRecord {
    FakeIcon(uint8_t id, bool bad) : id(id), bad(bad) {}
    uint8_t getIconId() const override { return id; }
    bool hasDecodeError() const override { return bad; }
    uint8_t id;
    bool bad;
};

struct FakeRct : RctRecord {
    uint16_t getProgramNumber() const override { return 9; }
    uint8_t getVersion() const override { return 3; }
    size_t getIconCount() const override { return icons.size(); }
    const ImageIconRecord* getIcon(size_t i) const override { return i < icons.size() ? &icons[i] : nullptr; }
    std::vector<FakeIcon> icons;
};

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
    auto network = std::make_unique<FakeNetwork>(true);
    network->stream.services = {
        {1, true, false, false, false},  // EITpf=1 without events
        {2, false, true, false, false},  // EITpf=0 with events
        {3, true, true, true, false},    // EITsch=1 without schedule
        {4, true, true, false, true},    // EITsch=0 with schedule
        {5, false, false, true, true},   // all agree
    };
    auto bouquet = std::make_unique<FakeNetwork>(false);
    bouquet->stream.services = {{1, true, false, false, false}};  // listed twice: reported twice
    NetworkList networks;
    networks.push_back(std::move(network));
    networks.push_back(std::move(bouquet));

    const std::vector<std::string> pfRows = {
        "EITpf.Error|Service 1 EITpf information is absent when signalled as present (EITpf=1)",
        "EITpf.Error|Service 2 EITpf information incorrectly present when signalled as absent (EITpf=0)",
        "EITpf.Error|Service 1 EITpf information is absent when signalled as present (EITpf=1)",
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
                              pfRows[2]}));
    EXPECT_EQ(progress.state().violations, 8);  // 3 + 5 rows, each an error
}

TEST_F(ServiceChecks, ScrambledComponentsWithoutEcmAndUndecodableIcons)
{
    ProgramList programs;
    programs.push_back(programOf({{0x101, true, false}, {0x102, true, true}, {0x103, false, false}, {0x104, true, false}}));
    ImageIconList icons;
    auto rct = std::make_unique<FakeRct>();
    rct->icons = {{1, false}, {2, true}};
    icons.push_back(std::move(rct));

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

TEST_F(EndOfScanRuleTest, ProgramsWhosePmtNeverCame)
{
    // No PAT: nothing.
    runRule(factory->newEndOfScanRule(), log.get());
    EXPECT_TRUE(takeRows().empty());

    auto pat = patOf({{0, 0x10}, {1, 0x100}, {2, 0x200}, {3, 0x300}});
    store->storePat(pat.get());
    for (uint16_t program : {1, 3}) {
        auto pmt = test::makePmt({}, {}, program);
        store->storePmt(pmt.get());
    }
    runRule(factory->newEndOfScanRule(), log.get());
    EXPECT_EQ(takeRows(), (std::vector<std::string>{"PAT.ProgramMissing|PAT 0x0001 (ver0) has PMT map (0x0200) for "
                                                    "program 2 but PMT was not sent"}));
}

}  // namespace
}  // namespace orv
