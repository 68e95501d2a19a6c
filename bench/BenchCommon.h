#pragma once

// What the benchmark programs share: their options, the input they build (a real capture repeated
// to the asked size in a temporary folder), the plain read that serves as the yardstick, the
// rounds, and the report with its machine-readable last line.

#include <cstdint>
#include <functional>
#include <string>

namespace orv::bench {

struct Options {
    std::string capture;  // default: ../shared/streams/test-108.ts
    uint64_t sizeMib = 1024;
    std::string dir;      // where the input is made: $TMPDIR or /tmp
    std::string input;    // an existing stream scanned as it is (nothing made, nothing removed)
    int rounds = 3;
    // Options the common parser does not know, as name and value, for the program to read.
    std::function<bool(const std::string& name, const std::string& value)> extra;
};

// Reads "--name value" pairs; false (with a message) on one nobody knows.
bool parseOptions(int argc, char** argv, Options& options);

double cpuSeconds();
double peakRssMib();

// One timed scan of the input.
struct ScanTiming {
    bool ok = false;
    double wall = 0;
    double cpu = 0;
};

// Makes the input (unless one is given), then, each round, times a plain read of it in 1 MiB
// blocks and a scan; the best of each counts (the machine may be busy). Prints the rounds, then
// calls report (the program's own figures of its last scan), then the common figures and the
// last line:
//   throughput_mb_s=<n> read_ratio=<scan time / plain read time> peak_rss_mib=<n> cpu_s_per_gib=<n>
// (the CPU seconds, user and system, of the scan round that took the least, per GiB of input).
// Returns the program's exit code.
int runRounds(const Options& options, const std::function<ScanTiming(const std::string& path)>& scan,
              const std::function<void()>& report);

}  // namespace orv::bench
