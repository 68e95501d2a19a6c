#pragma once

// The short texts that the result lists of the SI model show for coded values: data only,
// searched by the one first-row-wins lookup. The lists keep their own short forms (a list cell is
// narrow), apart from the DVB registry names that the SI tree shows.

#include <array>
#include <cstdint>

#include "engine/si/names/NameTable.h"

namespace orv::list_texts {

// service_type, as the service lists show it.
inline constexpr std::array kServiceTypeRows{
    nameRow(0x00, "0x0"),        nameRow(0x01, "TV"),          nameRow(0x02, "Radio"),     nameRow(0x03, "Text"),
    nameRow(0x04, "NVOD"),       nameRow(0x05, "NVOD"),        nameRow(0x06, "Mosaic"),    nameRow(0x07, "Radio"),
    nameRow(0x08, "SRM"),        nameRow(0x09, "0x9"),         nameRow(0x0A, "Radio(HD)"), nameRow(0x0B, "Mosaic(HD)"),
    nameRow(0x0C, "Data"),       nameRow(0x0D, "CI"),          nameRow(0x0E, "RCS"),       nameRow(0x0F, "RCS"),
    nameRow(0x10, "MHP"),        nameRow(0x11, "TV(HD)"),      nameRow(0x12, "0x12"),      nameRow(0x13, "0x13"),
    nameRow(0x14, "0x14"),       nameRow(0x15, "0x15"),        nameRow(0x16, "TV"),        nameRow(0x17, "NVOD"),
    nameRow(0x18, "NVOD"),       nameRow(0x19, "TV(HD)"),      nameRow(0x1A, "NVOD"),      nameRow(0x1B, "NVOD"),
    nameRow(0x1C, "TV(3D)"),     nameRow(0x1D, "NVOD(3D)"),    nameRow(0x1E, "NVOD(3D)"),  nameRange(0x80, 0xFE, "User"),
};
inline constexpr NameTable kServiceTypes{kServiceTypeRows, "-"};

// running_status of an SDT service.
inline constexpr std::array kServiceRunningRows{nameRow(0, "und"),     nameRow(1, "stopped"), nameRow(2, "starting"),
                                                nameRow(3, "paused"),  nameRow(4, "running"), nameRow(5, "off-air")};
inline constexpr NameTable kServiceRunning{kServiceRunningRows, "-"};

// Content management state of a service (0 has none).
inline constexpr std::array kServiceContentManagementRows{nameRow(1, "Free(EPN)"), nameRow(2, "FreeAccess"),
                                                          nameRow(3, "Managed")};
inline constexpr NameTable kServiceContentManagement{kServiceContentManagementRows, "-"};

// linkage_type, long form (the linkage lists' sentences).
inline constexpr std::array kLinkageTypeRows{
    nameRow(0x01, "Information service"),
    nameRow(0x02, "EPG service"),
    nameRow(0x03, "CA replacement service"),
    nameRow(0x04, "TS Network/Bouquet SI"),
    nameRow(0x05, "Service replacement"),
    nameRow(0x06, "Data broadcast"),
    nameRow(0x07, "RCS Map"),
    nameRow(0x08, "Mobile hand-over"),
    nameRow(0x09, "SSU"),
    nameRow(0x0A, "TS SSU BAT or NIT"),
    nameRow(0x0B, "IP/MAC notification service"),
    nameRow(0x0C, "TS INT BAT or NIT"),
    nameRow(0x0D, "Event"),
    nameRow(0x0E, "Extended event"),
    nameRange(0x80, 0xFE, "User defined"),
};
inline constexpr NameTable kLinkageTypes{kLinkageTypeRows, "Reserved"};

constexpr const char* linkageTypeName(uint8_t linkageType)
{
    return lookupName(kLinkageTypes, linkageType);
}

// The linkage types DVB reserves: 0x00, 0x0F to 0x7F and 0xFF.
constexpr bool isReservedLinkageType(uint8_t linkageType)
{
    return linkageType == 0x00 || (linkageType >= 0x0F && linkageType <= 0x7F) || linkageType == 0xFF;
}

// linkage_type as a service list comment names it: the long form, with the types DVB keeps for
// future use (0x0F to 0x7F) told apart from 0x00 and 0xFF.
constexpr const char* serviceLinkageTypeText(uint8_t linkageType)
{
    return linkageType >= 0x0F && linkageType <= 0x7F ? "Reserved Linkage" : linkageTypeName(linkageType);
}

// change_type of a network_change_notify_descriptor; 4 to 7 and 12 to 15 are reserved and shown
// with their value.
inline constexpr std::array kChangeTypeRows{
    nameRow(0, "Message Only"),
    nameRow(1, "Minor - Default"),
    nameRow(2, "Minor - Multiplex removed"),
    nameRow(3, "Minor - Service changed"),
    nameRow(8, "Major - Default"),
    nameRow(9, "Major - Multiplex frequency changed"),
    nameRow(10, "Major - Multiplex coverage changed"),
    nameRow(11, "Major - Multiplex addition"),
};
inline constexpr NameTable kChangeTypes{kChangeTypeRows, nullptr};

// receiver_category of a network change.
inline constexpr std::array kReceiverCategoryRows{nameRow(0, "All"), nameRow(1, "T2/S2/C2")};
inline constexpr NameTable kReceiverCategories{kReceiverCategoryRows, "Reserved"};

// running_status of an EIT event.
inline constexpr std::array kEventRunningRows{nameRow(0, "undefined"), nameRow(1, "not running"),
                                              nameRow(2, "starting"),  nameRow(3, "pausing"),
                                              nameRow(4, "running"),   nameRow(5, "off-air")};
inline constexpr NameTable kEventRunning{kEventRunningRows, "Reserved"};

// Content management state of an event (0 shows nothing).
inline constexpr std::array kEventContentManagementRows{nameRow(0, ""), nameRow(1, "Free Access EPN"),
                                                        nameRow(2, "Free Access"), nameRow(3, "Managed Copy")};
inline constexpr NameTable kEventContentManagement{kEventContentManagementRows, "Unknown"};

}  // namespace orv::list_texts
