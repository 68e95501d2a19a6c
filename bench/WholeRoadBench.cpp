// Throughput and memory of the whole road: the engine through its public interface with every
// analysis switched on (every stream handler kind, both carousel options, EIT schedules, the SDT
// and NIT of other transport streams, hidden PIDs, every table kind), writing its real files (SI
// tree and per-service documents, exports, handler files, dumps) into a folder beside the input,
// removed after each round, and counting views in place of the desktop's: every list row is made,
// filled and handed over, then counted and dropped. Peak RSS must not grow with the input.
//
// usage: bench_road [--capture FILE] [--size-mib N] [--dir DIR] [--input FILE] [--rounds N]
//                   [--program N]   (also copy that program into its own file)
// The last line is machine-readable:
//   throughput_mb_s=<n> read_ratio=<scan time / plain read time> peak_rss_mib=<n> cpu_s_per_gib=<n>

#include "BenchCommon.h"
#include "EngineFolders.h"
#include "NoScanEvents.h"

#include "engine/app/Engine.h"
#include "orvane/ScanEvents.h"
#include "orvane/Views.h"
#include "tests/support/EverySwitch.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

using namespace orv;

namespace {

using Clock = std::chrono::steady_clock;

// A row that only counts what it is given; the view that receives it deletes it.
class CountingRow final : public SIListViewItem {
public:
    void add(const char* text) override { bytes += text ? std::char_traits<char>::length(text) : 0; }
    void addUtf8(const char*, uint32_t numBytes) override { bytes += numBytes; }
    void set_priority(uint8_t) override {}
    void set_icon(int32_t) override {}
    void setUniqueKey(uint32_t) override {}
    void item_release() override {}

    uint64_t bytes = 0;
};

// Counts the rows handed to it and the bytes of their cells; filled from several threads.
class CountingList final : public SIListView {
public:
    int32_t addColumn(const char*) override { return 0; }
    void clear() override {}
    SIListViewItem* newItem(const char*) override { return new CountingRow; }
    int32_t add(SIListViewItem* item) override
    {
        std::unique_ptr<CountingRow> row(static_cast<CountingRow*>(item));
        rows.fetch_add(1, std::memory_order_relaxed);
        bytes.fetch_add(row->bytes, std::memory_order_relaxed);
        return 0;
    }
    int32_t addTo(SIListViewItem* item, int32_t) override { return add(item); }
    void save() override {}

    std::atomic<uint64_t> rows{0};
    std::atomic<uint64_t> bytes{0};
};

class CountingChart final : public SIHistogramChart {
public:
    void clear() override {}
    void setChartTitle(const char*) override {}
    void setLegendHorizontal(const char*) override {}
    void setLegendMin(double) override {}
    void setLegendMax(double) override {}
    void setNumberIntervals(int32_t) override {}
    void setIntervalWidth(uint32_t) override {}
    void setRangeMin(double) override {}
    void setRangeMax(double) override {}
    void setYAxisMax(uint32_t) override {}
    void setBinFrequency(int32_t, uint32_t) override { bins.fetch_add(1, std::memory_order_relaxed); }
    void save() override {}

    std::atomic<uint64_t> bins{0};
};

class CountingHistogram final : public SIHistogramView {
public:
    SIHistogramChart* createHistogramChart(const char*, uint32_t) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        charts.push_back(std::make_unique<CountingChart>());
        return charts.back().get();
    }
    int32_t release() override { return 0; }

    std::vector<std::unique_ptr<CountingChart>> charts;

private:
    std::mutex mutex_;
};

// Answers every list name with a counting view of its own; no tree view (the engine writes its
// SI tree files itself).
class CountingViews final : public SIViewManager {
public:
    SITreeView* getTreeView(const char*) override { return nullptr; }
    SIListView* getListView(const char* viewName) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        std::unique_ptr<CountingList>& view = lists[viewName ? viewName : ""];
        if (!view)
            view = std::make_unique<CountingList>();
        return view.get();
    }
    SIHistogramView* getHistogramView(const char*) override { return &histogram; }

    // Rows and cell bytes since the last call, for the last scan's report.
    std::map<std::string, std::pair<uint64_t, uint64_t>> takeCounts()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        std::map<std::string, std::pair<uint64_t, uint64_t>> counts;
        for (auto& [name, view] : lists)
            counts[name] = {view->rows.exchange(0), view->bytes.exchange(0)};
        return counts;
    }

    std::map<std::string, std::unique_ptr<CountingList>> lists;
    CountingHistogram histogram;

private:
    std::mutex mutex_;
};

struct FolderFigures {
    uint64_t files = 0;
    uint64_t bytes = 0;
};

FolderFigures measure(const std::filesystem::path& folder)
{
    FolderFigures figures;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        ++figures.files;
        figures.bytes += it->file_size(error);
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Options options;
    std::optional<uint16_t> program;
    options.extra = [&](const std::string& name, const std::string& value) {
        return bench::readProgramOption(name, value, program);
    };
    if (!bench::parseOptions(argc, argv, options))
        return 2;
    const std::filesystem::path out =
        std::filesystem::path(options.dir) / ("orv-bench-road-" + std::to_string(::getpid()));

    CountingViews views;
    EngineOptions engineOptions;
    engineOptions.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
    Engine engine(&views, engineOptions);
    bench::NoScanEvents events;

    FolderFigures written;
    std::map<std::string, std::pair<uint64_t, uint64_t>> rows;
    auto scan = [&](const std::string& path) {
        bench::ScanTiming timing;
        bench::writeInto(engine, out);
        test::switchEverythingOn(engine, program);
        engine.resetSearch();
        views.takeCounts();
        if (engine.addInputFile(path.c_str()) != 0)
            return timing;
        const double cpu0 = bench::cpuSeconds();
        const auto t0 = Clock::now();
        timing.ok = engine.doScan(&events) == 1;
        timing.wall = std::chrono::duration<double>(Clock::now() - t0).count();
        timing.cpu = bench::cpuSeconds() - cpu0;
        written = measure(out);
        rows = views.takeCounts();
        return timing;
    };
    auto report = [&] {
        std::printf("files written: %llu, %.1f MiB\n", (unsigned long long)written.files,
                    double(written.bytes) / (1 << 20));
        uint64_t total = 0;
        std::printf("list rows:");
        for (const auto& [name, counts] : rows) {
            if (counts.first == 0)
                continue;
            total += counts.first;
            std::printf(" %s %llu", name.c_str(), (unsigned long long)counts.first);
        }
        std::printf(" (%llu in all)\n", (unsigned long long)total);
    };
    const int result = bench::runRounds(options, scan, report);
    std::filesystem::remove_all(out);
    engine.disableTable("EITSCH");
    return result;
}
