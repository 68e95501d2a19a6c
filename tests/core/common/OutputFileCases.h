#pragma once
// Helpers for tests of files the engine writes: a reporter that records what it is told of files
// it cannot write, a file size limit that makes every write past it fail as on a full disk, and
// the listing of what a folder holds.

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/common/OutputFile.h"

namespace orv::test {

// Connected for its lifetime; keeps every report.
class RecordingFailureReporter final : public OutputFailureReporter {
public:
    RecordingFailureReporter() { connectOutputFailureReporter(this); }
    ~RecordingFailureReporter() override { disconnectOutputFailureReporter(this); }
    void fileNotWritten(std::string_view path, std::string_view reason) override
    {
        std::lock_guard guard(lock);
        reports.push_back({std::string(path), std::string(reason)});
    }
    struct Report {
        std::string path;
        std::string reason;
    };
    std::mutex lock;
    std::vector<Report> reports;
};

// While it lives, no file of the process can grow past `bytes`: a write beyond fails with "File
// too large", as a write to a full folder fails with "No space left on device".
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t previousHandler_;
};

// Every entry below a folder but its folders, by its path relative to it (a link as a link).
inline std::set<std::string> entriesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory() || entry.is_symlink())
            names.insert(std::filesystem::relative(entry.path(), folder).string());
    return names;
}

} // namespace orv::test
