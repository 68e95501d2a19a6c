#pragma once

// The file descriptors of the test process: how many are open now, and a lower limit on them for
// a while (RLIMIT_NOFILE's soft limit, put back as it was when the limit goes), so that a test can
// show what a scan holds open and what it does when none is left.

#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <system_error>

namespace orv::test {

// Descriptors open in the process now (Linux).
inline size_t openDescriptors()
{
    size_t n = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++n;
    return n;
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
