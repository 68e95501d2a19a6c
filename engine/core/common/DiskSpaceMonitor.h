#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orv {

// Watches the free space of the file system that holds the output folder set
// last; a scan is refused while it holds less than 2048 MiB.
class DiskSpaceMonitor {
public:
    // Free bytes available to the process on the file system holding a path;
    // nothing when the query fails.
    using FreeSpaceQuery = std::function<std::optional<uint64_t>(const std::string& path)>;

    static constexpr uint64_t kMinimumFreeMiB = 2048;

    // Asks statvfs (f_bavail x f_frsize).
    static std::optional<uint64_t> statvfsFreeBytes(const std::string& path);

    explicit DiskSpaceMonitor(FreeSpaceQuery query = statvfsFreeBytes);

    // An empty folder leaves the monitor without a path.
    void setPath(const std::string& folder);
    // True only when a path is set, the query answers, and it answers less than
    // 2048 MiB. A failing query never refuses a scan.
    bool isDiskSpaceLow() const;

    void setFreeSpaceQuery(FreeSpaceQuery query) { query_ = std::move(query); }
    bool hasPath() const { return pathSet_; }
    const std::string& path() const { return path_; }

private:
    FreeSpaceQuery query_;
    bool pathSet_ = false;
    std::string path_;
};

} // namespace orv
