#pragma once

// What the PID list reads of the hidden-PID tracker: for a PID that no table announces, what its
// private section dumper found on it. The tracker offers this; without one every hidden PID is of
// unknown type.

#include <array>
#include <cstdint>

namespace orv {

struct HiddenPidRecord {
    static constexpr int kMaxEntries = 16;
    bool hasTables = false;  // the dumper found sections: the record is valid
    uint8_t tableIdCount = 0;
    std::array<uint8_t, kMaxEntries> tableIds{};
    // The 16-bit identifier (table_id_extension) of each table_id, in the same order.
    uint8_t identifierCount = 0;
    std::array<uint16_t, kMaxEntries> identifiers{};
};

class HiddenPidRecords {
public:
    virtual ~HiddenPidRecords() = default;
    // The record of the PID's dumper (valid until the next call), or null.
    virtual const HiddenPidRecord* findRecord(uint16_t pid) = 0;
};

} // namespace orv
