#pragma once

// How the list reports read the PID usage map: the record of a PID (the one added first), its
// program record, every record in the map's order, and the programs of a record.

#include <cstdint>
#include <vector>

#include "engine/model/store/SIModel.h"

namespace orv::usage {

// The record added first for the PID, or null (also for a null map).
inline const PidUsageRecord* find(const PidUsageMap* map, uint16_t pid)
{
    return map != nullptr ? map->get(pid) : nullptr;
}

// The record of what the PMTs list of the PID (beside any table record of it), or null.
inline const PidUsageRecord* findProgram(const PidUsageMap* map, uint16_t pid)
{
    return map != nullptr ? map->getProgramRecord(pid) : nullptr;
}

inline bool contains(const PidUsageMap* map, uint16_t pid)
{
    return map != nullptr && map->containsKey(pid);
}

// Every record, in the map's order (all of them: nothing is dropped past a fixed count).
inline std::vector<const PidUsageRecord*> records(const PidUsageMap* map)
{
    return map != nullptr ? map->values() : std::vector<const PidUsageRecord*>{};
}

// The programs that list the PID, in order (at most the ones the record keeps).
inline std::vector<uint16_t> programs(const PidUsageRecord& r)
{
    const std::size_t listed = r.referenceCount < r.programs.size() ? r.referenceCount : r.programs.size();
    return std::vector<uint16_t>(r.programs.begin(), r.programs.begin() + static_cast<std::ptrdiff_t>(listed));
}

} // namespace orv::usage
