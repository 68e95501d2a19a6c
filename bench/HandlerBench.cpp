// Throughput of the stream handlers that decode subtitles, teletext and audio: the engine's file source
// and packet ring, the demux read thread, the PID filter manager's PES dispatch and one PES filter
// and worker thread per handler, each writing its files (segment dump and region bitmaps, or the
// teletext packet dump, or the audio track and log) into a temporary folder. The input is a real
// capture repeated to the asked size; the handlers are those its components would make (the
// entries of its subtitling or teletext and VBI descriptors, its audio streams). A handler slower
// than the file holds the input back (the PES filters wait for room), so the figure includes the
// handlers' own work.
//
// usage: bench_handlers [--handlers subtitles|teletext|audio] [--capture FILE] [--size-mib N]
//                       [--dir DIR] [--input FILE] [--rounds N]
// --handlers subtitles (default): test-095.1.ts's four subtitle entries (PIDs 0x156, 0x157 twice,
//   0x413); --handlers teletext: test-108.ts's eleven teletext and VBI entries (PIDs 0x240, 0x241,
//   0x257 with pages 100, 777 and 778; 0x242; VBI on 0x243); --handlers audio: test-108.ts's twelve
//   MPEG audio streams (PIDs 0x28A to 0x28F and 0x2B2 to 0x2BB of its seven programs).
// The last line is machine-readable:
//   throughput_mb_s=<n> read_ratio=<scan time / plain read time> peak_rss_mib=<n> cpu_s_per_gib=<n>

#include "BenchCommon.h"
#include "RingInput.h"

#include "engine/core/demux/PidStatistics.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/filters/DeferredFreeList.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/runtime/Platform.h"
#include "engine/handlers/audio/AudioTrackHandler.h"
#include "engine/handlers/subtitles/SubtitleHandler.h"
#include "engine/handlers/teletext/TeletextHandler.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

struct SubtitleEntry {
    uint16_t pid, compositionPage, ancillaryPage, program, pcrPid;
};

struct TeletextEntry {
    uint16_t pid;
    uint32_t kind;
};

enum class HandlerKind { Subtitles, Teletext, Audio };

struct AudioEntry {
    uint16_t pid, program, pcrPid;
};

const std::vector<AudioEntry> kAudioEntries = {
    {0x2B2, 3411, 0x208}, {0x28E, 3405, 0x28E}, {0x28D, 3404, 0x28D}, {0x28F, 3406, 0x28F},
    {0x28A, 3401, 0x200}, {0x2B6, 3401, 0x200}, {0x2BB, 3401, 0x200}, {0x28B, 3402, 0x201},
    {0x2B7, 3402, 0x201}, {0x2B8, 3402, 0x201}, {0x28C, 3403, 0x202}, {0x2B9, 3403, 0x202}};

const std::vector<SubtitleEntry> kSubtitleEntries = {
    {0x156, 1, 2, 8803, 0x136}, {0x157, 1, 2, 8803, 0x136}, {0x157, 3, 4, 8803, 0x136}, {0x413, 3, 4, 8810, 0x3F2}};
const std::vector<TeletextEntry> kTeletextEntries = {{0x240, 0}, {0x240, 1}, {0x240, 1}, {0x241, 0},
                                                     {0x241, 1}, {0x241, 1}, {0x257, 0}, {0x257, 1},
                                                     {0x257, 1}, {0x242, 0}, {0x243, 3}};

struct Totals {
    uint64_t pesPackets = 0;
    uint64_t segmentsOrUnits = 0;
    uint64_t pages = 0;
    uint64_t files = 0;
    uint64_t outputBytes = 0;
};

Totals last;

// A fresh folder for one scan's files, removed with them.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& parent)
    {
        std::string pattern = parent + "/orv-bench-handlers-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    std::string sub(size_t i) const
    {
        const std::string folder = path_ + "/" + std::to_string(i);
        std::filesystem::create_directories(folder);
        return folder;
    }
    void measure(Totals& totals) const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
            if (entry.is_regular_file()) {
                ++totals.files;
                totals.outputBytes += entry.file_size();
            }
        }
    }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

bench::ScanTiming scanOnce(const std::string& path, HandlerKind kind, const std::string& dir)
{
    bench::ScanTiming timing;
    ScratchFolder output(dir);
    if (!output.ok())
        return timing;
    PidStatistics stats;
    bench::RingInput input(path);
    TsDemux demux(input.source(), &stats, nullptr, nullptr);
    auto manager = PidFilterManager::create(&demux);
    Platform platform;
    DeferredFreeList deferred;
    auto facility = FilterFacility::create(&platform, manager.get(), &deferred);
    std::vector<std::unique_ptr<SubtitleHandler>> subtitleHandlers;
    std::vector<std::unique_ptr<TeletextHandler>> teletextHandlers;
    std::vector<std::unique_ptr<AudioTrackHandler>> audioHandlers;
    if (kind == HandlerKind::Audio) {
        for (size_t i = 0; i < kAudioEntries.size(); ++i) {
            const AudioEntry& e = kAudioEntries[i];
            auto h = newAudioTrackHandler(nullptr, output.sub(i), facility.get(), 1, e.program, "ita");
            h->setPid(e.pid);
            h->setPcrPid(e.pcrPid);
            h->start();
            audioHandlers.push_back(std::move(h));
        }
    } else if (kind == HandlerKind::Subtitles) {
        for (size_t i = 0; i < kSubtitleEntries.size(); ++i) {
            const SubtitleEntry& e = kSubtitleEntries[i];
            auto h = newSubtitleHandler(nullptr, output.sub(i), facility.get(), e.program, "fra");
            h->setPid(e.pid);
            h->setCompositionPageId(e.compositionPage);
            h->setAncillaryPageId(e.ancillaryPage);
            h->setPcrPid(e.pcrPid);
            h->start();
            subtitleHandlers.push_back(std::move(h));
        }
    } else {
        for (size_t i = 0; i < kTeletextEntries.size(); ++i) {
            auto h = newTeletextHandler(output.sub(i), facility.get(), kTeletextEntries[i].kind, nullptr);
            h->setPid(kTeletextEntries[i].pid);
            h->start();
            teletextHandlers.push_back(std::move(h));
        }
    }

    const double cpu0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    demux.start();
    if (input.open()) {
        input.waitUntilDrained();
        manager->waitDrained(std::chrono::minutes(10));
        // Stopping a handler lets its worker finish what its filter holds and completes its files.
        for (auto& h : subtitleHandlers)
            h->stop();
        for (auto& h : teletextHandlers)
            h->stop();
        for (auto& h : audioHandlers)
            h->stop();
        timing.wall = std::chrono::duration<double>(Clock::now() - t0).count();
        timing.cpu = bench::cpuSeconds() - cpu0;
        timing.ok = true;
        demux.stop();
        input.join();
    }
    last = {};
    for (auto& h : subtitleHandlers) {
        last.pesPackets += h->getPesPacketCount();
        last.segmentsOrUnits += h->getSegmentCount();
        last.pages += h->getPageCompositionCount();
    }
    for (auto& h : teletextHandlers) {
        last.pesPackets += h->getPesPacketCount();
        last.segmentsOrUnits += h->getTeletextUnitCount() + h->getVpsCount() + h->getWssCount();
    }
    for (auto& h : audioHandlers) {
        last.pesPackets += h->getPesPacketCount();
        last.segmentsOrUnits += h->getHeaderCount();
        last.pages += h->getPtsErrorCount();
    }
    output.measure(last);
    subtitleHandlers.clear();
    teletextHandlers.clear();
    audioHandlers.clear();
    facility.reset();
    manager.reset();
    deferred.freeAllDeferred();
    return timing;
}

} // namespace

int main(int argc, char** argv)
{
    HandlerKind kind = HandlerKind::Subtitles;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--handlers") == 0) {
            if (std::strcmp(argv[i + 1], "teletext") == 0)
                kind = HandlerKind::Teletext;
            else if (std::strcmp(argv[i + 1], "audio") == 0)
                kind = HandlerKind::Audio;
        }
    }
    const bool subtitles = kind == HandlerKind::Subtitles;
    bench::Options options;
    options.capture = std::string(ORV_STREAMS_DIR) + (subtitles ? "/test-095.1.ts" : "/test-108.ts");
    options.extra = [](const std::string& name, const std::string&) { return name == "--handlers"; };
    if (!bench::parseOptions(argc, argv, options))
        return 2;
    auto scan = [&](const std::string& path) { return scanOnce(path, kind, options.dir); };
    auto report = [&] {
        if (kind == HandlerKind::Audio) {
            std::printf("handlers: MPEG audio (%zu)\n", kAudioEntries.size());
            std::printf("PES packets handled: %llu, audio frames: %llu, PTS errors: %llu\n",
                        (unsigned long long)last.pesPackets, (unsigned long long)last.segmentsOrUnits,
                        (unsigned long long)last.pages);
        } else {
            std::printf("handlers: %s (%zu)\n", subtitles ? "DVB subtitles" : "teletext and VBI",
                        subtitles ? kSubtitleEntries.size() : kTeletextEntries.size());
            std::printf("PES packets handled: %llu, %s: %llu%s\n", (unsigned long long)last.pesPackets,
                        subtitles ? "segments" : "data units", (unsigned long long)last.segmentsOrUnits,
                        subtitles ? (", page compositions: " + std::to_string(last.pages)).c_str() : "");
        }
        std::printf("files written: %llu, %.1f MiB\n", (unsigned long long)last.files,
                    double(last.outputBytes) / (1024.0 * 1024.0));
    };
    return bench::runRounds(options, scan, report);
}
