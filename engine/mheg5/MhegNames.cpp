/*
 * Looks a value up by linear search; the first matching row wins.
 */
#include "engine/mheg5/MhegNames.h"

namespace orv::mheg5 {

const char* mhegValueName(std::span<const MhegValueName> table, int32_t value) {
    for (const MhegValueName& row : table) {
        if (row.value == value) return row.name;
    }
    return "UNKNOWN";
}

}  // namespace orv::mheg5
