// Throughput of the demultiplexer road: the engine's file source reading the file into the packet
// ring, the demux read thread routing every packet (PID statistics, latest-PCR store) and
// assembling the sections of the SI PIDs into record rings, which it empties itself between two
// packets, as a file scan does. The input is a real capture repeated to the asked size in a
// temporary folder (removed at the end). The plain read of the same file in 1 MiB blocks, timed in
// the same run, is the yardstick: on a noisy machine the ratio of the two is the figure that
// matters.
//
// usage: bench_demux [--capture FILE] [--size-mib N] [--dir DIR] [--input FILE] [--rounds N]
//                    [--source ring|blocks] [--pcr off|analysis|dumps]
// --source ring (default): the engine's file source reading into the engine's packet ring, with
//   its end-of-input drain;
// --source blocks: the benchmark's own source, 256 KiB blocks handed out in place (no ring copy).
// --pcr analysis: the router also feeds the PCR analyser; dumps: and the analyser writes every
//   PCR PID's "pcrs.txt" into a temporary folder (removed at the end).
// --input scans an existing 188-byte stream as it is (nothing is made, nothing removed).
// The last line is machine-readable:
//   throughput_mb_s=<n> read_ratio=<scan time / plain read time> peak_rss_mib=<n> cpu_s_per_gib=<n>

#include "BenchCommon.h"
#include "FileBlockSource.h"
#include "RingInput.h"

#include "engine/core/common/OutputFolders.h"
#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/demux/SectionPump.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/scan/FileSource.h"
#include "engine/model/timing/PcrAnalyser.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdlib.h>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

// The section consumer, in step with the demultiplexer as the engine's file scan is: the buffers
// announce completed sections on a queue, and the demux read thread, between two packets, reads
// every record of every buffer announced (a notification lost to a full queue loses nothing).
// A ring announces itself once until its reader answers: a drain that did not answer would never
// be told of the ring again, which would fill and hold the demux read thread, its only reader,
// waiting for room for good.
class SectionDrain final : public SectionPump {
public:
    PointerQueue queue;

    bool sectionsWaiting() override { return queue.pushCount() != seen_; }
    void pumpSections(const std::atomic<bool>&) override
    {
        seen_ = queue.pushCount();
        void* item = nullptr;
        while (queue.tryPop(item) == 0)
            if (item != nullptr)
                drain(*static_cast<DemuxBuffer*>(item));
    }
    void wake() override {}

    void drain(DemuxBuffer& demuxBuffer)
    {
        FilterHandle* owners[16];
        size_t count;
        int crcOk;
        uint16_t pid;
        uint32_t length;
        demuxBuffer.ring()->takeAnnouncement();
        while (!demuxBuffer.ring()->empty()) {
            if (demuxBuffer.readSection(owners, 16, count, crcOk, pid, buffer_.data(), buffer_.size(), length) == 0) {
                ++sections;
                crcErrors += crcOk ? 0 : 1;
            }
        }
    }

    uint64_t sections = 0;
    uint64_t crcErrors = 0;

private:
    uint64_t seen_ = 0;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(8192);
};

enum class PcrMode { Off, Analysis, Dumps };

struct ScanResult {
    bool ok = false;
    uint32_t pcrPids = 0;
    uint64_t byteRate = 0;  // the stream clock's
    double wall = 0, cpu = 0;
    uint64_t packets = 0, counted = 0, sections = 0, crcErrors = 0;
    uint32_t ccErrors = 0, transportErrors = 0;
};

using bench::RingInput;

// The benchmark's own source: the file read in 256 KiB blocks handed out in place.
class BlockInput {
public:
    explicit BlockInput(const std::string& path) : source_(path) {}
    PacketSource* source() { return &source_; }
    bool open() { return source_.open(); }
    void waitUntilDrained() { source_.waitUntilDrained(); }
    void join() { source_.join(); }

private:
    bench::FileBlockSource source_;
};

// The PCR analyser a run asks for (none when off), dumping into the folder when asked to.
struct PcrSetup {
    OutputFolders folders;
    std::unique_ptr<PcrAnalyser> analyser;
    PcrSetup(PcrMode mode, const std::string& dumpFolder, const std::string& input)
    {
        folders.setDemultiplexedFolder(dumpFolder.c_str());
        if (mode != PcrMode::Off)
            analyser = newPcrAnalyser(&folders);
        if (mode == PcrMode::Dumps)
            analyser->beginDump(input.c_str());
    }
};

// One scan of the file: reader thread, demux read thread, one dispatch thread; SI PIDs filtered.
template <class Input>
ScanResult scanOnce(const std::string& path, PcrMode pcrMode, const std::string& dumpFolder)
{
    ScanResult result;
    PidStatistics stats;
    Input input(path);
    PcrSetup pcr(pcrMode, dumpFolder, path);
    PcrAnalyser* analyser = pcr.analyser.get();
    TsDemux demux(input.source(), &stats, analyser, nullptr);
    SectionDrain drain;
    demux.setSectionPump(&drain);
    std::vector<std::unique_ptr<PidChannel>> channels;
    std::vector<std::unique_ptr<DemuxBuffer>> buffers;
    std::vector<std::unique_ptr<FilterHandle>> handles;
    // Every bit masked: the section match accepts every section.
    const uint8_t zero[8] = {};
    const uint8_t any[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint16_t pid : {0x00, 0x01, 0x10, 0x11, 0x12, 0x14}) {
        channels.push_back(demux.newPidChannel(kSectionChannel));
        buffers.push_back(demux.newSectionBuffer(65536));
        handles.push_back(demux.newFilterHandle(0));
        buffers.back()->setNotifyQueue(&drain.queue);
        channels.back()->setBuffer(buffers.back().get());
        handles.back()->setMatch(8, zero, any);
        channels.back()->addFilter(handles.back().get());
        channels.back()->attach(pid);
    }
    const double cpu0 = bench::cpuSeconds();
    const auto t0 = Clock::now();
    demux.start();
    if (input.open()) {
        input.waitUntilDrained();
        result.wall = std::chrono::duration<double>(Clock::now() - t0).count();
        result.cpu = bench::cpuSeconds() - cpu0;
        result.ok = true;
        demux.stop();
        input.join();
    }
    for (auto& b : buffers)
        drain.drain(*b);  // whatever the last announcements left
    demux.setSectionPump(nullptr);
    for (auto& c : channels)
        c->detach();
    result.packets = demux.router().getPacketCount();
    result.counted = stats.getTotalPackets();
    result.sections = drain.sections;
    result.crcErrors = drain.crcErrors;
    result.ccErrors = stats.getCcErrorsTotal();
    result.transportErrors = stats.getTransportErrorsTotal();
    if (analyser != nullptr) {
        analyser->endDump();
        result.pcrPids = uint32_t(analyser->collect());
        result.byteRate = demux.router().clock().byteRate().value_or(0);
    }
    return result;
}

// The router's own cost per packet: 32 MiB of the capture, in memory, routed 8 times over.
double routerNsPerPacket(const std::string& capture, PcrMode pcrMode, const std::string& dumpFolder)
{
    std::ifstream in(capture, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    data.resize(std::min<size_t>(data.size() - data.size() % 188, 32u << 20));
    if (data.empty())
        return 0;
    PidStatistics stats;
    LastPcrStore last;
    PcrSetup pcr(pcrMode, dumpFolder, capture);
    PcrAnalyser* analyser = pcr.analyser.get();
    PacketRouter router(&stats, analyser, &last);
    const auto t0 = Clock::now();
    uint64_t packets = 0;
    for (int pass = 0; pass < 8; ++pass) {
        std::lock_guard lock(router.mutex());
        for (size_t off = 0; off < data.size(); off += 188, ++packets)
            router.routeLocked(data.data() + off, 188);
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(packets);
    if (analyser != nullptr)
        analyser->endDump();
    return ns;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Options options;
    bool useRing = true;
    PcrMode pcrMode = PcrMode::Off;
    options.extra = [&](const std::string& name, const std::string& value) {
        if (name == "--source") {
            useRing = value != "blocks";
            return true;
        }
        if (name == "--pcr") {
            pcrMode = value == "dumps" ? PcrMode::Dumps : value == "analysis" ? PcrMode::Analysis : PcrMode::Off;
            return true;
        }
        return false;
    };
    if (!bench::parseOptions(argc, argv, options))
        return 2;
    std::string dumpFolder = (std::filesystem::temp_directory_path() / "orv-bench-pcr-XXXXXX").string();
    if (pcrMode == PcrMode::Dumps && mkdtemp(dumpFolder.data()) == nullptr)
        return 2;
    struct RemoveFolder {
        std::string path;
        bool active;
        ~RemoveFolder()
        {
            std::error_code ignored;
            if (active)
                std::filesystem::remove_all(path, ignored);
        }
    } removeDumps{dumpFolder, pcrMode == PcrMode::Dumps};
    ScanResult last{};
    auto scan = [&](const std::string& path) {
        last = useRing ? scanOnce<RingInput>(path, pcrMode, dumpFolder) : scanOnce<BlockInput>(path, pcrMode, dumpFolder);
        return bench::ScanTiming{last.ok, last.wall, last.cpu};
    };
    auto report = [&] {
        std::printf("packets routed: %llu (statistics: %llu), sections delivered: %llu, CRC errors: %llu\n",
                    (unsigned long long)last.packets, (unsigned long long)last.counted,
                    (unsigned long long)last.sections, (unsigned long long)last.crcErrors);
        std::printf("continuity errors: %u, transport errors: %u\n", last.ccErrors, last.transportErrors);
        if (pcrMode != PcrMode::Off)
            std::printf("PCR analysis%s: %u PCR PIDs, stream rate %llu bytes/s\n",
                        pcrMode == PcrMode::Dumps ? " with dump files" : "", last.pcrPids,
                        (unsigned long long)last.byteRate);
        if (useRing)
            std::printf("source: file source into the packet ring, %zu-byte reads\n", FileSource::kReadSize);
        else
            std::printf("source: 256 KiB blocks in place\n");
        std::printf("router alone, packets in cache: %.1f ns per packet\n", routerNsPerPacket(options.capture, pcrMode, dumpFolder));
    };
    return bench::runRounds(options, scan, report);
}
