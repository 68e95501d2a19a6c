// Throughput of the whole SI road: the engine itself (file source, packet ring, demultiplexer, PID
// filter manager, SI cache and database, searcher and scan runner) scans the input, and every SI
// table it collects and builds is delivered to a listener that counts it and hands it back (the
// searcher releases it). The engine's own report writers are left out: the counting listener
// takes the place of both table listeners. The input and the yardstick are those of bench_demux:
// a real capture repeated to the asked size, and a plain read of it in 1 MiB blocks.
//
// With --model 1 the listener also keeps every table in an SI table store, as the SI report
// coordinator does (EIT events summarised per service while the scan runs), and builds the
// network list at the end of the input: the memory of the model then shows in the peak RSS.
//
// usage: bench_si [--capture FILE] [--size-mib N] [--dir DIR] [--input FILE] [--rounds N] [--model 1]
// The last line is machine-readable:
//   throughput_mb_s=<n> read_ratio=<scan time / plain read time> peak_rss_mib=<n> cpu_s_per_gib=<n>

#include "BenchCommon.h"
#include "NoScanEvents.h"

#include "engine/app/Engine.h"
#include "engine/core/scan/PacketRingBuffer.h"
#include "engine/core/scan/SITableListener.h"
#include "engine/core/scan/TsInputChain.h"
#include "engine/model/store/SITableStore.h"
#include "orvane/ScanEvents.h"
#include "orvane/Views.h"
#include "tests/core/engine/FakeViews.h"  // views that keep nothing: the SI road is measured, not the views

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

using namespace orv;

namespace {

using Clock = std::chrono::steady_clock;

// Counts the tables of each kind; the tables stay the searcher's, which releases them on return.
// With a store, keeps them in it as the SI report coordinator does and builds the network list at
// the end of the input.
class CountingListener final : public SITableListener {
public:
    enum Kind { kPat, kCat, kPmt, kSdt, kNit, kBat, kRct, kEit, kTime, kAit, kKinds };
    static constexpr const char* kNames[kKinds] = {"PAT", "CAT", "PMT", "SDT", "NIT", "BAT", "RCT", "EIT", "TDT/TOT", "AIT"};

    // What the network list of the last input held.
    struct ModelFigures {
        size_t networks = 0;
        size_t transportStreams = 0;
        size_t services = 0;
        size_t presentFollowingEvents = 0;
        size_t scheduleEvents = 0;
        size_t mostEventsOfOneService = 0;  // present/following or schedule
    };

    explicit CountingListener(SITableStore* store) : store_(store) {}

    int reset() override
    {
        for (uint64_t& c : counts)
            c = 0;
        return 0;
    }
    int onInput(const char*) override { return 0; }
    int onEnd() override
    {
        if (store_ == nullptr)
            return 0;
        std::unique_ptr<NetworkList> networks = store_->buildNetworkList();
        if (!networks)
            networks = std::make_unique<NetworkList>();
        model = {};
        for (const auto& entry : *networks) {
            ++model.networks;
            for (ModelIterator<TransportStreamRecord> streams = entry->transportStreams(); streams.hasNext();) {
                ++model.transportStreams;
                for (ModelIterator<ServiceRecord> services = streams.next()->services(); services.hasNext();) {
                    const ServiceRecord* service = services.next();
                    ++model.services;
                    model.presentFollowingEvents += service->countPresentFollowingEvents();
                    model.scheduleEvents += service->getScheduleEventCount();
                    model.mostEventsOfOneService =
                        std::max({model.mostEventsOfOneService, service->countPresentFollowingEvents(),
                                  size_t{service->getScheduleEventCount()}});
                }
            }
        }
        networks.reset();
        store_->clear();
        return 0;
    }
    int onPAT(PatTable* t) override { return keep(kPat, t, &SITableStore::storePat); }
    int onCAT(CatTable* t) override { return keep(kCat, t, &SITableStore::storeCat); }
    int onPMT(PmtTable* t) override { return keep(kPmt, t, &SITableStore::storePmt); }
    int onSDT(SdtTable* t) override { return keep(kSdt, t, &SITableStore::storeSdt); }
    int onNIT(NitTable* t) override { return keep(kNit, t, &SITableStore::storeNit); }
    int onBAT(BatTable* t) override { return keep(kBat, t, &SITableStore::storeBat); }
    int onRCT(RctTable* t) override { return keep(kRct, t, &SITableStore::storeRct); }
    int onEIT(EitTable* t) override { return keep(kEit, t, &SITableStore::storeEit); }
    int onTimeTable(TdtTotTable* t) override { return keep(kTime, t, &SITableStore::storeTimeTable); }
    int onAIT(AitTable*) override
    {
        ++counts[kAit];
        return 0;
    }
    int finish() override { return 0; }
    int release() override { return 0; }

    uint64_t total() const
    {
        uint64_t sum = 0;
        for (uint64_t c : counts)
            sum += c;
        return sum;
    }

    // Written on the engine's scan threads, read once the scan has returned.
    uint64_t counts[kKinds] = {};
    ModelFigures model;

private:
    template <class Table>
    int keep(Kind kind, Table* table, void (SITableStore::*store)(const Table*))
    {
        ++counts[kind];
        if (store_ != nullptr)
            (store_->*store)(table);
        return 0;
    }

    SITableStore* store_;
};

}  // namespace

int main(int argc, char** argv)
{
    bench::Options options;
    bool withModel = false;
    options.extra = [&](const std::string& name, const std::string& value) {
        if (name != "--model")
            return false;
        withModel = value != "0";
        return true;
    };
    if (!bench::parseOptions(argc, argv, options))
        return 2;
    test::RecordingViewManager views;
    std::unique_ptr<SITableStore> store = withModel ? newSITableStore(nullptr) : nullptr;
    CountingListener listener(store.get());
    EngineOptions engineOptions;
    engineOptions.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
    engineOptions.tableListeners[0] = &listener;
    Engine engine(&views, engineOptions);
    engine.enableTable("EITSCH");  // every SI table, EIT schedules included
    bench::NoScanEvents events;

    int64_t packetsBefore = 0, packetsLast = 0;
    int32_t scanResult = 0;
    auto scan = [&](const std::string& path) {
        bench::ScanTiming timing;
        engine.resetSearch();
        if (engine.addInputFile(path.c_str()) != 0)
            return timing;
        PacketRingBuffer* ring = engine.tsInputChain()->packetRing();
        packetsBefore = ring->packetsDelivered();
        const double cpu0 = bench::cpuSeconds();
        const auto t0 = Clock::now();
        scanResult = engine.doScan(&events);
        timing.wall = std::chrono::duration<double>(Clock::now() - t0).count();
        timing.cpu = bench::cpuSeconds() - cpu0;
        packetsLast = ring->packetsDelivered() - packetsBefore;
        timing.ok = scanResult == 1;
        return timing;
    };
    auto report = [&] {
        std::printf("packets routed: %lld\n", (long long)packetsLast);
        std::printf("tables delivered: %llu (", (unsigned long long)listener.total());
        for (int k = 0; k < CountingListener::kKinds; ++k)
            std::printf("%s%s %llu", k ? ", " : "", CountingListener::kNames[k], (unsigned long long)listener.counts[k]);
        std::printf(")\n");
        if (store) {
            const CountingListener::ModelFigures& m = listener.model;
            std::printf("model: %zu networks, %zu transport streams, %zu services, %zu present/following and %zu "
                        "schedule events kept, at most %zu of one kind for one service\n",
                        m.networks, m.transportStreams, m.services, m.presentFollowingEvents, m.scheduleEvents,
                        m.mostEventsOfOneService);
        }
    };
    return bench::runRounds(options, scan, report);
}
