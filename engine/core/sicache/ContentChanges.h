#pragma once

#include <cstdint>
#include <vector>

#include "engine/si/tables/TableContent.h"

namespace orv {

// How often a sub-table's content changed while its version_number stayed (the sections of the
// version sent again with other content, in any number of sections): a broadcaster's fault, as
// the content of a version is fixed, and a receiver that holds the version keeps the content it
// had (CollectedSectionSet counts it, apart for each version_number). A change is a state of the
// content that differs from the one sent before it, so a table that flips between two contents
// counts each flip.
struct ContentChanges {
    uint8_t tableId = 0xFF;
    uint16_t extension = 0xFFFF;  // table_id_extension of the sub-table
    uint16_t pid = 0x1FFF;
    uint8_t version = 0;          // the version_number the changes were made under
    uint64_t changes = 0;
    // What the first change changed against the content held: its first few entries, and how
    // many entries it changed in all.
    std::vector<ContentChange> first;
    uint32_t firstCount = 0;
};

}  // namespace orv
