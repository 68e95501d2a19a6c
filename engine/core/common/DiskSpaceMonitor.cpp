/*
 * Asks the query afresh on each check and keeps no earlier answer, so the result follows the disk
 * as it fills.
 */
#include "engine/core/common/DiskSpaceMonitor.h"

#include <sys/statvfs.h>

namespace orv {

std::optional<uint64_t> DiskSpaceMonitor::statvfsFreeBytes(const std::string& path)
{
    struct statvfs info {};
    if (path.empty() || statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

DiskSpaceMonitor::DiskSpaceMonitor(FreeSpaceQuery query) : query_(std::move(query)) {}

void DiskSpaceMonitor::setPath(const std::string& folder)
{
    pathSet_ = !folder.empty();
    path_ = pathSet_ ? folder : std::string();
}

bool DiskSpaceMonitor::isDiskSpaceLow() const
{
    if (!pathSet_ || !query_)
        return false;
    const std::optional<uint64_t> freeBytes = query_(path_);
    if (!freeBytes)
        return false;
    // The shift drops a partial MiB: 2047.9 MiB free counts as 2047 and is low, exactly 2048 is
    // not.
    return (*freeBytes >> 20) < kMinimumFreeMiB;
}

} // namespace orv
