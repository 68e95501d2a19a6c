#pragma once

// How the list reports read the PID usage map: what a PID is, and since when (every use of it,
// or what named it earlier), and every record in the map's order.

#include <cstdint>
#include <vector>

#include "engine/model/store/SIModel.h"

namespace orv::usage {

// What the PID is (nothing named it, without a map).
inline PidIdentity whatIs(const PidUsageMap* map, uint16_t pid)
{
    return map != nullptr ? map->whatIs(pid) : PidIdentity{};
}

// Every record, in the map's order (all of them: nothing is dropped past a fixed count).
inline std::vector<const PidUsageRecord*> records(const PidUsageMap* map)
{
    return map != nullptr ? map->values() : std::vector<const PidUsageRecord*>{};
}

} // namespace orv::usage
