/*
 * Supplies the display names of descriptors as constant tables for lookupName(): one for the
 * standard tags, one for extension tags, several for the private tags from 0x80 up, and one for
 * descriptors inside an AIT. The same number can name different descriptors in different tables,
 * so the table has to be chosen before the search; 0x02 is a video stream descriptor among the
 * standard tags and a transport protocol descriptor in an AIT. kSecondTableSpecifiers is not a
 * name table but a list of specifier values used for that choice. Each table's fallback carries
 * meaning of its own, so the tables cannot simply be merged.
 */
#pragma once

#include "engine/si/names/NameTable.h"

namespace orv {

// Display names of descriptors. Which table applies is decided by the descriptor namers
// from the tag, the extension tag, the registration format_identifier and the
// private_data_specifier in force.

// Tags 0x00 to 0x7E (ISO/IEC 13818-1 and EN 300 468).
inline constexpr NameRow kDescriptorTagRows[] = {
    nameRange(0x00, 0x01, ""),
    nameRow(0x02, "VideoStreamDescriptor"),
    nameRow(0x03, "AudioStreamDescriptor"),
    nameRow(0x04, "HierarchyDescriptor"),
    nameRow(0x05, "RegistrationDescriptor"),
    nameRow(0x06, "DataStreamAlignmentDescriptor"),
    nameRow(0x07, "TargetBackgroundGridDescriptor"),
    nameRow(0x08, "VideoWindowDescriptor"),
    nameRow(0x09, "CADescriptor"),
    nameRow(0x0A, "ISO639LanguageDescriptor"),
    nameRow(0x0B, "SystemClockDescriptor"),
    nameRow(0x0C, "MultiplexBufferUtilisationDescriptor"),
    nameRow(0x0D, "CopyRightDescriptor"),
    nameRow(0x0E, "MaximumBitRateDescriptor"),
    nameRow(0x0F, "PrivateDataIndicatorDescriptor"),
    nameRow(0x10, "SmoothingBufferDescriptor"),
    nameRow(0x11, "STDDescriptor"),
    nameRow(0x12, "IBPDescriptor"),
    nameRow(0x13, "CarouselIdDescriptor"),
    nameRow(0x14, "AssociationTagDescriptor"),
    nameRow(0x15, "DeferredAssociationTagsDescriptor"),
    nameRow(0x16, "Reserved"),
    nameRow(0x17, "DsmccNPTReferenceDescriptor"),
    nameRow(0x18, "DsmccNPTEndPointDescriptor"),
    nameRow(0x19, "DsmccStreamModeDescriptor"),
    nameRow(0x1A, "DsmccStreamEventDescriptor"),
    nameRow(0x1B, "MPEG4VideoDescriptor"),
    nameRow(0x1C, "MPEG4AudioDescriptor"),
    nameRow(0x1D, "IODDescriptor"),
    nameRow(0x1E, "SLDescriptor"),
    nameRow(0x1F, "FMCDescriptor"),
    nameRow(0x20, "ExternalESIDDescriptor"),
    nameRow(0x21, "MuxCodeDescriptor"),
    nameRow(0x22, "FMXBufferDescriptor"),
    nameRow(0x23, "MultiplexBufferDescriptor"),
    nameRow(0x24, "ContentLabelingDescriptor"),
    nameRow(0x25, "MetaDataPointerDescriptor"),
    nameRow(0x26, "MetaDataDescriptor"),
    nameRow(0x27, "MetaDataStdDescriptor"),
    nameRow(0x28, "AVCVideoDescriptor"),
    nameRow(0x29, "IPMPDescriptor"),
    nameRow(0x2A, "AVCTimingHRDDescriptor"),
    nameRow(0x2B, "MPEG2AACAudioDescriptor"),
    nameRow(0x2C, "FlexMuxTimingDescriptor"),
    nameRow(0x2D, "MPEG4TextDescriptor"),
    nameRow(0x2E, "MPEG4AudioExtensionDescriptor"),
    nameRow(0x2F, ""),
    nameRow(0x30, "AVCTimingHRDDescriptor"),
    nameRange(0x31, 0x3F, ""),
    nameRow(0x40, "NetworkNameDescriptor"),
    nameRow(0x41, "ServiceListDescriptor"),
    nameRow(0x42, "StuffingDescriptor"),
    nameRow(0x43, "SatelliteDeliverySystemDescriptor"),
    nameRow(0x44, "CableDeliverySystemDescriptor"),
    nameRow(0x45, "VBIDataDescriptor"),
    nameRow(0x46, "VBITeletextDescriptor"),
    nameRow(0x47, "BouquetNameDescriptor"),
    nameRow(0x48, "ServiceDescriptor"),
    nameRow(0x49, "CountryAvailabilityDescriptor"),
    nameRow(0x4A, "LinkageDescriptor"),
    nameRow(0x4B, "NVODReferenceDescriptor"),
    nameRow(0x4C, "TimeShiftedServiceDescriptor"),
    nameRow(0x4D, "ShortEventDescriptor"),
    nameRow(0x4E, "ExtendedEventDescriptor"),
    nameRow(0x4F, "TimeShiftedEventDescriptor"),
    nameRow(0x50, "ComponentDescriptor"),
    nameRow(0x51, "MosaicDescriptor"),
    nameRow(0x52, "StreamIdentifierDescriptor"),
    nameRow(0x53, "CAIdentifierDescriptor"),
    nameRow(0x54, "ContentDescriptor"),
    nameRow(0x55, "ParentalRatingDescriptor"),
    nameRow(0x56, "TeletextDescriptor"),
    nameRow(0x57, "TelephoneDescriptor"),
    nameRow(0x58, "LocalTimeOffsetDescriptor"),
    nameRow(0x59, "SubtitlingDescriptor"),
    nameRow(0x5A, "TerrestrialDeliverySystemDescriptor"),
    nameRow(0x5B, "MultilingualNetworkNameDescriptor"),
    nameRow(0x5C, "MultilingualBouquetNameDescriptor"),
    nameRow(0x5D, "MultilingualServiceNameDescriptor"),
    nameRow(0x5E, "MultilingualComponentDescriptor"),
    nameRow(0x5F, "PrivateDataSpecifierDescriptor"),
    nameRow(0x60, "ServiceMoveDescriptor"),
    nameRow(0x61, "ShortSmoothingBufferDescriptor"),
    nameRow(0x62, "FrequencyListDescriptor"),
    nameRow(0x63, "PartialTransportStreamDescriptor"),
    nameRow(0x64, "DataBroadcastDescriptor"),
    nameRow(0x65, "ScramblingDescriptor"),
    nameRow(0x66, "DataBroadcastIdDescriptor"),
    nameRow(0x67, "TransportStreamDescriptor"),
    nameRow(0x68, "DSNGDescriptor"),
    nameRow(0x69, "PDCDescriptor"),
    nameRow(0x6A, "AC3Descriptor"),
    nameRow(0x6B, "AncillaryDataDescriptor"),
    nameRow(0x6C, "CellListDescriptor"),
    nameRow(0x6D, "CellFrequencyLinkDescriptor"),
    nameRow(0x6E, "AnnouncementSupportDescriptor"),
    nameRow(0x6F, "ApplicationSignallingDescriptor"),
    nameRow(0x70, "AdaptationFieldDataDescriptor"),
    nameRow(0x71, "ServiceIdentifierDescriptor"),
    nameRow(0x72, "ServiceAvailabilityDescriptor"),
    nameRow(0x73, "DefaultAuthorityDescriptor"),
    nameRow(0x74, "RelatedContentDescriptor"),
    nameRow(0x75, "TVAIdDescriptor"),
    nameRow(0x76, "ContentIdentifierDescriptor"),
    nameRow(0x77, "TimeSliceFECIdentifierDescriptor"),
    nameRow(0x78, "ECMRepetitionRateDescriptor"),
    nameRow(0x79, "S2SatelliteDeliverySystemDescriptor"),
    nameRow(0x7A, "EnhancedAC3Descriptor"),
    nameRow(0x7B, "DTSDescriptor"),
    nameRow(0x7C, "AACDescriptor"),
    nameRow(0x7D, "XAITLocationDescriptor"),
    nameRow(0x7E, "FTAContentManagementDescriptor"),
};
// The rows cover 0x00 to 0x7E without a gap, so within a byte the empty fallback is reached from
// 0x7F up, where the extension and private tables take over. Tags 0x00, 0x01, 0x2F and 0x31 to
// 0x3F match rows whose text is also empty. An empty result therefore does not tell whether the
// tag was listed, and code that shows the name has to cope with "".
inline constexpr NameTable kDescriptorTagNames{kDescriptorTagRows, ""};

// descriptor_tag_extension of the extension descriptor (tag 0x7F). A descriptor too short
// to carry the extension byte is named with extension tag 0xFF.
inline constexpr NameRow kExtensionTagRows[] = {
    nameRow(0x00, "ImageIconDescriptor"),
    nameRow(0x01, "CpcmDeliverySignallingDescriptor"),
    nameRow(0x02, "CPDescriptor"),
    nameRow(0x03, "CPIdentifierDescriptor"),
    nameRow(0x04, "T2DeliverySystemDescriptor"),
    nameRow(0x05, "SHDeliverySystemDescriptor"),
    nameRow(0x06, "SupplementaryAudioDescriptor"),
    nameRow(0x07, "NetworkChangeNotifyDescriptor"),
    nameRow(0x08, "MessageDescriptor"),
    nameRow(0x09, "TargetRegionDescriptor"),
    nameRow(0x0A, "TargetRegionNameDescriptor"),
    nameRow(0x0B, "ServiceRelocatedDescriptor"),
    nameRow(0x0C, "XAITPidDescriptor"),
    nameRow(0x0D, "C2DeliverySystemDescriptor"),
    nameRow(0x0E, "DTS_HD_audio_stream_descriptor"),
    nameRow(0x0F, "DTS_Neural_descriptor"),
    nameRow(0x10, "VideoDepthRangeDescriptor"),
    nameRow(0x11, "T2MIDescriptor"),
    nameRow(0x12, "Reserved"),
    nameRow(0x13, "URI_linkage_descriptor"),
    nameRow(0x14, "BCI_ancillary_data_descriptor"),
    nameRange(0x15, 0x7F, "Unknown Extension Descriptor"),
    nameRange(0x80, 0xFF, "User Defined Extension Descriptor"),
};
inline constexpr NameTable kExtensionTagNames{kExtensionTagRows, ""};

// User-private tags 0x80 to 0x89 under the UK DTT and Freesat specifiers.
inline constexpr NameRow kPrivateTagRowsFirst[] = {
    nameRange(0x80, 0x82, "User Defined"),
    nameRow(0x83, "LogicalChannelDescriptor"),
    nameRow(0x84, "PreferredNameListDescriptor"),
    nameRow(0x85, "PreferredNameIdentifierDescriptor"),
    nameRow(0x86, "ServiceAttributeDescriptor"),
    nameRow(0x87, "ShortServiceNameDescriptor"),
    nameRow(0x88, "HDSimulcastLogicalChannelDescriptor"),
    nameRow(0x89, "GuidanceDescriptor"),
};
// Differs from kPrivateTagNamesSecond in one row: 0x86 is "ServiceAttributeDescriptor" here and
// "StreamIdentifierDescriptor" there. The fallback answers for whatever lies outside 0x80 to 0x89,
// so 0x8A gives "User Private", but so would a standard tag such as 0x48. Tags below 0x80 must
// therefore be sent to the other tables first.
inline constexpr NameTable kPrivateTagNamesFirst{kPrivateTagRowsFirst, "User Private"};

// User-private tags 0x80 to 0x89 under the national DTT specifiers of
// kSecondTableSpecifiers (NorDig-style logical channel signalling).
inline constexpr NameRow kPrivateTagRowsSecond[] = {
    nameRange(0x80, 0x82, "User Defined"),
    nameRow(0x83, "LogicalChannelDescriptor"),
    nameRow(0x84, "PreferredNameListDescriptor"),
    nameRow(0x85, "PreferredNameIdentifierDescriptor"),
    nameRow(0x86, "StreamIdentifierDescriptor"),
    nameRow(0x87, "ShortServiceNameDescriptor"),
    nameRow(0x88, "HDSimulcastLogicalChannelDescriptor"),
    nameRow(0x89, "GuidanceDescriptor"),
};
// Used when the specifier in force is one of kSecondTableSpecifiers; for 0x2283, tag 0x86 then
// reads "StreamIdentifierDescriptor". The remaining rows repeat kPrivateTagRowsFirst, so a change
// to a shared name has to be made in both arrays or the same tag will read differently from one
// specifier to another.
inline constexpr NameTable kPrivateTagNamesSecond{kPrivateTagRowsSecond, "User Private"};

// Freesat: past the tags of kPrivateTagNamesFirst (0x80 to 0x89), 0x8A to 0xCF stay user
// private and 0xD0 to 0xFE are Freesat's own.
inline constexpr NameRow kFreesatTagRows[] = {
    nameRange(0xD0, 0xFE, "Freesat User Private"),
};
// This table does not contain the 0x80 to 0x89 names. Searched here, tag 0x83 would come out as
// "User Private" and lose its logical channel name, so those ten tags have to go to
// kPrivateTagNamesFirst before this table is tried. 0xFF lies past the range and also gets the
// fallback.
inline constexpr NameTable kFreesatTagNames{kFreesatTagRows, "User Private"};

// BSkyB specifiers 2 to 4.
inline constexpr NameRow kBskybTagRows[] = {
    nameRow(0xB1, "BskyB LCNDescriptor"),
    nameRow(0xB2, "BskyB ServiceDescriptor"),
};
// Only two tags have names here, and the logical channel tag sits at 0xB1 rather than 0x83. Under
// these specifiers 0x83 gets "User Private", which is why they need a table apart from
// kOtherPrivateTagNames, where 0x83 is named.
inline constexpr NameTable kBskybTagNames{kBskybTagRows, "User Private"};

// Any other specifier, none included: only the common logical channel descriptor.
inline constexpr NameRow kOtherPrivateTagRows[] = {
    nameRow(0x83, "LogicalChannelDescriptor"),
};
// The fallback is "User Defined", not the "User Private" of the tables tied to a specifier. Tag
// 0x84 thus reads "User Defined" here but "PreferredNameListDescriptor" in the first and second
// private tables, which keeps names that depend on a specifier from appearing when none is in
// force.
inline constexpr NameTable kOtherPrivateTagNames{kOtherPrivateTagRows, "User Defined"};

// Specifiers whose private tags 0x80 to 0x89 follow kPrivateTagNamesSecond.
inline constexpr std::uint32_t kSecondTableSpecifiers[] = {
    0x2213, 0x2283, 0x22B0, 0x22BF, 0x22C1, 0x22C6, 0x22C7, 0x22CE, 0x22CF, 0x22D4, 0x22F1,
};

// Descriptors inside an AIT (ETSI TS 102 809 / MHP).
inline constexpr NameRow kAitDescriptorRows[] = {
    nameRow(0x00, "Application descriptor"),
    nameRow(0x01, "Application name descriptor"),
    nameRow(0x02, "Transport protocol descriptor"),
    nameRow(0x03, "DVB-J application descriptor"),
    nameRow(0x04, "DVB-J application location descriptor"),
    nameRow(0x05, "External application authorisation descriptor"),
    nameRow(0x06, "Application recording descriptor"),
    nameRow(0x07, "Routing Descriptor IPv6"),
    nameRow(0x08, "DVB-HTML application descriptor"),
    nameRow(0x09, "DVB-HTML application location descriptor"),
    nameRow(0x0A, "DVB-HTML application boundary descriptor"),
    nameRow(0x0B, "Application icons descriptor"),
    nameRow(0x0C, "Pre-fetch descriptor"),
    nameRow(0x0D, "DII location descriptor"),
    nameRow(0x0E, "delegated application descriptor"),
    nameRow(0x0F, "Plug-in descriptor"),
    nameRow(0x10, "Application storage descriptor"),
    nameRow(0x11, "IP signalling descriptor"),
    nameRow(0x13, "Carousel id descriptor"),
    nameRow(0x14, "Graphics constraints descriptor"),
    nameRow(0x15, "Simple application location descriptor"),
    nameRow(0x16, "Application usage descriptor"),
    nameRow(0x17, "Simple application boundary descriptor"),
    nameRow(0x5F, "private data specifier descriptor"),
    nameRow(0x66, "Data broadcast id descriptor"),
    nameRow(0x6F, "Application Signalling Descriptor"),
    nameRow(0x71, "Service identifier descriptor"),
    nameRange(0x00, 0x7E, "Unknown MHP Descriptor"),
};
// The last row spans 0x00 to 0x7E and overlaps the single rows before it, so it must stay last.
// Tag 0x10 stops at "Application storage descriptor", while 0x12, which has no row, runs on to
// "Unknown MHP Descriptor". From 0x7F up the search finds nothing and the fallback "Unknown" is
// returned, so the two texts separate unlisted tags inside that range from those beyond it.
inline constexpr NameTable kAitDescriptorNames{kAitDescriptorRows, "Unknown"};

} // namespace orv
