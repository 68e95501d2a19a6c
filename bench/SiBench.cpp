// Throughput of the whole SI road: the engine itself (file source, packet ring, demultiplexer, PID
// filter manager, SI cache and database, searcher and scan runner) scans the input, and every SI
// table it collects and builds is delivered to a listener that counts it and hands it back (the
// searcher releases it). The engine's own report writers are left out: the counting listener
// takes the place of both table listeners. The input and the yardstick are those of bench_demux:
// a real capture repeated to the asked size, and a plain read of it in 1 MiB blocks.
//
// usage: bench_si [--capture FILE] [--size-mib N] [--dir DIR] [--input FILE] [--rounds N]
// The last line is machine-readable:
//   throughput_mb_s=<n> read_ratio=<scan time / plain read time> peak_rss_mib=<n>

#include "BenchCommon.h"
#include "NoScanEvents.h"

#include "engine/app/Engine.h"
#include "engine/core/scan/PacketRingBuffer.h"
#include "engine/core/scan/SITableListener.h"
#include "engine/core/scan/TsInputChain.h"
#include "orvane/ScanEvents.h"
#include "orvane/Views.h"
#include "tests/core/engine/FakeViews.h"  // views that keep nothing: the SI road is measured, not the views

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

using namespace orv;

namespace {

using Clock = std::chrono::steady_clock;

// Counts the tables of each kind; the tables stay the searcher's, which releases them on return.
class CountingListener final : public SITableListener {
public:
    enum Kind { kPat, kCat, kPmt, kSdt, kNit, kBat, kRct, kEit, kTime, kAit, kKinds };
    static constexpr const char* kNames[kKinds] = {"PAT", "CAT", "PMT", "SDT", "NIT", "BAT", "RCT", "EIT", "TDT/TOT", "AIT"};

    int reset() override
    {
        for (uint64_t& c : counts)
            c = 0;
        return 0;
    }
    int onInput(const char*) override { return 0; }
    int onEnd() override { return 0; }
    int onPAT(PatTable*) override { return count(kPat); }
    int onCAT(CatTable*) override { return count(kCat); }
    int onPMT(PmtTable*) override { return count(kPmt); }
    int onSDT(SdtTable*) override { return count(kSdt); }
    int onNIT(NitTable*) override { return count(kNit); }
    int onBAT(BatTable*) override { return count(kBat); }
    int onRCT(RctTable*) override { return count(kRct); }
    int onEIT(EitTable*) override { return count(kEit); }
    int onTimeTable(TdtTotTable*) override { return count(kTime); }
    int onAIT(AitTable*) override { return count(kAit); }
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

private:
    int count(Kind kind)
    {
        ++counts[kind];
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    bench::Options options;
    if (!bench::parseOptions(argc, argv, options))
        return 2;
    test::RecordingViewManager views;
    CountingListener listener;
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
    };
    return bench::runRounds(options, scan, report);
}
