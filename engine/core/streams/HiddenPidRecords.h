#pragma once

// What the PID list reads of the hidden-PID tracker: for a PID that no table announces, whether it
// carries PES packets, or what its private section dumper found on it. The tracker offers this;
// without one every hidden PID is of unknown type.

#include <array>
#include <cstdint>
#include <string>

namespace orv {

struct HiddenPidRecord {
    static constexpr int kMaxEntries = 16;
    // The PID carries PES packets (of this stream_id, never 0): it has no dumper and no tables.
    uint8_t pesStreamId = 0;
    bool hasTables = false;  // the dumper found sections: the record is valid
    uint8_t tableIdCount = 0;
    std::array<uint8_t, kMaxEntries> tableIds{};
    // The 16-bit identifier (table_id_extension) of each table_id, in the same order.
    uint8_t identifierCount = 0;
    std::array<uint16_t, kMaxEntries> identifiers{};
    // The PID carries sections but was not read: why, in a row's words ("all 255 section filters in
    // use, none for PID 0x1A10"); empty when it was.
    std::string notRead;
};

class HiddenPidRecords {
public:
    virtual ~HiddenPidRecords() = default;
    // The record of the PID (valid until the next call), or null when nothing was learnt of it.
    virtual const HiddenPidRecord* findRecord(uint16_t pid) = 0;
};

} // namespace orv
