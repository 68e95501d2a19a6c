/*
 * Holds compile-time tables that turn small coded fields into the words shown in the tree. Each
 * row array maps single codes or inclusive ranges to texts, and the NameTable after it joins those
 * rows with a second text for codes that no row covers. The array must come first, because the
 * table's initialiser names it. Array sizes are deduced, so a new row needs no count changed, but
 * its place matters if it overlaps an earlier row.
 */
#pragma once
// The texts of coded values that the descriptor content writers show from tables of their own
// rather than from the DVB registry names: data only, searched by the one first-row-wins lookup.

#include <array>

#include "engine/si/names/NameTable.h"

namespace orv::content_texts {

// satellite_delivery_system_descriptor.
inline constexpr std::array kPolarizationRows{nameRow(0, "H"), nameRow(1, "V"), nameRow(2, "L"), nameRow(3, "R")};
// Codes 0 to 3 fill a two-bit field completely: linear horizontal and vertical, then circular left
// and right.
inline constexpr NameTable kPolarization{kPolarizationRows, ""};

// The field is a single bit, so both of its values have a row.
inline constexpr std::array kModulationSystemRows{nameRow(0, "DVB-S"), nameRow(1, "DVB-S2")};
inline constexpr NameTable kModulationSystem{kModulationSystemRows, ""};

// Four rows cover the two-bit modulation type.
inline constexpr std::array kSatelliteModulationRows{nameRow(0, "Auto"), nameRow(1, "QPSK"), nameRow(2, "8PSK"),
                                                     nameRow(3, "16-QAM")};
inline constexpr NameTable kSatelliteModulation{kSatelliteModulationRows, ""};

// The rows cover the four-bit code from 0 to 15 without a gap; code 12, for example, falls in the
// range row and gives "Reserved". The ratios are not in order of size, as code 7 is 3/5 and
// follows 8/9, so the rows must not be sorted by ratio.
inline constexpr std::array kSatelliteFecRows{
    nameRow(0, "not defined"), nameRow(1, "1/2"), nameRow(2, "2/3"), nameRow(3, "3/4"),
    nameRow(4, "5/6"),         nameRow(5, "7/8"), nameRow(6, "8/9"), nameRow(7, "3/5"),
    nameRow(8, "4/5"),         nameRow(9, "9/10"), nameRange(10, 14, "Reserved"), nameRow(15, "no conv. Coding"),
};
inline constexpr NameTable kSatelliteFec{kSatelliteFecRows, ""};

// T2_delivery_system_descriptor.
inline constexpr std::array kSisoMisoRows{nameRow(0, "SISO"), nameRow(1, "MISO")};
// Codes above 1 have no row and give "Reserved".
inline constexpr NameTable kSisoMiso{kSisoMisoRows, "Reserved"};

// The order is that of the codes, not of the widths: 10 MHz is code 4, after 5 MHz. Code 6 and
// above give "Reserved".
inline constexpr std::array kT2BandwidthRows{nameRow(0, "8 MHz"), nameRow(1, "7 MHz"),  nameRow(2, "6 MHz"),
                                             nameRow(3, "5 MHz"), nameRow(4, "10 MHz"), nameRow(5, "1.712 MHz")};
inline constexpr NameTable kT2Bandwidth{kT2BandwidthRows, "Reserved"};

// The last three intervals were numbered after the classic four, so 1/128 is code 4 although it is
// the shortest. Code 7 gives "Reserved".
inline constexpr std::array kT2GuardIntervalRows{nameRow(0, "1/32"),  nameRow(1, "1/16"),   nameRow(2, "1/8"),
                                                 nameRow(3, "1/4"),   nameRow(4, "1/128"),  nameRow(5, "19/128"),
                                                 nameRow(6, "19/256")};
inline constexpr NameTable kT2GuardInterval{kT2GuardIntervalRows, "Reserved"};

// Codes do not rise with the size: 8k is 1, 4k is 2 and 1k is 3. Codes 6 and 7 give "Reserved".
inline constexpr std::array kT2TransmissionModeRows{nameRow(0, "2k"), nameRow(1, "8k"),  nameRow(2, "4k"),
                                                    nameRow(3, "1k"), nameRow(4, "16k"), nameRow(5, "32k")};
inline constexpr NameTable kT2TransmissionMode{kT2TransmissionModeRows, "Reserved"};

// DTS_descriptor surround_mode.
inline constexpr std::array kDtsSurroundModeRows{
    nameRow(0, "mono"),
    nameRow(2, "L + R (stereo)"),
    nameRow(3, "(L+R) + (L-R) (sum-difference)"),
    nameRow(4, "LT +RT (left and right total)"),
    nameRow(5, "C + L + R"),
    nameRow(6, "L + R+ S"),
    nameRow(7, "C + L + R+ S"),
    nameRow(8, "L + R+ SL+SR"),
    nameRow(9, "C + L + R+ SL+SR"),
};
// A code without a row, such as 10, is shown as "User defined".
inline constexpr NameTable kDtsSurroundMode{kDtsSurroundModeRows, "User defined"};

// FTA_content_management_descriptor: the state of do_not_scramble_flag (bit 2 of the code) and
// control_remote_access_over_internet (bits 1-0).
inline constexpr std::array kContentManagementStateRows{
    nameRow(0, "Free Access EPN"),
    nameRange(1, 3, "Managed Copy (with Encryption)"),
    nameRow(4, "Free Access No Encryption"),
    nameRow(5, "Not Specified"),
    nameRange(6, 7, "Unknown"),
};
// The eight combinations of the three bits are all covered. With the flag set and remote access 1
// the code is 4 + 1 = 5, "Not Specified"; with the flag clear and remote access 2 it is 2,
// "Managed Copy (with Encryption)".
inline constexpr NameTable kContentManagementState{kContentManagementStateRows, ""};

// URI_linkage_descriptor uri_linkage_type.
inline constexpr std::array kUriLinkageTypeRows{nameRow(0x00, "Online SDT CI++"), nameRow(0x01, "DVB-IPTV SD&S"),
                                                nameRange(0x80, 0xFF, "User")};
// Codes 0x02 to 0x7F lie between the rows and give "Reserved"; 0x80 and above give "User".
inline constexpr NameTable kUriLinkageType{kUriLinkageTypeRows, "Reserved"};

// NB_action of the network boot sub-descriptor of an MHEG-5 boot application.
inline constexpr std::array kNetworkBootActionRows{nameRow(0, "NoAction"), nameRow(1, "AutoBoot"),
                                                   nameRow(2, "EngineEvent")};
// Codes 0 to 2 are the ones with a row of their own.
inline constexpr NameTable kNetworkBootAction{kNetworkBootActionRows, ""};

}  // namespace orv::content_texts
