/*
 * Gives the report texts for small coded fields, with one array of rows and one NameTable for each
 * field. lookupName() takes the first matching row, but order affects the result only in the
 * guidance and icon tables, whose ranges overlap their single rows. Those two also need a key
 * combined from two fields, while the others take the field value itself, already shifted down to
 * its low bits. Fallbacks differ on purpose of meaning: depending on the field, an unlisted value
 * is reserved, unknown, private, empty or even an ordinary answer, so they are not
 * interchangeable.
 */
#pragma once

#include "engine/si/names/NameTable.h"

namespace orv {

// The short code tables of EN 300 468, ISO/IEC 13818-1, ETSI TS 102 809 and the MHP and
// TV-Anytime specifications that the reports show next to their values. Each table is
// searched by lookupName(); the fallback is the text of every code that no row holds.

// stream_type (ISO/IEC 13818-1).
inline constexpr NameRow kStreamTypeRows[] = {
    nameRow(0x00, "ISO/IEC Reserved"),
    nameRow(0x01, "MPEG-1 Video Stream"),
    nameRow(0x02, "MPEG-2 Video Stream"),
    nameRow(0x03, "MPEG-1 Audio Stream"),
    nameRow(0x04, "MPEG-2 Audio Stream"),
    nameRow(0x05, "MPEG-2 Private Sections"),
    nameRow(0x06, "MPEG-2 PES Packets Private Data"),
    nameRow(0x07, "ISO/IEC 13522 MHEG"),
    nameRow(0x08, "MPEG-2 Annex A DSM-CC"),
    nameRow(0x09, "H.222.1"),
    nameRow(0x0A, "DSM-CC Carousel type A"),
    nameRow(0x0B, "DSM-CC Carousel type B"),
    nameRow(0x0C, "DSM-CC Carousel type C"),
    nameRow(0x0D, "DSM-CC Carousel type D"),
    nameRow(0x0E, "H.222.0 auxiliary"),
    nameRow(0x0F, "MPEG-2 AAC Audio Stream ADTS"),
    nameRow(0x10, "MPEG-4 Visual Stream"),
    nameRow(0x11, "MPEG-4 AAC Audio Stream LATM"),
    nameRow(0x12, "MPEG-4 PES packets"),
    nameRow(0x13, "MPEG-4 Sections"),
    nameRow(0x14, "MPEG-2 part 6 Synchronised Download Protocol"),
    nameRow(0x15, "Metadata carried in PES packets"),
    nameRow(0x16, "Metadata carried in metadata_sections"),
    nameRow(0x17, "Metadata carried in ISO/IEC 13818-6 Data Carousel"),
    nameRow(0x18, "Metadata carried in ISO/IEC 13818-6 Object Carousel"),
    nameRow(0x19, "Metadata carried in ISO/IEC 13818-6 Synchronized Download Protocol"),
    nameRow(0x1A, "MPEG-2 IPMP Stream"),
    nameRow(0x1B, "H.264 AVC Video Stream"),
    nameRange(0x1C, 0x23, "Reserved"),
    nameRow(0x24, "H.265 UHD Video Stream"),
    nameRange(0x80, 0xFF, "User Private Stream"),
};
// "Reserved" and "Unknown" are separate answers: 0x1C to 0x23 match the reserved range, whereas
// 0x25 to 0x7F have no row and take the fallback. A new type from that gap needs its own row to
// lose the "Unknown" text.
inline constexpr NameTable kStreamTypeNames{kStreamTypeRows, "Unknown"};

// service_type (EN 300 468).
inline constexpr NameRow kServiceTypeRows[] = {
    nameRow(0x00, "reserved for future use"),
    nameRow(0x01, "digital television service"),
    nameRow(0x02, "digital radio sound service"),
    nameRow(0x03, "Teletext service"),
    nameRow(0x04, "NVOD reference service"),
    nameRow(0x05, "NVOD time-shifted service"),
    nameRow(0x06, "mosaic service"),
    nameRow(0x07, "FM radio service"),
    nameRow(0x08, "DVB SRM service"),
    nameRow(0x09, "reserved for future use"),
    nameRow(0x0A, "Advanced Codec Digital Radio Sound service"),
    nameRow(0x0B, "Advanced codec mosaic service"),
    nameRow(0x0C, "Data Broadcast Service"),
    nameRow(0x0D, "reserved for Common Interface Usage"),
    nameRow(0x0E, "RCS Map"),
    nameRow(0x0F, "RCS FLS"),
    nameRow(0x10, "DVB MHP service"),
    nameRow(0x11, "MPEG-2 HD digital television service"),
    nameRange(0x12, 0x15, "reserved for future use"),
    nameRow(0x16, "Advanced codec SD digital television service"),
    nameRow(0x17, "Advanced codec SD NVOD time-shifted service"),
    nameRow(0x18, "Advanced codec SD NVOD reference service"),
    nameRow(0x19, "Advanced codec HD digital television service"),
    nameRow(0x1A, "Advanced codec HD NVOD time-shifted service"),
    nameRow(0x1B, "Advanced codec HD NVOD reference service"),
    // The frame compatible plano-stereoscopic services of EN 300 468.
    nameRow(0x1C, "Advanced codec frame compatible plano-stereoscopic HD digital television service"),
    nameRow(0x1D, "advanced codec frame compatible plano-stereoscopic HD NVOD time-shifted service"),
    nameRow(0x1E, "advanced codec frame compatible plano-stereoscopic HD NVOD reference service"),
    nameRange(0x1F, 0x7F, "reserved for future use"),
    nameRange(0x80, 0xFE, "User Defined"),
};
// The rows run without a gap from 0x00 to 0xFE, so 0xFF is the one byte value that reaches
// "Unknown".
inline constexpr NameTable kServiceTypeNames{kServiceTypeRows, "Unknown"};

// guidance_type and guidance_mode of the guidance descriptor, keyed by
// (guidance_type << 8) | guidance_mode.
inline constexpr NameRow kGuidanceRows[] = {
    nameRange(0x0000, 0x00FF, "Unsuitable Outside Watershed"),
    nameRow(0x0100, "Subject To Guidance All Times"),
    nameRow(0x0101, "Unsuitable Outside Watershed"),
    nameRange(0x0100, 0x01FF, "Future"),
};
// The two single rows must precede the 0x0100 to 0x01FF range that contains them. Type 1 with mode
// 1 gives 0x0101 and its own text; mode 2 gives 0x0102 and "Future". For type 0 the mode makes no
// difference, and from type 2 on, starting at 0x0200, the fallback applies.
inline constexpr NameTable kGuidanceNames{kGuidanceRows, "Reserved"};

// default_icon_flag and icon_id of the related content table, keyed by
// (default_icon_flag << 8) | (icon_id as an unsigned byte): a negative icon_id is
// outside 1 to 7.
inline constexpr NameRow kIconFlagRows[] = {
    nameRow(0x0000, "Do not render anything"),
    nameRange(0x0001, 0x0007, "Render Icon"),
    nameRange(0x0000, 0x00FF, "Unknown"),
    nameRow(0x0100, "Render Receiver Default Icon"),
    nameRange(0x0100, 0x01FF, "Render Icon but if not yet cached use receiver default icon"),
};
// Within each flag value the narrow rows come before the range for the whole byte. Flag 0 with
// icon_id 3 is 0x0003, "Render Icon". An icon_id of -1 must be cut to 0xFF before combining: with
// flag 1 it then gives 0x01FF and the "not yet cached" text, while a sign-extended -1 would
// overwrite the flag bits and end at "Unknown".
inline constexpr NameTable kIconFlagNames{kIconFlagRows, "Unknown"};

// audioTypeName (audio_type u8)
inline constexpr NameRow kAudioTypeRows[] = {
    nameRow(0, "Undefined"),
    nameRow(1, "Clean effects"),
    nameRow(2, "Hearing impaired"),
    nameRow(3, "Visual Impaired Commentary"),
};
// Values from 4 up, including the upper half of the byte, are shown as "Reserved".
inline constexpr NameTable kAudioTypeNames{kAudioTypeRows, "Reserved"};

// applicationProfileName (u16)
inline constexpr NameRow kApplicationProfileRows[] = {
    nameRow(0x0000, "Null"),
    nameRow(0x0101, "Launch Profile"),
    nameRow(0x0505, "Baseline Profile"),
};
// The 16-bit value is matched whole, not byte by byte: 0x0101 is found, but 0x0102 yields an empty
// text. "Null" is the name of the value 0, not a sign of a failed lookup.
inline constexpr NameTable kApplicationProfileNames{kApplicationProfileRows, ""};

// freeCaModeName (u8)
inline constexpr NameRow kFreeCaModeRows[] = {
    nameRow(0, "not scrambled"),
    nameRow(1, "scrambled"),
};
// Expects the flag as 0 or 1. A bit left in its place within a byte, such as 0x10, matches no row
// and reads "unknown".
inline constexpr NameTable kFreeCaModeNames{kFreeCaModeRows, "unknown"};

// runningStatusName (u8)
inline constexpr NameRow kRunningStatusRows[] = {
    nameRow(0, "undefined"),
    nameRow(1, "not running"),
    nameRow(2, "starts in a few seconds"),
    nameRow(3, "pausing"),
    nameRow(4, "running"),
    nameRow(5, "service off-air"),
};
// Of the eight values a three-bit status can take, 6 and 7 have no row and read "Reserved". The
// bits must be shifted down first: status 4 is "running", but the same bits left at the top of a
// byte are 0x80 and would read "Reserved".
inline constexpr NameTable kRunningStatusNames{kRunningStatusRows, "Reserved"};

// linkageTypeName (linkage_type u8)
inline constexpr NameRow kLinkageTypeRows[] = {
    nameRow(0, "Reserved"),
    nameRow(1, "Information Service"),
    nameRow(2, "EPG service"),
    nameRow(3, "CA replacement service"),
    nameRow(4, "TS containing complete Network/Bouquet SI"),
    nameRow(5, "service replacement service"),
    nameRow(6, "data broadcast service"),
    nameRow(7, "RCS Map"),
    nameRow(8, "mobile hand-over"),
    nameRow(9, "System Software Update (SSU) Service"),
    nameRow(10, "TS containing SSU BAT or NIT"),
    nameRow(11, "IP/MAC Notification Service"),
    nameRow(12, "TS containing INT BAT or NIT"),
    nameRow(13, "event linkage"),
    nameRow(14, "extended event linkage"),
    nameRange(0x80, 0xFE, "User Defined"),
};
// Value 0 has a row with the same text as the fallback, which also answers for 15 to 0x7F and for
// 0xFF. Only 0x80 to 0xFE is user defined.
inline constexpr NameTable kLinkageTypeNames{kLinkageTypeRows, "Reserved"};

// deliverySystemName (u8)
inline constexpr NameRow kDeliverySystemRows[] = {
    nameRow(0, "not defined"),
    nameRow(1, "Satellite"),
    nameRow(2, "Cable"),
    nameRow(3, "Terrestrial"),
};
// Value 0 is a known code with the text "not defined", distinct from the "Unknown" given to 4 and
// above.
inline constexpr NameTable kDeliverySystemNames{kDeliverySystemRows, "Unknown"};

// remoteAccessName (control_remote_access_over_internet u8)
inline constexpr NameRow kRemoteAccessRows[] = {
    nameRow(0, "Internet Redistribution enabled"),
    nameRow(1, "Internet Redistribution enabled to managed domain"),
    nameRow(2, "Internet Redistribution enabled to managed domain after short time period"),
    nameRow(3, "Internet Redistribution not allowed except after long time period"),
};
// The four rows cover a two-bit field completely, so the empty fallback appears only if a value
// above 3 is passed in.
inline constexpr NameTable kRemoteAccessNames{kRemoteAccessRows, ""};

// changeTypeName (change_type u8)
inline constexpr NameRow kChangeTypeRows[] = {
    nameRow(0, "Message only"),
    nameRow(1, "Minor - default"),
    nameRow(2, "Minor - multiplex removed"),
    nameRow(3, "Minor - service changed"),
    nameRow(8, "Major - default"),
    nameRow(9, "Major - multiplex frequency changed"),
    nameRow(10, "Major - multiplex coverage changed"),
    nameRow(11, "Major - multiplex added"),
};
// Minor changes use 1 to 3 and major ones 8 to 11. The gap from 4 to 7 falls to "Reserved", so an
// unlisted code is not labelled minor or major.
inline constexpr NameTable kChangeTypeNames{kChangeTypeRows, "Reserved"};

// receiverCategoryName (u8)
inline constexpr NameRow kReceiverCategoryRows[] = {
    nameRow(0, "All Receivers"),
    nameRow(1, "DVB-T2/-S2/-C2 capable receivers only"),
};
inline constexpr NameTable kReceiverCategoryNames{kReceiverCategoryRows, "Reserved"};

// cridTypeName (crid_type u8)
inline constexpr NameRow kCridTypeRows[] = {
    nameRow(1, "Event"),
    nameRow(0x31, "Event"),
    nameRow(2, "Series"),
    nameRow(0x32, "Series"),
    nameRow(3, "Recommendation"),
    nameRow(0x33, "Recommendation"),
};
// Each kind has two codes that differ by 0x30, so 0x02 and 0x32 both read "Series". Both are
// listed because the match is on the whole byte; masking to the low bits instead would also name
// 0x12, which now reads "Reserved".
inline constexpr NameTable kCridTypeNames{kCridTypeRows, "Reserved"};

// linkTypeName (RCT link_type u8)
inline constexpr NameRow kLinkTypeRows[] = {
    nameRow(0, "URI string"),
    nameRow(1, "Binary Locator"),
    nameRow(2, "URI string plus Binary Locator"),
    nameRow(3, "Through Descriptor"),
};
inline constexpr NameTable kLinkTypeNames{kLinkTypeRows, "Unknown"};

// identifierTypeName (identifier_type u8)
inline constexpr NameRow kIdentifierTypeRows[] = {
    nameRow(0, "No event Identifier present"),
    nameRow(1, "Event Identifier is an EventId"),
    nameRow(2, "event identifier is a TVA_id carried in EIT"),
    nameRow(3, "event identifier is a TVA_id carried in PES"),
};
// Value 0 states that there is no identifier and is a normal result; only values above 3 reach the
// fallback.
inline constexpr NameTable kIdentifierTypeNames{kIdentifierTypeRows, "Unknown"};

// howRelatedSchemeName (how_related_classification_scheme_id u8)
inline constexpr NameRow kHowRelatedSchemeRows[] = {
    nameRow(0, "HowRelatedCS:2004"),
    nameRow(1, "HowRelatedCS:2005"),
    nameRow(2, "HowRelatedCS:2007"),
    nameRange(3, 47, "DVB reserved"),
    nameRange(48, 63, "User Private"),
};
// The ranges fill 0 to 63, the span of a six-bit field, so "Unknown" means that a larger value was
// passed, for example one with neighbouring bits still attached.
inline constexpr NameTable kHowRelatedSchemeNames{kHowRelatedSchemeRows, "Unknown"};

// iconTransportModeName (u8)
inline constexpr NameRow kIconTransportModeRows[] = {
    nameRow(0, "Inline"),
    nameRow(1, "via URL"),
    nameRange(2, 3, "DVB Reserved"),
};
// Modes 2 and 3 share one row, which completes the two-bit span; "Unknown" starts at 4.
inline constexpr NameTable kIconTransportModeNames{kIconTransportModeRows, "Unknown"};

// frameRateName (frame_rate_code u8)
inline constexpr NameRow kFrameRateRows[] = {
    nameRow(0, "Forbidden"),
    nameRow(1, "23.976"),
    nameRow(2, "24"),
    nameRow(3, "25"),
    nameRow(4, "29.97"),
    nameRow(5, "30"),
    nameRow(6, "50"), // 50 frames per second (ISO/IEC 13818-2)
    nameRow(7, "59.94"),
    nameRow(8, "60"),
};
// The texts are for display: "23.976", "29.97" and "59.94" are rounded forms of 24000/1001,
// 30000/1001 and 60000/1001, so a rate should not be computed from them. Codes 9 and above read
// "Unknown", while 0 is explicitly "Forbidden".
inline constexpr NameTable kFrameRateNames{kFrameRateRows, "Unknown"};

// mixTypeName (mix_type u8)
inline constexpr NameRow kMixTypeRows[] = {
    nameRow(0, "Supplementary Stream"),
    nameRow(1, "Independent Stream"),
};
inline constexpr NameTable kMixTypeNames{kMixTypeRows, "Unknown"};

// editorialClassificationName (u16)
inline constexpr NameRow kEditorialClassificationRows[] = {
    nameRow(0, "Main Audio"),
    nameRow(1, "Audio Description for visually impaired"),
    nameRow(2, "Clean Audio for hearing impaired"),
    nameRow(3, "Spoken Subs for visually impaired"),
    nameRange(4, 23, "Reserved"),
    nameRange(24, 31, "User Defined"),
};
// Together the rows cover 0 to 31, a full five-bit field. 4 to 23 read "Reserved" and 24 to 31
// "User Defined", so "Unknown" is left for values of 32 or more.
inline constexpr NameTable kEditorialClassificationNames{kEditorialClassificationRows, "Unknown"};

// updateTypeName (update_type u8)
inline constexpr NameRow kUpdateTypeRows[] = {
    nameRow(0, "Proprietary Update"),
    nameRow(1, "Standard Update Carousel"),
    nameRow(2, "SSU with UNT via broadcast"),
    nameRow(3, "SSU using return channel with UNT"),
};
inline constexpr NameTable kUpdateTypeNames{kUpdateTypeRows, "Reserved"};

// bandwidthName (u8)
inline constexpr NameRow kBandwidthRows[] = {
    nameRow(0, "8MHz"),
    nameRow(1, "7MHz"),
    nameRow(2, "6MHz"),
    nameRow(3, "5MHz"),
};
// The code counts down from 8 MHz in steps of one: code 2 is 8 - 2 = 6 MHz. The rows end at code
// 3, and larger codes are "Unknown" rather than a continued countdown.
inline constexpr NameTable kBandwidthNames{kBandwidthRows, "Unknown"};

// priorityName (u8)
inline constexpr NameRow kPriorityRows[] = {
    nameRow(0, "LP"),
    nameRow(1, "HP"),
};
inline constexpr NameTable kPriorityNames{kPriorityRows, "Unknown"};

// timeSlicingName (u8)
inline constexpr NameRow kTimeSlicingRows[] = {
    nameRow(0, "NotUsed"),
    nameRow(1, "Used"),
};
inline constexpr NameTable kTimeSlicingNames{kTimeSlicingRows, "Unknown"};

// constellationName (u8)
inline constexpr NameRow kConstellationRows[] = {
    nameRow(0, "QPSK"),
    nameRow(1, "16-QAM"),
    nameRow(2, "64-QAM"),
};
// Each step adds two bits per symbol: code 0 carries 2, code 1 carries 4 and code 2 carries 6.
// Code 3, the last two-bit value, has no row and reads "Reserved".
inline constexpr NameTable kConstellationNames{kConstellationRows, "Reserved"};

// codeRateName (u8)
inline constexpr NameRow kCodeRateRows[] = {
    nameRow(0, "1/2"),
    nameRow(1, "2/3"),
    nameRow(2, "3/4"),
    nameRow(3, "5/6"),
    nameRow(4, "7/8"),
};
// Codes 5 to 7 remain of a three-bit field and read "Reserved".
inline constexpr NameTable kCodeRateNames{kCodeRateRows, "Reserved"};

// guardIntervalName (u8)
inline constexpr NameRow kGuardIntervalRows[] = {
    nameRow(0, "1/32"),
    nameRow(1, "1/16"),
    nameRow(2, "1/8"),
    nameRow(3, "1/4"),
};
// The interval doubles with each code, from 1/32 at 0 to 1/4 at 3. All two-bit values have a row,
// so "Reserved" answers only for larger input.
inline constexpr NameTable kGuardIntervalNames{kGuardIntervalRows, "Reserved"};

// transmissionModeName (u8)
inline constexpr NameRow kTransmissionModeRows[] = {
    nameRow(0, "2K"),
    nameRow(1, "8K"),
    nameRow(2, "4K"),
};
// The codes do not follow the size of the mode: 4K is code 2, after 8K at code 1. Comparing codes
// therefore does not compare sizes.
inline constexpr NameTable kTransmissionModeNames{kTransmissionModeRows, "Reserved"};

// teletextTypeName (teletext_type u8)
inline constexpr NameRow kTeletextTypeRows[] = {
    nameRow(1, "Initial Page"),
    nameRow(2, "Subtitle Page"),
    nameRow(3, "Additional Information Page"),
    nameRow(4, "Programme Schedule page"),
    nameRow(5, "Subtitle page hearing impaired people"),
};
// The rows start at 1, so type 0 gets the fallback, as do 6 and above.
inline constexpr NameTable kTeletextTypeNames{kTeletextTypeRows, "Reserved"};

// contentGenreName (content_nibble_level_1 u8)
inline constexpr NameRow kContentGenreRows[] = {
    nameRow(0, "Unclassified"),
    nameRow(1, "Movie/Drama"),
    nameRow(2, "News/Current affairs"),
    nameRow(3, "Show/Game show"),
    nameRow(4, "Sports"),
    nameRow(5, "Children's/Youth programmes"),
    nameRow(6, "Music/Ballet/Dance"),
    nameRow(7, "Arts/Culture (without music)"),
    nameRow(8, "Social/Political issues/Economics"),
    nameRow(9, "Education/Science/Factual topics"),
    nameRow(10, "Leisure hobbies"),
    nameRow(11, "Special characteristics"),
    nameRange(12, 14, "Reserved"),
};
// Takes the upper nibble alone, as 0 to 15. Content byte 0x14 must be shifted to 1 to give
// "Movie/Drama"; passed whole it would match nothing and read "User Defined". For a proper nibble
// only 15 reaches that fallback, since 12 to 14 have a reserved row.
inline constexpr NameTable kContentGenreNames{kContentGenreRows, "User Defined"};

// metadataFormatName (metadata_format u8)
inline constexpr NameRow kMetadataFormatRows[] = {
    nameRow(0x00, "NotTvAnytime"),
    nameRow(0x3F, "DefinedByMetadataAppFormat"),
    nameRow(0x40, "UserDefined"),
    nameRow(0xF0, "TVAnytimeClause"),
    nameRow(0xF1, "DVBReserved"),
    nameRow(0xF8, "UserDefined"),
};
// 0x40 and 0xF8 are single codes that share a text, not the ends of a range. A value between the
// listed ones, such as 0x41, reads "Unused".
inline constexpr NameTable kMetadataFormatNames{kMetadataFormatRows, "Unused"};

// deliveredName (flag u8)
inline constexpr NameRow kDeliveredRows[] = {
    nameRow(0, "DeliveredDvbTs"),
};
// The fallback is the normal answer for a set flag: 0 gives "DeliveredDvbTs" and every other value
// "DeliveredIP", so the flag does not have to be reduced to 1 first.
inline constexpr NameTable kDeliveredNames{kDeliveredRows, "DeliveredIP"};

// transportLocationName (u8)
inline constexpr NameRow kTransportLocationRows[] = {
    nameRow(0, "ActualTs"),
    nameRow(1, "OtherTs"),
    nameRow(2, "ProgramStream"),
};
// The fallback carries a regular meaning here as well: code 3 has no row and is shown as
// "NotDvbNetwork", like anything above it.
inline constexpr NameTable kTransportLocationNames{kTransportLocationRows, "NotDvbNetwork"};

// dataServiceName (data_service_id u8)
inline constexpr NameRow kDataServiceRows[] = {
    nameRow(1, "EBU teletext"),
    nameRow(2, "inverted teletext"),
    nameRow(4, "VPS"),
    nameRow(5, "WSS"),
    nameRow(7, "monochrome 4:2:2 samples"),
};
// The listed ids are not consecutive: 0, 3, 6 and those above 7 all read "Reserved".
inline constexpr NameTable kDataServiceNames{kDataServiceRows, "Reserved"};

// cableModulationName (u8)
inline constexpr NameRow kCableModulationRows[] = {
    nameRow(0, "Not Defined"),
    nameRow(1, "16-QAM"),
    nameRow(2, "32-QAM"),
    nameRow(3, "64-QAM"),
    nameRow(4, "128-QAM"),
    nameRow(5, "256-QAM"),
};
// From code 1 to 5 the constellation size is 2 to the power of code + 3, so code 3 is 64-QAM.
// These codes must not be searched in kConstellationNames, where 2 means 64-QAM; here 2 means
// 32-QAM.
inline constexpr NameTable kCableModulationNames{kCableModulationRows, "Reserved"};

// applicationTypeName (application_type u16)
inline constexpr NameRow kApplicationTypeRows[] = {
    nameRow(0, "Reserved DVB"),
    nameRow(1, "DVB-J"),
    nameRow(2, "DVB-HTML"),
    nameRow(3, "MediaHighway"),
    nameRow(4, "Microsoft CLI"),
    nameRow(5, "MediaHighway Dec"),
    nameRow(6, "DCAP-J:JAVA"),
    nameRow(7, "DCAP-X:XHTML"),
    nameRow(8, "MHEG"),
    nameRow(9, "Not Specified"),
    nameRow(10, "OpenTV"),
    nameRow(16, "HbbTV"),
    nameRow(17, "OIPF DAE"),
    nameRow(18, "DTG Connected TV"),
};
// Unlisted types, including the gap from 11 to 15, read "User Private". A type that gains a public
// name needs a row of its own.
inline constexpr NameTable kApplicationTypeNames{kApplicationTypeRows, "User Private"};

// applicationControlCodeName (u8)
inline constexpr NameRow kApplicationControlCodeRows[] = {
    nameRow(0, "Reserved"),
    nameRow(1, "AUTOSTART"),
    nameRow(2, "PRESENT"),
    nameRow(3, "DESTROY"),
    nameRow(4, "KILL"),
    nameRow(5, "PREFETCH"),
    nameRow(6, "REMOTE"),
    nameRow(7, "DISABLED"),
    nameRow(8, "PLAYBACK_AUTOSTART"),
};
// Code 0 is "Reserved" through its own row, while codes from 9 up are "Unknown" through the
// fallback.
inline constexpr NameTable kApplicationControlCodeNames{kApplicationControlCodeRows, "Unknown"};

// carouselTypeIdName (u16)
inline constexpr NameRow kCarouselTypeIdRows[] = {
    nameRow(0, "ServiceGateway"),
    nameRow(1, "GeneralObjectCarouselData"),
    nameRange(2, 255, "Reserved"),
    nameRange(256, 65535, "UserPrivate"),
};
// The rows cover all 16-bit values without a gap, with 255 (0x00FF) the last reserved id and 256
// (0x0100) the first private one. The empty fallback is therefore not reached by a 16-bit id.
inline constexpr NameTable kCarouselTypeIdNames{kCarouselTypeIdRows, ""};

// privateTableKindName (u8)
inline constexpr NameRow kPrivateTableKindRows[] = {
    nameRow(0, "EITpf"),
    nameRow(1, "EITsch"),
    nameRow(2, "EITpf++"),
    nameRow(3, "SDT"),
    nameRow(4, "BAT"),
    nameRow(5, "TDT"),
    nameRow(6, "TOT"),
    nameRow(7, "NIT"),
    nameRow(9, "Video"),
    nameRow(10, "Audio"),
    nameRow(11, "Postcode Tables"),
};
// Kind 8 has no row and reads "Unknown Table", as do kinds above 11. Kind 0 is a real entry,
// "EITpf", so zero cannot stand for an absent kind.
inline constexpr NameTable kPrivateTableKindNames{kPrivateTableKindRows, "Unknown Table"};

} // namespace orv
