#pragma once

#include <cstdint>

namespace orv {

// How often a sub-table's version came again in another number of sections (another
// last_section_number under the same version_number and table_id_extension) during the input: a
// broadcaster's fault, as the content of a version is fixed (CollectedSectionSet counts it, apart
// for each version_number).
struct SectionCountChanges {
    uint8_t tableId = 0xFF;
    uint16_t extension = 0xFFFF;  // table_id_extension of the sub-table
    uint16_t pid = 0x1FFF;
    uint8_t version = 0;          // the version_number the changes were made under
    uint64_t changes = 0;
    uint16_t fewest = 0;          // the fewest and most sections (last_section_number + 1) the
    uint16_t most = 0;            // version came in
};

}  // namespace orv
