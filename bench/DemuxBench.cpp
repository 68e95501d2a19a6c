// Throughput of the input path built so far: a file read in 1 MiB blocks, the demux read thread
// routing every packet (PID statistics, latest-PCR store) and assembling the sections of the SI
// PIDs into record rings that a dispatch thread empties. The input is a real capture repeated to
// the asked size in a temporary folder (removed at the end). The plain read of the same file in
// 1 MiB blocks, timed in the same run, is the yardstick: on a noisy machine the ratio of the two
// is the figure that matters.
//
// usage: bench_demux [--capture FILE] [--size-mib N] [--dir DIR] [--input FILE] [--rounds N]
//                    [--source ring|blocks]
// --source ring (default): the engine's file source reading into the engine's packet ring, with
//   its end-of-input drain;
// --source blocks: the benchmark's own source, 256 KiB blocks handed out in place (no ring copy).
// --input scans an existing 188-byte stream as it is (nothing is made, nothing removed).
// The last line is machine-readable:
//   throughput_mb_s=<n> read_ratio=<scan time / plain read time> peak_rss_mib=<n>

#include "FileBlockSource.h"

#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/scan/FileSource.h"
#include "engine/core/scan/PacketRingBuffer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

// The section dispatch side: a queue of notified buffers and one thread that reads one record
// per notification, as the PID filter manager's dispatch thread does.
class Dispatcher {
public:
    PointerQueue queue;

    void run()
    {
        std::vector<uint8_t> buffer(8192);
        for (;;) {
            void* item = nullptr;
            if (queue.waitPop(item) != 0) {
                if (queue.isClosed())
                    return;
                continue;
            }
            if (item == nullptr)
                continue;
            // Everything the buffer holds: a notification dropped by a full queue loses nothing.
            auto* demuxBuffer = static_cast<DemuxBuffer*>(item);
            FilterHandle* owners[16];
            size_t count;
            int crcOk;
            uint16_t pid;
            uint32_t length;
            while (!demuxBuffer->ring()->empty()) {
                if (demuxBuffer->readSection(owners, 16, count, crcOk, pid, buffer.data(), buffer.size(), length) == 0) {
                    ++sections;
                    crcErrors += crcOk ? 0 : 1;
                }
            }
        }
    }
    void stop() { queue.close(); }

    uint64_t sections = 0;
    uint64_t crcErrors = 0;
};

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double peakRssMib()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;  // KiB on Linux
}

double plainRead(const std::string& path, uint64_t& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    std::vector<uint8_t> block(1 << 20);
    bytes = 0;
    uint64_t sum = 0;
    const auto t0 = Clock::now();
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n <= 0)
            break;
        bytes += uint64_t(n);
        sum += block[0];  // touch the data
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    ::close(fd);
    if (sum == 0xFFFFFFFFFFFFull)
        std::puts("");
    return seconds;
}

bool makeInput(const std::string& capture, const std::string& path, uint64_t sizeBytes, uint64_t& written)
{
    std::ifstream in(capture, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    data.resize(data.size() - data.size() % 188);
    if (data.size() < 188 * 2 || data[0] != 0x47 || data[188] != 0x47) {
        std::fprintf(stderr, "%s is not a 188-byte transport stream\n", capture.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    written = 0;
    while (written < sizeBytes && out) {
        out.write(data.data(), std::streamsize(data.size()));
        written += data.size();
    }
    return bool(out);
}

struct ScanResult {
    bool ok = false;
    double wall = 0, cpu = 0;
    uint64_t packets = 0, counted = 0, sections = 0, crcErrors = 0;
    uint32_t ccErrors = 0, transportErrors = 0;
};

// The engine's input path: the file source reads the file on its thread into the packet ring,
// which cuts it into packets for the demultiplexer; the end of the input is reported once the
// demultiplexer has routed every packet.
class RingInput {
public:
    explicit RingInput(const std::string& path) : path_(path), ring_(nullptr), source_(&ring_, nullptr) {}
    ~RingInput() { join(); }
    PacketSource* source() { return &ring_; }
    bool open()
    {
        source_.setProgressCallback([this](int32_t code, int32_t) {
            if (code != FileSource::kInputEnded)
                return;
            std::lock_guard lock(mutex_);
            ended_ = true;
            endedChanged_.notify_all();
        });
        return source_.open(path_.c_str()) == 0 && source_.start() == 0;
    }
    void waitUntilDrained()
    {
        std::unique_lock lock(mutex_);
        endedChanged_.wait(lock, [this] { return ended_; });
    }
    void join() { source_.close(); }

private:
    std::string path_;
    PacketRingBuffer ring_;
    FileSource source_;
    std::mutex mutex_;
    std::condition_variable endedChanged_;
    bool ended_ = false;
};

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

// One scan of the file: reader thread, demux read thread, one dispatch thread; SI PIDs filtered.
template <class Input>
ScanResult scanOnce(const std::string& path)
{
    ScanResult result;
    PidStatistics stats;
    Input input(path);
    TsDemux demux(input.source(), &stats, nullptr, nullptr);
    Dispatcher dispatch;
    std::thread dispatchThread([&] { dispatch.run(); });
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
        buffers.back()->setNotifyQueue(&dispatch.queue);
        channels.back()->setBuffer(buffers.back().get());
        handles.back()->setMatch(8, zero, any);
        channels.back()->addFilter(handles.back().get());
        channels.back()->attach(pid);
    }
    const double cpu0 = cpuSeconds();
    const auto t0 = Clock::now();
    demux.start();
    if (input.open()) {
        input.waitUntilDrained();
        result.wall = std::chrono::duration<double>(Clock::now() - t0).count();
        result.cpu = cpuSeconds() - cpu0;
        result.ok = true;
        demux.stop();
        input.join();
        for (auto& b : buffers)
            while (!b->ring()->empty())
                std::this_thread::yield();
    }
    dispatch.stop();
    dispatchThread.join();
    for (auto& c : channels)
        c->detach();
    result.packets = demux.router().getPacketCount();
    result.counted = stats.getTotalPackets();
    result.sections = dispatch.sections;
    result.crcErrors = dispatch.crcErrors;
    result.ccErrors = stats.getCcErrorsTotal();
    result.transportErrors = stats.getTransportErrorsTotal();
    return result;
}

// The router's own cost per packet: 32 MiB of the capture, in memory, routed 8 times over.
double routerNsPerPacket(const std::string& capture)
{
    std::ifstream in(capture, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    data.resize(std::min<size_t>(data.size() - data.size() % 188, 32u << 20));
    if (data.empty())
        return 0;
    PidStatistics stats;
    LastPcrStore last;
    PacketRouter router(&stats, nullptr, &last);
    const auto t0 = Clock::now();
    uint64_t packets = 0;
    for (int pass = 0; pass < 8; ++pass) {
        std::lock_guard lock(router.mutex());
        for (size_t off = 0; off < data.size(); off += 188, ++packets)
            router.routeLocked(data.data() + off, 188);
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(packets);
}

} // namespace

int main(int argc, char** argv)
{
    std::string capture = std::string(ORV_STREAMS_DIR) + "/test-108.ts";
    uint64_t sizeMib = 1024;
    std::string given;
    int rounds = 3;
    bool useRing = true;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--capture"))
            capture = argv[i + 1];
        else if (!std::strcmp(argv[i], "--size-mib"))
            sizeMib = std::strtoull(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--dir"))
            dir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--source"))
            useRing = std::strcmp(argv[i + 1], "blocks") != 0;
        else if (!std::strcmp(argv[i], "--input"))
            given = argv[i + 1];
    }
    const bool made = given.empty();
    const std::string input = made ? dir + "/orv-bench-" + std::to_string(::getpid()) + ".ts" : given;
    uint64_t inputBytes = 0;
    if (made) {
        std::printf("capture: %s\n", capture.c_str());
        if (!makeInput(capture, input, sizeMib << 20, inputBytes)) {
            std::remove(input.c_str());
            return 1;
        }
    } else {
        std::ifstream f(input, std::ios::binary | std::ios::ate);
        inputBytes = uint64_t(f.tellg());
    }
    std::printf("input: %s, %.1f MiB\n", input.c_str(), double(inputBytes) / (1 << 20));

    // Each round: a plain read, then a scan; the best of each counts (the machine may be busy).
    uint64_t readBytes = 0;
    plainRead(input, readBytes);  // settles the page cache
    double bestRead = 1e30, bestScan = 1e30, bestCpu = 0;
    ScanResult last{};
    for (int round = 0; round < rounds; ++round) {
        bestRead = std::min(bestRead, plainRead(input, readBytes));
        const ScanResult r = useRing ? scanOnce<RingInput>(input) : scanOnce<BlockInput>(input);
        if (!r.ok) {
            std::fprintf(stderr, "cannot open %s\n", input.c_str());
            return 1;
        }
        if (r.wall < bestScan) {
            bestScan = r.wall;
            bestCpu = r.cpu;
        }
        last = r;
        std::printf("round %d: scan %.3f s wall, %.3f s CPU\n", round + 1, r.wall, r.cpu);
    }
    if (made)
        std::remove(input.c_str());

    const double nsPerPacket = routerNsPerPacket(capture);
    const double mbPerS = double(inputBytes) / bestScan / 1e6;
    std::printf("packets routed: %llu (statistics: %llu), sections delivered: %llu, CRC errors: %llu\n",
                (unsigned long long)last.packets, (unsigned long long)last.counted, (unsigned long long)last.sections,
                (unsigned long long)last.crcErrors);
    std::printf("continuity errors: %u, transport errors: %u\n", last.ccErrors, last.transportErrors);
    if (useRing)
        std::printf("source: file source into the packet ring, %zu-byte reads\n", FileSource::kReadSize);
    else
        std::printf("source: 256 KiB blocks in place\n");
    std::printf("scan (best of %d): %.3f s wall, %.3f s CPU, %.0f MB/s\n", rounds, bestScan, bestCpu, mbPerS);
    std::printf("plain read in 1 MiB blocks (best of %d): %.3f s, %.0f MB/s\n", rounds, bestRead,
                double(inputBytes) / bestRead / 1e6);
    std::printf("router alone, packets in cache: %.1f ns per packet\n", nsPerPacket);
    std::printf("throughput_mb_s=%.0f read_ratio=%.2f peak_rss_mib=%.1f\n", mbPerS, bestScan / bestRead, peakRssMib());
    return 0;
}
