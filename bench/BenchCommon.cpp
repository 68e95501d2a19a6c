/*
 * Runs a benchmark's timed rounds over one input file and prints the figures. parseOptions fills
 * the options, then runRounds makes the input by repeating a capture, or takes the one given, and
 * alternates a plain read with the caller's scan callback. The callback times itself, for which
 * cpuSeconds serves as a before-and-after reading; the minima are kept here. The report callback
 * comes after the last round, so it sees what the last scan left.
 */
#include "BenchCommon.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace orv::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Seconds to read the whole file in 1 MiB blocks; bytes gets its size.
double plainRead(const std::string& path, uint64_t& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    // Allocated and zeroed before the clock starts, so that cost stays out of the measured time.
    std::vector<uint8_t> block(1 << 20);
    bytes = 0;
    uint64_t sum = 0;
    const auto t0 = Clock::now();
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        // End of file and a read error both end the loop; bytes then holds what was read up to
        // there.
        if (n <= 0)
            break;
        bytes += uint64_t(n);
        sum += block[0];  // touch the data
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    ::close(fd);
    // Gives sum a visible use, so the additions cannot be optimised away. Each block adds at most
    // 255, so reaching this value would take over a million million blocks.
    if (sum == 0xFFFFFFFFFFFFull)
        std::puts("");
    return seconds;
}

// Only whole copies are written, so the file can pass sizeBytes by almost one copy: a 300 MiB
// capture asked for 1024 MiB gives 4 copies, about 1200 MiB.
bool makeInput(const std::string& capture, const std::string& path, uint64_t sizeBytes, uint64_t& written)
{
    std::ifstream in(capture, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Drops a partial last packet so that every copy starts on a packet boundary: 1000 bytes
    // become 940.
    data.resize(data.size() - data.size() % 188);
    // The size test comes first because it makes the index 188 valid; 0x47 is the transport stream
    // sync byte.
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

}  // namespace

bool parseOptions(int argc, char** argv, Options& options)
{
    // Fills only an empty field, so a program can set its own default capture before the call; the
    // command line, read later, overrides both.
    if (options.capture.empty())
        options.capture = std::string(ORV_STREAMS_DIR) + "/test-108.ts";
    if (options.dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        options.dir = tmp && *tmp ? tmp : "/tmp";
    }
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", name.c_str());
            return false;
        }
        const std::string value = argv[i + 1];
        // The common names are matched first, so extra is asked only about the others. Text that
        // is not a number gives 0 rounds, raised to 1.
        if (name == "--capture")
            options.capture = value;
        else if (name == "--size-mib")
            options.sizeMib = std::strtoull(value.c_str(), nullptr, 10);
        else if (name == "--dir")
            options.dir = value;
        else if (name == "--rounds")
            options.rounds = std::max(1, std::atoi(value.c_str()));
        else if (name == "--input")
            options.input = value;
        else if (!options.extra || !options.extra(name, value)) {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            return false;
        }
    }
    return true;
}

// Covers all threads of the process, so the difference of two readings can exceed the wall time
// between them.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A high-water mark since the process started: it never falls between rounds, and it includes the
// capture makeInput holds in memory.
double peakRssMib()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;  // KiB on Linux
}

int runRounds(const Options& options, const std::function<ScanTiming(const std::string& path)>& scan,
              const std::function<void()>& report)
{
    const bool made = options.input.empty();
    // The process id keeps the files of benchmarks running side by side apart.
    const std::string input = made ? options.dir + "/orv-bench-" + std::to_string(::getpid()) + ".ts" : options.input;
    uint64_t inputBytes = 0;
    if (made) {
        std::printf("capture: %s\n", options.capture.c_str());
        if (!makeInput(options.capture, input, options.sizeMib << 20, inputBytes)) {
            std::remove(input.c_str());
            return 1;
        }
    } else {
        // Opened at its end, so the position is the file's size.
        std::ifstream f(input, std::ios::binary | std::ios::ate);
        inputBytes = uint64_t(f.tellg());
    }
    std::printf("input: %s, %.1f MiB\n", input.c_str(), double(inputBytes) / (1 << 20));

    uint64_t readBytes = 0;
    plainRead(input, readBytes);  // settles the page cache
    double bestRead = 1e30, bestScan = 1e30, bestCpu = 0, leastCpu = 1e30;
    for (int round = 0; round < options.rounds; ++round) {
        bestRead = std::min(bestRead, plainRead(input, readBytes));
        const ScanTiming t = scan(input);
        if (!t.ok) {
            std::fprintf(stderr, "cannot scan %s\n", input.c_str());
            if (made)
                std::remove(input.c_str());
            return 1;
        }
        // bestCpu belongs to the round with the best wall time, while leastCpu is taken on its
        // own: rounds of 2.0 s wall with 3.0 s CPU and 2.2 s with 2.8 s give bestCpu 3.0 and
        // leastCpu 2.8.
        if (t.wall < bestScan) {
            bestScan = t.wall;
            bestCpu = t.cpu;
        }
        leastCpu = std::min(leastCpu, t.cpu);
        std::printf("round %d: scan %.3f s wall, %.3f s CPU\n", round + 1, t.wall, t.cpu);
    }
    // A made input is gone before report runs, so a report must not open it.
    if (made)
        std::remove(input.c_str());

    report();
    // Millions of bytes here, not MiB: 1 GiB scanned in 2 s is 537 MB/s.
    const double mbPerS = double(inputBytes) / bestScan / 1e6;
    std::printf("scan (best of %d): %.3f s wall, %.3f s CPU, %.0f MB/s\n", options.rounds, bestScan, bestCpu, mbPerS);
    std::printf("plain read in 1 MiB blocks (best of %d): %.3f s, %.0f MB/s\n", options.rounds, bestRead,
                double(inputBytes) / bestRead / 1e6);
    // The CPU time of a scan (user and system, every thread) for each GiB of input: the least of
    // the rounds, since a busy machine only ever adds to it.
    const double cpuPerGib = leastCpu / (double(inputBytes) / double(uint64_t(1) << 30));
    std::printf("scan CPU (least of %d): %.3f s, %.3f s per GiB\n", options.rounds, leastCpu, cpuPerGib);
    std::printf("throughput_mb_s=%.0f read_ratio=%.2f peak_rss_mib=%.1f cpu_s_per_gib=%.3f\n", mbPerS,
                bestScan / bestRead, peakRssMib(), cpuPerGib);
    return 0;
}

}  // namespace orv::bench
