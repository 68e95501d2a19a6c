#pragma once

// The file descriptors of the test process: how many are open now, and a lower limit on them for
// a while (RLIMIT_NOFILE's soft limit, put back as it was when the limit goes), so that a test can
// show what a scan holds open and what it does when none is left; and how many threads it runs,
// so that a test can show that no thread of a scan is left.

#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <system_error>

namespace orv::test {

// The entries of a folder of /proc (Linux).
inline size_t procEntries(const char* folder)
{
    size_t n = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++n;
    return n;
}

// Descriptors open in the process now.
inline size_t openDescriptors()
{
    return procEntries("/proc/self/fd");
}

// Threads the process runs now, its main thread included.
inline size_t runningThreads()
{
    return procEntries("/proc/self/task");
}

class DescriptorLimit {
public:
    // At most `most` descriptors from now on (a lower limit already in force stays).
    explicit DescriptorLimit(rlim_t most)
    {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min(saved_.rlim_cur, most);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit saved_{};
};

}  // namespace orv::test
