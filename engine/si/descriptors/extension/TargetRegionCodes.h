#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

// Bytes of region codes that a target region of region_depth 0 to 3 carries in a
// target_region_descriptor entry: none, primary, primary and secondary, primary, secondary and
// the 16-bit tertiary code.
constexpr size_t regionCodesLength(uint8_t regionDepth)
{
    constexpr size_t kLengths[4] = {0, 1, 2, 4};
    return kLengths[regionDepth & 3];
}

}  // namespace orv
