#pragma once

// How the list reports read the PID usage map: the record of a PID (the one added first), every
// record in the map's order, and the marks of a record. One place, so that the reports do not
// depend on how the map keeps its records.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/model/store/SIModel.h"

namespace orv::usage {

// The functions are templates so that only the branch matching the map's shape is compiled.

// The record added first for the PID, or null (also for a null map).
template <class Map>
const PidUsageRecord* find(const Map* map, uint16_t pid)
{
    if (map == nullptr)
        return nullptr;
    if constexpr (requires { map->get(pid); }) {
        return map->get(pid);
    } else {
        const auto it = map->lower_bound(pid);
        return it != map->end() && it->first == pid ? &it->second : nullptr;
    }
}

template <class Map>
bool contains(const Map* map, uint16_t pid)
{
    return find(map, pid) != nullptr;
}

// Every record, in the map's order (all of them: nothing is dropped past a fixed count).
template <class Map>
std::vector<const PidUsageRecord*> records(const Map* map)
{
    if (map == nullptr)
        return {};
    if constexpr (requires { map->values(); }) {
        return map->values();
    } else {
        std::vector<const PidUsageRecord*> all;
        all.reserve(map->size());
        for (const auto& entry : *map)
            all.push_back(&entry.second);
        return all;
    }
}

// The marks the PSI gives a PID: a PMT PID, a PID of PSI/SI sections, the PCR PID of a program, a
// PID that a program lists; false where the map does not keep them.
template <class Record>
bool isPmt(const Record& r)
{
    if constexpr (requires { r.isPmt; })
        return r.isPmt != 0;
    else
        return false;
}
template <class Record>
bool isSi(const Record& r)
{
    if constexpr (requires { r.isSi; })
        return r.isSi != 0;
    else
        return false;
}
template <class Record>
bool isPcr(const Record& r)
{
    if constexpr (requires { r.isPcr; })
        return r.isPcr != 0;
    else
        return false;
}
template <class Record>
bool isProgramPid(const Record& r)
{
    if constexpr (requires { r.isProgramPid; })
        return r.isProgramPid != 0;
    else
        return false;
}

// The programs that list the PID, in order (at most the ones the record keeps).
template <class Record>
std::vector<uint16_t> programs(const Record& r)
{
    if constexpr (requires { r.programs; r.referenceCount; }) {
        const std::size_t listed = r.referenceCount < r.programs.size() ? r.referenceCount : r.programs.size();
        return std::vector<uint16_t>(r.programs.begin(), r.programs.begin() + static_cast<std::ptrdiff_t>(listed));
    } else {
        return {};
    }
}

template <class Record>
uint32_t referenceCount(const Record& r)
{
    if constexpr (requires { r.referenceCount; })
        return r.referenceCount;
    else
        return 1;
}

} // namespace orv::usage
