#pragma once

#include <cstdint>
#include <functional>

#include "engine/model/store/SIModel.h"

namespace orv {

class PidStatistics;

// Counts over the PID usage model for the stream health report.

// PIDs the PID usage map names (each once, however many uses it has) that never carried a packet,
// of them only those `counted` takes when it is given; 0 without a map or statistics.
int32_t countPidsWithoutData(const PidUsageMap* pidUsage, const PidStatistics* pidStatistics,
                             const std::function<bool(uint16_t pid)>& counted = {});
// PIDs 0x0005 to 0x1FFE that carried packets while no table named them (PidIdentity::referenced:
// never named, carried only while no version named them, or carried on after the last version
// that named them was replaced), leaving out the DVB SI PIDs 0x0010 to 0x0016 and 0x001C to
// 0x001F; 0 without a map or statistics.
int32_t countUnreferencedPids(const PidUsageMap* pidUsage, const PidStatistics* pidStatistics);

}  // namespace orv
