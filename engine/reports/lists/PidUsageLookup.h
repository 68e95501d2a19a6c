#pragma once

// How the list reports read the PID usage map: what a PID is, and whether it was named while it
// was carried (every use of it, or what named it earlier), and every PID it names in the map's
// order.

#include <cstdint>
#include <vector>

#include "engine/model/store/SIModel.h"

namespace orv::usage {

// What the PID is (nothing named it, without a map).
inline PidIdentity whatIs(const PidUsageMap* map, uint16_t pid)
{
    return map != nullptr ? map->whatIs(pid) : PidIdentity{};
}

// Every PID the map names, each once, in the map's order (all of them: nothing is dropped past a
// fixed count).
inline std::vector<uint16_t> pids(const PidUsageMap* map)
{
    return map != nullptr ? map->pids() : std::vector<uint16_t>{};
}

} // namespace orv::usage
