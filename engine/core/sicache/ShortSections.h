#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

struct RoutedSection;

// The sections of an input that were too short for their table's fixed fields (holdsFixedFields):
// no table took them, and the end of the input names them, one record per (table_id, PID,
// table_id_extension) with how many came and the header of the first. At most kKept records; the
// sections of the sub-tables past them are only counted.
//
// Not locked: the SI cache keeps it under its lock and hands out copies.
class ShortSections {
public:
    static constexpr size_t kKept = 64;

    struct Record {
        uint8_t tableId = 0;
        uint16_t pid = 0;
        uint16_t tableIdExtension = 0;
        uint8_t versionNumber = 0;
        uint8_t sectionNumber = 0;
        uint16_t sectionLength = 0;  // of the first
        uint32_t count = 0;
    };

    void note(const RoutedSection& section);
    void clear();

    const std::vector<Record>& records() const { return records_; }
    // Sections of sub-tables past the kept records.
    uint64_t others() const { return others_; }

private:
    std::vector<Record> records_;
    uint64_t others_ = 0;
};

}  // namespace orv
