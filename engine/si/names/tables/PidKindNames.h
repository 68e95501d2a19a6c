#pragma once

#include "engine/si/names/NameTable.h"

namespace orv {

// Names of the PIDs that MPEG-2 systems and EN 300 468 reserve (the PID lists and the PID summary
// name a reserved PID by them).
inline constexpr NameRow kPidKindRows[] = {
    nameRow(0x0000, "PAT"),
    nameRow(0x0001, "CAT"),
    nameRow(0x0002, "TSDT"),
    nameRange(0x0003, 0x000F, "Reserved"),
    nameRow(0x0010, "NIT"),
    nameRow(0x0011, "SDT/BAT"),
    nameRow(0x0012, "EIT"),
    nameRow(0x0013, "RST"),
    nameRow(0x0014, "TOT/TDT"),
    nameRow(0x0015, "network synchronization"),
    nameRow(0x0016, "RNT"),
    nameRange(0x0017, 0x0018, "Reserved"),
    nameRow(0x001C, "Inband Signalling"),
    nameRow(0x001D, "Measurement"),
    nameRow(0x001E, "DIT"),
    nameRow(0x001F, "SIT"),
    nameRow(0x1FFF, "Null Packets"),
};
inline constexpr NameTable kPidKindNames{kPidKindRows, "???"};

constexpr const char* pidKindName(std::uint16_t pid) { return lookupName(kPidKindNames, pid); }

} // namespace orv
