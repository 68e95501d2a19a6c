/*
 * Compares the PIDs that tables name with the PIDs that carried packets, once from each side: one
 * count walks the usage map and asks the statistics, the other walks the PID range and asks both.
 * Neither changes what it reads.
 */
#include "engine/model/PidUsageCounts.h"

#include "engine/core/demux/PidStatistics.h"

namespace orv {

namespace {

constexpr uint16_t kPidCount = 0x2000;

}  // namespace

int32_t countPidsWithoutData(const PidUsageMap* pidUsage, const PidStatistics* pidStatistics,
                             const std::function<bool(uint16_t pid)>& counted)
{
    if (pidUsage == nullptr || pidStatistics == nullptr)
        return 0;
    // Every PID once, however many programs or tables name it.
    int32_t count = 0;
    for (const uint16_t pid : pidUsage->pids()) {
        if (pid >= kPidCount)
            continue;  // no statistics record
        // An empty function tests as false and lets every PID through; calling it would throw.
        if (!pidStatistics->getPidRecord(pid).isPresent() && (!counted || counted(pid)))
            ++count;
    }
    return count;
}

int32_t countUnreferencedPids(const PidUsageMap* pidUsage, const PidStatistics* pidStatistics)
{
    if (pidUsage == nullptr || pidStatistics == nullptr)
        return 0;
    int32_t count = 0;
    for (uint16_t pid = 0x0005; pid <= 0x1FFE; ++pid) {
        // PIDs 0x0017 to 0x001B lie between the two ranges and are counted.
        if ((pid >= 0x0010 && pid <= 0x0016) || (pid >= 0x001C && pid <= 0x001F))
            continue;
        if (pidStatistics->hasPackets(pid) && !pidUsage->whatIs(pid).referenced())
            ++count;
    }
    return count;
}

}  // namespace orv
