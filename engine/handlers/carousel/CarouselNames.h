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

namespace orv {

// The names "UserNetworkMessages.xml" gives the fields of the download messages (ISO/IEC 13818-6,
// TR 101 202).

inline constexpr NameRow kDsmccTypeRows[] = {
    nameRow(0x01, "U-N Config"), nameRow(0x02, "U-N Session"), nameRow(0x03, "Download"),
    nameRow(0x04, "SDB"),        nameRow(0x05, "PassThru"),    nameRange(0x80, 0xFF, "User"),
};
inline constexpr NameTable kDsmccTypeNames{kDsmccTypeRows, "Reserved"};

// The 2-bit originator of a transactionId.
inline constexpr NameRow kOriginatorRows[] = {
    nameRow(0, "Client"), nameRow(1, "Server"), nameRow(2, "Network"), nameRow(3, "Reserved"),
};
inline constexpr NameTable kOriginatorNames{kOriginatorRows, "Reserved"};

inline constexpr NameRow kCompatibilityDescriptorTypeRows[] = {
    nameRow(0x00, "Pad Descriptor"),
    nameRow(0x01, "System Hardware descriptor"),
    nameRow(0x02, "System Software descriptor"),
    nameRange(0x03, 0x3F, "Reserved"),
    nameRange(0x40, 0xFF, "User Defined"),
};
inline constexpr NameTable kCompatibilityDescriptorTypeNames{kCompatibilityDescriptorTypeRows, "Reserved"};

inline constexpr NameRow kSpecifierTypeRows[] = {
    nameRow(0x01, "IEEE OUI"),
    nameRange(0x80, 0xFF, "User Defined"),
};
inline constexpr NameTable kSpecifierTypeNames{kSpecifierTypeRows, "Reserved"};

// The kind an IOR's type_id names (decodeObjectKind).
inline constexpr NameRow kObjectKindRows[] = {
    nameRow(1, "DIR"), nameRow(2, "FIL"), nameRow(3, "STR"), nameRow(4, "SRG"), nameRow(5, "STE"),
};
inline constexpr NameTable kObjectKindNames{kObjectKindRows, "Invalid"};

// profileId_tag of a tagged profile and componentId_tag of a ConnBinder.
inline constexpr NameRow kProfileTagRows[] = {
    nameRow(0x49534F06, "BIOP Profile Body"),
    nameRow(0x49534F05, "Lite Options Profile Body"),
    nameRow(0x49534F40, "TAG_ConnBinder"),
};
inline constexpr NameTable kProfileTagNames{kProfileTagRows, "Unknown"};

// Tap uses as the messages document names them (two differ from the stream object's names).
inline constexpr NameRow kMessageTapUseRows[] = {
    nameRow(0x00, "Unknown"),
    nameRow(0x01, "MPEG_TS_UP_USE"),
    nameRow(0x02, "MPEG_TS_DOWN_USE"),
    nameRow(0x07, "DOWNLOAD_CTRL_DOWN_USE"),
    nameRow(0x0A, "DOWNLOAD_CTRL_DATA_USE"),
    nameRow(0x0B, "STR_NPT_USE"),
    nameRow(0x0C, "STR_STATUS_AND_EVENT_USE"),
    nameRow(0x0D, "STR_EVENT_USE"),
    nameRow(0x16, "BIOP_DELIVERY_PARA_USE"),
    nameRow(0x17, "BIOP_OBJECT_USE"),
    nameRow(0x19, "BIOP_PROGRAM_USE"),
    nameRow(0x20, "BIOP_DNL_CTRL_USE"),
};
inline constexpr NameTable kMessageTapUseNames{kMessageTapUseRows, "UNKNOWN"};

}  // namespace orv
