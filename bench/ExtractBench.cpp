// Throughput and memory of the engine with the handlers of the section dumps and the program
// extractor at work: the whole engine (the coordinator and the SI tree report included) scans a
// real capture repeated to the asked size with hidden PIDs on (test-108's tracker registers its
// expected PIDs and dumps its unreferenced PID 0x0243) and the extractor copying one program
// (3401 by default) into its file. Outputs go to a folder beside the input, removed after each
// round. Peak RSS must not grow with the input: every handler streams to its file.
//
// usage: bench_extract [--capture FILE] [--size-mib N] [--dir DIR] [--input FILE] [--rounds N]
//                       [--program N]
// The last line is machine-readable:
//   throughput_mb_s=<n> read_ratio=<scan time / plain read time> peak_rss_mib=<n> cpu_s_per_gib=<n>

#include "BenchCommon.h"
#include "EngineFolders.h"
#include "NoScanEvents.h"

#include "engine/app/Engine.h"
#include "engine/core/streams/HiddenPidTracker.h"
#include "orvane/ScanEvents.h"
#include "tests/core/engine/FakeViews.h"  // views that keep nothing

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

using namespace orv;

namespace {

using Clock = std::chrono::steady_clock;

uint64_t sizeOf(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Options options;
    std::optional<uint16_t> chosen;
    options.extra = [&](const std::string& name, const std::string& value) {
        return bench::readProgramOption(name, value, chosen);
    };
    if (!bench::parseOptions(argc, argv, options))
        return 2;
    const uint16_t program = chosen.value_or(3401);
    const std::string dir = options.dir.empty() ? (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") : options.dir;
    const std::filesystem::path out = std::filesystem::path(dir) / ("orv-bench-out-" + std::to_string(::getpid()));

    test::RecordingViewManager views;
    EngineOptions engineOptions;
    engineOptions.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
    Engine engine(&views, engineOptions);
    bench::NoScanEvents events;

    std::string lastInput;
    auto scan = [&](const std::string& path) {
        bench::ScanTiming timing;
        bench::writeInto(engine, out);
        engine.setHiddenPIDs(1);
        engine.setPidFilter(&program, 1);
        engine.resetSearch();
        if (engine.addInputFile(path.c_str()) != 0)
            return timing;
        lastInput = std::filesystem::path(path).filename().string();
        const double cpu0 = bench::cpuSeconds();
        const auto t0 = Clock::now();
        timing.ok = engine.doScan(&events) == 1;
        timing.wall = std::chrono::duration<double>(Clock::now() - t0).count();
        timing.cpu = bench::cpuSeconds() - cpu0;
        return timing;
    };
    auto report = [&] {
        const std::filesystem::path stream = out / "demultiplexed" / lastInput;
        const std::filesystem::path extracted = stream / "EXTRACT" / ("Program" + std::to_string(program) + ".mpeg");
        std::printf("program %u extracted: %llu bytes\n", program, (unsigned long long)sizeOf(extracted));
        HiddenPidTracker* tracker = engine.hiddenPidTracker();
        std::printf("hidden PIDs: registered %s, %zu dumper(s)", tracker->isRegistered() ? "yes" : "no",
                    tracker->dumperCount());
        uint64_t dumped = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(stream / "HIDDEN", error))
            if (entry.is_regular_file())
                dumped += entry.file_size();
        std::printf(", %llu bytes of dumps\n", (unsigned long long)dumped);
    };
    const int result = bench::runRounds(options, scan, report);
    std::filesystem::remove_all(out);
    return result;
}
