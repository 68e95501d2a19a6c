/*
 * Names the holder or format behind a 32-bit registration format_identifier. fourCharCode() builds
 * the keys at compile time and lookupName() compares them as plain integers: "AC-3" has the bytes
 * 0x41, 0x43, 0x2D and 0x33 and becomes 0x41432D33. The value searched for must be assembled in
 * the same byte order, most significant first, or no row will match.
 */
#pragma once

#include "engine/si/names/NameTable.h"

namespace orv {

// Registration descriptor format_identifier values (SMPTE registration authority) and their holders.
inline constexpr NameRow kFormatIdentifierRows[] = {
    nameRow(fourCharCode("AC-3"), "AC-3"),
    nameRow(fourCharCode("ARRS"), "ARRS Arris Group, Inc."),
    nameRow(fourCharCode("AVSV"), "Audio Video Coding Standard China"),
    nameRow(fourCharCode("BDC0"), "Broadcast Data Corporation"),
    nameRow(fourCharCode("BSSD"), "S302M"),
    nameRow(fourCharCode("CAPO"), "SMPTE"),
    nameRow(fourCharCode("CUEI"), "CUEI Insertion Cueing Message"),
    nameRow(fourCharCode("DDED"), "LGEUS"),
    nameRow(fourCharCode("DISH"), "EchoStar"),
    nameRow(fourCharCode("DRA1"), "Digital Rise"),
    nameRow(fourCharCode("DTS1"), "DTS1"),
    nameRow(fourCharCode("DTS2"), "DTS2"),
    nameRow(fourCharCode("DTS3"), "DTS3"),
    nameRow(fourCharCode("DTSH"), "DTSH"),
    nameRow(fourCharCode("DTVI"), "DTV Innovations"),
    nameRow(fourCharCode("DVDF"), "DVD Format/Logo Licensing Corporation"),
    nameRow(fourCharCode("EAC3"), "Dolby Laboratories, Inc."),
    nameRange(fourCharCode("EBP0"), fourCharCode("EBP9"), "Cable Television Laboratories, Inc."),
    nameRow(fourCharCode("ETV1"), "Cable Television Laboratories, Inc."),
    nameRow(fourCharCode("GA94"), "GA94 (ATSC A/53 program identifier)"),
    nameRow(fourCharCode("GWKS"), "GuideWorks"),
    nameRow(fourCharCode("HDMV"), "Sony"),
    nameRow(fourCharCode("HDMX"), "Matsushita Electric Industrial Co. Ltd."),
    nameRow(fourCharCode("HDPR"), "AVC Networks Co, Panasonic"),
    nameRow(fourCharCode("HEVC"), "HEVC"),
    nameRow(fourCharCode("KLVA"), "SMPTE"),
    nameRow(fourCharCode("LU-A"), "Harris Corporation"),
    nameRow(fourCharCode("MTRM"), "Victor Company of Japan, Limited"),
    nameRow(fourCharCode("NMR1"), "Nielsen Media Research"),
    nameRow(fourCharCode("NWTV"), "Digital TV Information Research Group"),
    nameRow(fourCharCode("OMVC"), "Open Mobile Video Coalition (OMVC)"),
    nameRow(fourCharCode("PAUX"), "Philips DVS"),
    nameRow(fourCharCode("PMSF"), "Sony"),
    nameRow(fourCharCode("PRMC"), "Philips DVS"),
    nameRow(fourCharCode("SCTE"), "SCTE"),
    nameRow(fourCharCode("SEN1"), "Sencore"),
    nameRow(fourCharCode("SESF"), "Sony"),
    nameRow(fourCharCode("SOPI"), "Sony"),
    nameRow(fourCharCode("SPLC"), "SMPTE"),
    nameRow(fourCharCode("SVMD"), "SMPTE"),
    nameRow(fourCharCode("SYNC"), "Syncbak, Inc."),
    nameRow(fourCharCode("SZMI"), "Building B"),
    nameRow(fourCharCode("TRIV"), "Triveni Digital"),
    nameRow(fourCharCode("TSBV"), "Toshiba"),
    nameRow(fourCharCode("TSHV"), "Sony"),
    nameRow(fourCharCode("TSMV"), "Sony"),
    nameRow(fourCharCode("TTA0"), "TTA"),
    nameRow(fourCharCode("TVG1"), "Rovi Corporation"),
    nameRow(fourCharCode("TVG2"), "Rovi Corporation"),
    nameRow(fourCharCode("TVG3"), "Rovi Corporation"),
    nameRow(fourCharCode("ULE1"), "University of Aberdeen (IETF)"),
    nameRow(fourCharCode("ULI0"), "Update Logic, Inc."),
    nameRow(fourCharCode("VC-1"), "VC1"),
    nameRow(fourCharCode("drac"), "DIRAC"),
    nameRow(0x0904'0300, "Apple, Inc."),
};

// No two rows hold the same code, so their order does not affect the result. The "EBP0" to "EBP9"
// row works because the last character is the lowest byte: its digits 0x30 to 0x39 make ten
// consecutive codes. Matching is case sensitive, so "drac" is found and "DRAC" gives "Unknown".
// The final key is written as a number because its bytes are not printable characters.
inline constexpr NameTable kFormatIdentifierNames{kFormatIdentifierRows, "Unknown"};

} // namespace orv
