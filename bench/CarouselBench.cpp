// Throughput and memory of a scan with one DSM-CC carousel handler running: the engine's file
// source reading into the packet ring, the demux read thread, the PID filter manager with its
// dispatch threads, and a CarouselStreamHandler on the carousel's PID (section worker, download
// protocol, module assembly and inflation, BIOP parsing, module files, and the object tree written
// when it stops). The input is a real capture repeated to the asked size; a repeating carousel must
// complete each module version once, and the peak memory must not grow with the size.
//
// usage: bench_carousel [--capture FILE] [--pid N] [--mode N] [--size-mib N] [--dir DIR]
//                       [--input FILE] [--rounds N]
// Defaults: ../shared/streams/test-206.1.ts, PID 0x1C21, mode 4 (MHEG-5 object carousel). The
// handler's output goes into a folder beside the input, removed after each round.
// The last line is machine-readable:
//   throughput_mb_s=<n> read_ratio=<scan time / plain read time> peak_rss_mib=<n> cpu_s_per_gib=<n>

#include "BenchCommon.h"
#include "RingInput.h"

#include "engine/core/demux/TsDemux.h"
#include "engine/core/filters/DeferredFreeList.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/runtime/Platform.h"
#include "engine/handlers/carousel/CarouselStreamHandler.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

struct CarouselResult {
    bool ok = false;
    double wall = 0, cpu = 0;
    uint32_t sections = 0, dsis = 0, diis = 0, blocks = 0, moduleFiles = 0, objects = 0, refused = 0;
};

CarouselResult scanOnce(const std::string& path, const std::string& output, uint16_t pid, uint32_t mode)
{
    CarouselResult result;
    std::filesystem::create_directories(output);
    bench::RingInput input(path);
    auto demux = std::make_unique<TsDemux>(input.source(), nullptr, nullptr, nullptr);
    auto manager = PidFilterManager::create(demux.get());
    Platform platform;
    DeferredFreeList deferred;
    auto facility = FilterFacility::create(&platform, manager.get(), &deferred);
    {
        auto handler = newCarouselStreamHandler(nullptr, mode, facility.get(), output + "/carousel", 1);
        if (!handler)
            return result;
        handler->setPid(pid);
        handler->start();
        const double cpu0 = bench::cpuSeconds();
        const auto t0 = Clock::now();
        demux->start();
        if (input.open()) {
            input.waitUntilDrained();
            manager->waitDrained(std::chrono::minutes(10));
            handler->stop();
            result.wall = std::chrono::duration<double>(Clock::now() - t0).count();
            result.cpu = bench::cpuSeconds() - cpu0;
            result.ok = true;
        }
        demux->stop();
        input.join();
        result.sections = handler->getSectionCount();
        result.dsis = handler->getDsiCount();
        result.diis = handler->getDiiCount();
        result.blocks = handler->getBlockCount();
        result.moduleFiles = handler->getModuleFileCount();
        result.objects = handler->getObjectCount();
        result.refused = handler->outputSink().getRefusedModuleCount();
    }
    facility.reset();
    manager.reset();
    demux.reset();
    deferred.freeAllDeferred();
    std::error_code ignored;
    std::filesystem::remove_all(output, ignored);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Options options;
    uint16_t pid = 0x1C21;
    uint32_t mode = 4;
    options.extra = [&](const std::string& name, const std::string& value) {
        if (name == "--pid")
            pid = uint16_t(std::stoul(value, nullptr, 0));
        else if (name == "--mode")
            mode = uint32_t(std::stoul(value, nullptr, 0));
        else
            return false;
        return true;
    };
    options.capture = std::string(ORV_STREAMS_DIR) + "/test-206.1.ts";
    if (!bench::parseOptions(argc, argv, options))
        return 2;
    CarouselResult last{};
    auto scan = [&](const std::string& path) {
        last = scanOnce(path, path + ".carousel-output", pid, mode);
        return bench::ScanTiming{last.ok, last.wall, last.cpu};
    };
    auto report = [&] {
        std::printf("carousel PID 0x%X, mode %u: sections %u, DSIs %u, DIIs %u, blocks %u, module files %u, "
                    "objects %u, refused modules %u\n",
                    unsigned(pid), unsigned(mode), last.sections, last.dsis, last.diis, last.blocks, last.moduleFiles,
                    last.objects, last.refused);
    };
    return bench::runRounds(options, scan, report);
}
