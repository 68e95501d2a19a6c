#include "engine/model/store/SITableStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/common/StreamClock.h"
#include "support/ClockFeed.h"
#include "engine/model/store/PidUsageListBuilder.h"
#include "engine/model/store/ProgramListBuilder.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "model/ModelFixtures.h"
#include "engine/si/tables/RctTable.h"
#include "si/tables/RctFixtures.h"
#include "si/tables/TestSectionSet.h"
#include "support/SectionBuilder.h"

namespace orv {
namespace {

std::unique_ptr<PmtTable> pmtOf(uint16_t programNumber, uint8_t version)
{
    test::SectionHeader header;
    header.version = version;
    test::TestSectionSet sections(0x100, {test::pmt(programNumber, 0x101, {}, {{0x02, 0x101}}, header)});
    return std::make_unique<PmtTable>(sections, nullptr);
}

std::unique_ptr<PatTable> patOf(uint16_t transportStreamId, std::vector<test::PatEntry> programs)
{
    test::TestSectionSet sections(0, {test::pat(transportStreamId, programs)});
    return std::make_unique<PatTable>(sections);
}

// Records what a builder was fed, into a log shared with the test.
struct FeedLog {
    std::vector<std::string> calls;
};

// A model builder that records what it is fed in place of building.
template <class Base>
class RecordingBuilder : public Base {
public:
    template <class... BaseArgs>
    explicit RecordingBuilder(FeedLog& log, BaseArgs... args) : Base(args...), log_(log) {}
    void reset() override { log_.calls.push_back("reset"); }
    void addPat(const PatTable* pat) override { log_.calls.push_back(pat ? "pat" : "pat:null"); }
    void addCat(const CatTable* cat) override { log_.calls.push_back(cat ? "cat" : "cat:null"); }
    void addPmt(uint16_t tsid, const PmtTable* pmt) override
    {
        log_.calls.push_back("pmt " + std::to_string(tsid) + " " + std::to_string(pmt->getProgramNumber()));
    }
    void addSdt(const SdtTable* sdt) override
    {
        log_.calls.push_back("sdt " + std::to_string(sdt->getTableId()) + " " +
                             std::to_string(sdt->getTransportStreamId()));
    }
    void addNit(const NitTable* nit) override
    {
        log_.calls.push_back("nit " + std::to_string(nit->getTableId()) + " " + std::to_string(nit->getNetworkId()));
    }
    void addBat(const BatTable*) override { log_.calls.push_back("bat"); }
    void addTimeTable(const TdtTotTable*) override { log_.calls.push_back("time"); }  // null or not

protected:
    FeedLog& log_;
};

class ProgramBuilder : public RecordingBuilder<ProgramListBuilder> {
public:
    explicit ProgramBuilder(FeedLog& log) : RecordingBuilder(log, nullptr) {}
    std::unique_ptr<ProgramList> takeList() override { return std::make_unique<ProgramList>(); }
};

class UsageBuilder : public RecordingBuilder<PidUsageListBuilder> {
public:
    explicit UsageBuilder(FeedLog& log) : RecordingBuilder(log) {}
    std::unique_ptr<PidUsageMap> takeMap() override { return std::make_unique<PidUsageMap>(); }
};

// A store whose program list and PID usage builders record what they are fed.
struct FedStore {
    FeedLog programs;
    FeedLog usage;
    SITableStore store{nullptr, makers()};

    ModelBuilderMakers makers()
    {
        ModelBuilderMakers made;
        made.programList = [this](PidStatistics*) -> std::unique_ptr<ProgramListBuilder> {
            return std::make_unique<ProgramBuilder>(programs);
        };
        made.pidUsage = [this]() -> std::unique_ptr<PidUsageListBuilder> {
            return std::make_unique<UsageBuilder>(usage);
        };
        return made;
    }
};

class Collector : public ImageIconCollector, public CridCollector {
public:
    explicit Collector(int& resets) : resets_(resets) {}
    void addRct(const RctTable*) override {}
    std::unique_ptr<ImageIconList> takeIcons() override { return std::make_unique<ImageIconList>(); }
    void collectSdtAuthorities(const SdtTable*, WorkAfterAbort*) override {}
    void collectNitAuthorities(const NitTable*) override {}
    void collectBatAuthorities(const BatTable*) override {}
    void collectEventCrids(const EitTable*) override {}
    std::unique_ptr<CridGroupList> getCridGroups(int) override { return std::make_unique<CridGroupList>(); }
    void reset() override { ++resets_; }

private:
    int& resets_;
};

TEST(SITableStore, KeepsItsOwnCloneOfTheLatestTableOfEachKey)
{
    SITableStore store(nullptr);
    EXPECT_EQ(store.getPat(), nullptr);
    EXPECT_EQ(store.getPatTransportStreamId(), 0);
    {
        auto pat = patOf(0x0815, {{0, 0x10}, {1, 0x100}});
        store.storePat(pat.get());
        auto first = pmtOf(1, 1);
        store.storePmt(first.get());
        auto second = pmtOf(1, 2);
        store.storePmt(second.get());
        auto other = pmtOf(2, 0);
        store.storePmt(other.get());
    }  // the originals are gone; the clones stay
    ASSERT_NE(store.getPat(), nullptr);
    EXPECT_EQ(store.getPat()->getTransportStreamId(), 0x0815);
    EXPECT_EQ(store.getPatTransportStreamId(), 0x0815);
    ASSERT_NE(store.findPmt(1), nullptr);
    EXPECT_EQ(store.findPmt(1)->getVersionNumber(), 2);
    EXPECT_EQ(store.getPmtCount(), 2u);
    EXPECT_EQ(store.findPmt(3), nullptr);

    store.storePat(nullptr);
    store.storePmt(nullptr);
    store.storeCat(nullptr);
    EXPECT_NE(store.getPat(), nullptr);
}

TEST(SITableStore, ClearReleasesEverythingAndResetsTheCollectors)
{
    int resets = 0;
    StoreCollectors collectors;
    collectors.imageIcons = std::make_unique<Collector>(resets);
    collectors.crids = std::make_unique<Collector>(resets);
    collectors.events = std::make_unique<EventTableStore>();
    SITableStore store(nullptr, {}, std::move(collectors));
    auto eit = model::eitTable(0x50, 1, 7, 100, {{1, test::utcTime(2024, 1, 1, 10, 0, 0), test::bcdDuration(1, 0, 0)}});
    store.storeEit(eit.get());
    ASSERT_EQ(store.eventTableStore()->countScheduleEvents(1, 7, 100), 1u);
    auto pat = patOf(7, {{1, 0x100}});
    store.storePat(pat.get());
    for (uint16_t program = 1; program <= 300; ++program) {
        auto pmt = pmtOf(program, 0);
        store.storePmt(pmt.get());
    }
    EXPECT_EQ(store.getPmtCount(), 300u);
    store.clear();
    EXPECT_EQ(store.getPmtCount(), 0u);
    EXPECT_EQ(store.findPmt(300), nullptr);
    EXPECT_EQ(store.getPat(), nullptr);
    EXPECT_EQ(store.getCat(), nullptr);
    EXPECT_EQ(store.getPatTransportStreamId(), 0);
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(store.eventTableStore()->countServices(), 0u);
}

TEST(SITableStore, BuildersAreFedEveryKeptTableInKeyOrder)
{
    FedStore fed;
    FeedLog& programs = fed.programs;
    FeedLog& usage = fed.usage;
    SITableStore& store = fed.store;
    auto pat = patOf(0x44, {{1, 0x100}});
    store.storePat(pat.get());
    for (uint16_t program = 200; program >= 1; --program) {
        auto pmt = pmtOf(program, 0);
        store.storePmt(pmt.get());
    }

    ASSERT_NE(store.buildProgramList(), nullptr);
    ASSERT_EQ(programs.calls.size(), 201u);  // reset + every one of 200 PMTs
    EXPECT_EQ(programs.calls[0], "reset");
    EXPECT_EQ(programs.calls[1], "pmt 68 1");
    EXPECT_EQ(programs.calls[200], "pmt 68 200");

    ASSERT_NE(store.buildPidUsage(), nullptr);
    ASSERT_GE(usage.calls.size(), 6u);
    EXPECT_EQ((std::vector<std::string>(usage.calls.begin(), usage.calls.begin() + 6)),
              (std::vector<std::string>{"reset", "pat", "cat:null", "time", "time", "pmt 0 1"}));
    EXPECT_EQ(usage.calls.size(), 205u);  // the two time tables (none kept) and 200 PMTs

    // The store's own network list builder: no NIT, no SDT, no network.
    std::unique_ptr<NetworkList> networks = store.buildNetworkList();
    ASSERT_NE(networks, nullptr);
    EXPECT_TRUE(networks->empty());
    // No CRID and no icon collector: no model, which the readers take as an empty one.
    EXPECT_EQ(store.getProgrammeCrids(), nullptr);
    EXPECT_EQ(store.takeImageIcons(), nullptr);
}

// An SDT or NIT other that carries the id of the actual one is a table of its own: it neither
// replaces the actual table nor stands for it, and the model takes the actual one of that id.
TEST(SITableStore, ActualAndOtherTablesOfOneIdAreKeptApart)
{
    FedStore fed;
    FeedLog& programs = fed.programs;
    FeedLog& usage = fed.usage;
    SITableStore& store = fed.store;
    // In the order a stream may bring them: others before and after the actual tables.
    store.storeSdt(model::sdtTable(false, 4, 0x0002, {}).get());
    store.storeSdt(model::sdtTable(true, 4, 0x0001, {}).get());
    store.storeSdt(model::sdtTable(false, 2, 0x0001, {}).get());
    store.storeSdt(model::sdtTable(false, 4, 0x0003, {}).get());
    store.storeSdt(model::sdtTable(false, 9, 0x0001, {}).get());
    store.storeNit(model::nitTable(true, 0x3001, {}, {}).get());
    store.storeNit(model::nitTable(false, 0x3001, {}, {}).get());
    store.storeNit(model::nitTable(false, 0x2000, {}, {}).get());

    using Side = SITableStore::Side;
    struct Case {
        const char* name;
        SdtTable* sdt;
        int tableId;  // -1: none
        int originalNetworkId;
    };
    const Case cases[] = {
        {"actual", store.getActualSdt(), 0x42, 1},
        {"actual first", store.findSdt(4), 0x42, 1},
        {"actual side", store.findSdt(4, Side::Actual), 0x42, 1},
        {"other side, the latest", store.findSdt(4, Side::Other), 0x46, 3},
        {"only an other: found first", store.findSdt(2), 0x46, 1},
        {"only an other: not actual", store.findSdt(2, Side::Actual), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tableId < 0) {
            EXPECT_EQ(c.sdt, nullptr);
            continue;
        }
        ASSERT_NE(c.sdt, nullptr);
        EXPECT_EQ(c.sdt->getTableId(), c.tableId);
        EXPECT_EQ(c.sdt->getOriginalNetworkId(), c.originalNetworkId);
    }
    ASSERT_NE(store.getActualNit(), nullptr);
    EXPECT_EQ(store.getActualNit()->getTableId(), 0x40);
    EXPECT_EQ(store.findNit(0x3001)->getTableId(), 0x40);
    EXPECT_EQ(store.findNit(0x3001, Side::Other)->getTableId(), 0x41);
    EXPECT_EQ(store.findNit(0x2000, Side::Actual), nullptr);

    ASSERT_NE(store.buildProgramList(), nullptr);
    EXPECT_EQ(programs.calls, (std::vector<std::string>{"reset", "sdt 66 4", "nit 64 12289"}));
    ASSERT_NE(store.buildPidUsage(), nullptr);
    const std::vector<std::string> serviceInformation(usage.calls.end() - 5, usage.calls.end());
    EXPECT_EQ(serviceInformation, (std::vector<std::string>{"sdt 70 2", "sdt 66 4", "sdt 70 9", "nit 65 8192",
                                                            "nit 64 12289"}));

    store.clear();
    EXPECT_EQ(store.findSdt(4, Side::Other), nullptr);
    EXPECT_EQ(store.findNit(0x3001, Side::Other), nullptr);
}

// The engine's store feeds its CRID and icon collectors, and its clear leaves nothing of the input
// for the next one: no authority, no CRID, no RCT record (the leak sanitizer sees the rest).
TEST(SITableStore, CridsAndIconsOfOneInputOnly)
{
    std::unique_ptr<SITableStore> store = newSITableStore(nullptr);
    test::SdtService service{100};
    service.descriptors = test::descriptor(0x73, test::Bytes{'a', '.', 'b'});  // default authority "a.b"
    auto sdt = model::sdtTable(true, 7, 1, {service});
    const test::Bytes crid = test::descriptor(0x76, test::Bytes{0x04, 0x02, '/', 'x'});  // programme CRID "/x"
    auto eit = model::eitTable(0x4E, 1, 7, 100,
                               {{1, test::utcTime(2024, 1, 1, 10, 0, 0), test::bcdDuration(1, 0, 0), 4, false, crid}});
    test::TestSectionSet sections(0x0C8, {test::rct(0x1234, {}, {})});
    RctTable rct(nullptr, sections, 7, nullptr);

    for (int input = 0; input < 2; ++input) {
        if (input == 0) {
            store->storeSdt(sdt.get());
            store->storeRct(&rct);
        }
        store->storeEit(eit.get());
        auto programmes = store->getProgrammeCrids();
        ASSERT_NE(programmes, nullptr);
        ASSERT_EQ(programmes->size(), 1u);
        CridOccurrenceIterator occurrences = programmes->front()->occurrences();
        // The second input has the CRID but no SDT: no authority.
        EXPECT_EQ(occurrences.next()->getAuthority(), input == 0 ? "a.b" : "");
        EXPECT_TRUE(store->getSeriesCrids()->empty());
        EXPECT_TRUE(store->getRecommendationCrids()->empty());
        auto icons = store->takeImageIcons();
        EXPECT_EQ(icons != nullptr, input == 0);
        programmes.reset();  // the coordinator's order: the model first, then the store
        store->clear();
    }
}

// The stream as a test moves it: a byte a millisecond, or no time at all.
struct SteppedClock {
    StreamClock clock;
    SteppedClock() { test::runClock(clock, 1000); }
    void moveTo(uint64_t position) { clock.setPosition(position); }
};

// "<transport_stream_id>/<service_id> actual|other <ms>|unknown" of every service of the network
// list, in model order.
std::vector<std::string> signallingOf(const NetworkList& networks)
{
    std::vector<std::string> services;
    for (const auto& entry : networks) {
        for (ModelIterator<TransportStreamRecord> streams = entry->transportStreams(); streams.hasNext();) {
            for (ModelIterator<ServiceRecord> all = streams.next()->services(); all.hasNext();) {
                const ServiceRecord* service = all.next();
                const SdtSignalling& signalling = service->getSdtSignalling();
                services.push_back(std::to_string(service->getTransportStreamId()) + "/" +
                                   std::to_string(service->getServiceId()) + (signalling.actual ? " actual " : " other ") +
                                   (signalling.ranMs ? std::to_string(*signalling.ranMs) : "unknown"));
            }
        }
    }
    return services;
}

// Each service of the model learns how long the stream ran after an SDT of its side first
// described it: a service a later version adds from that version on, one that leaves and comes
// back from its return; a service the model takes from the actual SDT is timed by that SDT, not by
// an SDT other that carries the actual transport stream's id. Without a rate the length is not
// known; nothing of an input reaches the next.
TEST(SITableStore, ServicesKnowHowLongTheStreamRanAfterTheSdtDescribedThem)
{
    std::unique_ptr<SITableStore> store = newSITableStore(nullptr);
    SteppedClock stepped;
    store->setStreamClock(&stepped.clock);
    const auto sdtAt = [&](uint64_t at, bool actual, uint16_t transportStream, std::vector<test::SdtService> services) {
        stepped.moveTo(at);
        store->storeSdt(model::sdtTable(actual, transportStream, 1, services).get());
    };
    sdtAt(100, true, 1, {{1}, {2}});
    sdtAt(200, false, 1, {{1}, {5}});  // an SDT other with the actual id: not the model's
    sdtAt(300, false, 7, {{1}});
    sdtAt(500, true, 1, {{1}, {3}});  // 2 leaves, 3 comes
    sdtAt(700, true, 1, {{1}, {2}, {3}});  // 2 is back
    sdtAt(900, false, 7, {{1}});
    stepped.moveTo(2000);
    std::unique_ptr<NetworkList> networks = store->buildNetworkList();
    ASSERT_NE(networks, nullptr);
    EXPECT_EQ(signallingOf(*networks),
              (std::vector<std::string>{"1/1 actual 1900", "1/2 actual 1300", "1/3 actual 1500", "7/1 other 1700"}));

    stepped.clock.reset();
    EXPECT_EQ(signallingOf(*store->buildNetworkList()),
              (std::vector<std::string>{"1/1 actual unknown", "1/2 actual unknown", "1/3 actual unknown",
                                        "7/1 other unknown"}));

    networks.reset();
    store->clear();
    test::runClock(stepped.clock, 1000);
    sdtAt(2500, false, 7, {{1}});
    stepped.moveTo(2600);
    EXPECT_EQ(signallingOf(*store->buildNetworkList()), (std::vector<std::string>{"7/1 other 100"}));

    // Without a clock nothing is known.
    store->setStreamClock(nullptr);
    EXPECT_EQ(signallingOf(*store->buildNetworkList()), (std::vector<std::string>{"7/1 other unknown"}));
}

}  // namespace
}  // namespace orv
