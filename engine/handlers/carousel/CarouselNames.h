#pragma once

// Names the carousel's own files print.

#include "engine/si/names/NameTable.h"

namespace orv {

// Tap uses as a stream object's text file names them (ISO/IEC 13818-6, TR 101 202).
inline constexpr NameRow kStreamObjectTapUseRows[] = {
    nameRow(0x00, "USE_UNKNOWN"),
    nameRow(0x01, "MPEG_TS_UP_USE"),
    nameRow(0x02, "MPEG_TS_DOWN_USE"),
    nameRow(0x07, "DOWNLOAD_CTRL_DOWN_USE"),
    nameRow(0x0A, "DOWNLOAD_DATA_DOWN_USE"),
    nameRow(0x0B, "STR_NPT_USE"),
    nameRow(0x0C, "STR_STATUS_AND_EVENT_USE"),
    nameRow(0x0D, "STR_EVENT_USE"),
    nameRow(0x0E, "STR_STATUS_USE"),
    nameRow(0x16, "BIOP_DELIVERY_PARA_USE"),
    nameRow(0x17, "BIOP_OBJECT_USE"),
    nameRow(0x18, "BIOP_ES_USE"),
    nameRow(0x19, "BIOP_PROGRAM_USE"),
    nameRow(0x20, "BIOP_DNL_CTRL_USE"),
};
inline constexpr NameTable kStreamObjectTapUseNames{kStreamObjectTapUseRows, ""};

}  // namespace orv
