#pragma once
// The peak resident memory of this process, for the tests and benchmarks that bound what a scan
// holds. Linux only: elsewhere the figures read 0 and the reset says it did nothing.

#include <cstdint>
#include <fstream>
#include <string>

namespace orv::test {

// The peak resident memory so far (VmHWM), in bytes; 0 when the system does not offer it.
inline uint64_t peakRssBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

// The peak counts from here on (Linux 4.0 and later). False when the mark could not be reset.
inline bool resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear);
}

}  // namespace orv::test
