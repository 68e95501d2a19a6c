/*
 * Maps table_id values to the short names of the tables they introduce, as compile-time rows
 * wrapped in one name table. Several ids share a name, as 0x42 and 0x46 are both "SDT", so a name
 * can't be turned back into one id.
 */
#pragma once

#include "engine/si/names/NameTable.h"

namespace orv {

// Short names of table_id values (ISO/IEC 13818-1, EN 300 468, ETSI TS 102 809).
inline constexpr NameRow kTableIdRows[] = {
    nameRow(0x00, "PAT"),
    nameRow(0x01, "CAT"),
    nameRow(0x02, "PMT"),
    nameRow(0x03, "TSDT"),
    nameRange(0x3A, 0x3E, "DSMCC"),
    nameRow(0x40, "NIT"),
    nameRow(0x41, "NIT"),
    nameRow(0x42, "SDT"),
    nameRow(0x46, "SDT"),
    nameRow(0x4A, "BAT"),
    nameRow(0x4E, "EITpf"),
    nameRow(0x4F, "EITpf"),
    nameRange(0x50, 0x6F, "EITsch"),
    nameRow(0x70, "TDT"),
    nameRow(0x71, "RST"),
    nameRow(0x72, "Stuffing"),
    nameRow(0x73, "TOT"),
    nameRow(0x74, "AIT"),
    nameRow(0x75, "Container"),
    nameRow(0x76, "RCT"),
    nameRow(0x77, "CID"),
    nameRow(0x78, "FEC"),
    nameRow(0x79, "RNS"),
    nameRow(0x7A, "IFEC"),
    nameRow(0x7E, "DISC"),
    nameRow(0x7F, "SIS"),
    nameRange(0x80, 0xFE, "Private"),
};
// Ids such as 0x04 to 0x39, 0x3F and 0xFF have no row.
inline constexpr NameTable kTableIdNames{kTableIdRows, "Unknown"};

} // namespace orv
