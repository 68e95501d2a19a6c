/*
 * Connects each decodable descriptor kind with the function that builds its content writer.
 * SITreeWriterFactory::newDescriptorContentWriter first checks that the kind still fits the
 * private data specifier in force, then walks the rows from the top, calls the maker of the first
 * match and returns what it gives. A search that ends without a match leads to the bytes writer.
 * Supporting another kind therefore takes the include of its writer header and one row, with no
 * change to the search. The table is a compile-time constant, so it needs no setup and no lock.
 */
#pragma once
// Which content writer shows a decoded descriptor, by the accessor kind that the descriptor
// dispatch table gave it (engine/si/descriptors/DescriptorDispatchTable.h), so the tree shows
// a descriptor exactly as the parser read it. Data only: a kind without a row here, and every
// descriptor of an undecoded kind, is shown as bytes.

#include <array>
#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"
#include "engine/reports/writers/descriptors/dvb/AACDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/AC3DescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/AdaptationFieldDataDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/AncillaryDataDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/ApplicationSignallingDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/BouquetNameDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/CAIdentifierDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/CableDeliverySystemDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/CellFrequencyLinkDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/CellListDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/ComponentDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/ContentDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/ContentIdentifierDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/CountryAvailabilityDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/DTSDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/DataBroadcastDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/DataBroadcastIdDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/DefaultAuthorityDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/EnhancedAC3DescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/ExtendedEventDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/FTAContentManagementDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/FrequencyListDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/LinkageDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/LocalTimeOffsetDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/MultilingualBouquetNameDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/MultilingualComponentDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/MultilingualNetworkNameDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/MultilingualServiceNameDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/NVODReferenceDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/NetworkNameDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/PDCDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/ParentalRatingDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/SatelliteDeliverySystemDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/ServiceDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/ServiceListDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/ServiceMoveDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/ShortEventDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/StreamIdentifierDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/SubtitlingDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/TeletextDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/TerrestrialDeliverySystemDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/TimeShiftedServiceDescriptorWriter.h"
#include "engine/reports/writers/descriptors/dvb/VBIDataDescriptorWriter.h"
#include "engine/reports/writers/descriptors/extension/ImageIconDescriptorWriter.h"
#include "engine/reports/writers/descriptors/extension/MessageDescriptorWriter.h"
#include "engine/reports/writers/descriptors/extension/NetworkChangeNotifyDescriptorWriter.h"
#include "engine/reports/writers/descriptors/extension/ServiceRelocatedDescriptorWriter.h"
#include "engine/reports/writers/descriptors/extension/SupplementaryAudioDescriptorWriter.h"
#include "engine/reports/writers/descriptors/extension/T2DeliverySystemDescriptorWriter.h"
#include "engine/reports/writers/descriptors/extension/T2MIDescriptorWriter.h"
#include "engine/reports/writers/descriptors/extension/TargetRegionDescriptorWriter.h"
#include "engine/reports/writers/descriptors/extension/TargetRegionNameDescriptorWriter.h"
#include "engine/reports/writers/descriptors/extension/URILinkageDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/AVCTimingHRDDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/AVCVideoDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/AssociationTagDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/AudioStreamDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/CADescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/CarouselIdDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/CopyRightDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/DeferredAssociationTagsDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/HierarchyDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/IBPDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/ISO639LanguageDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/MPEG4AudioDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/MaximumBitRateDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/MetaDataDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/MetaDataPointerDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/MultiplexBufferUtilisationDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/PrivateDataIndicatorDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/RegistrationDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/STDDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/SmoothingBufferDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/SystemClockDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/TargetBackgroundGridDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/VideoStreamDescriptorWriter.h"
#include "engine/reports/writers/descriptors/mpeg/VideoWindowDescriptorWriter.h"
#include "engine/reports/writers/descriptors/private/GuidanceDescriptorWriter.h"
#include "engine/reports/writers/descriptors/private/HDSimulcastLogicalChannelDescriptorWriter.h"
#include "engine/reports/writers/descriptors/private/LogicalChannelDescriptorWriter.h"
#include "engine/reports/writers/descriptors/private/PreferredNameIdentifierDescriptorWriter.h"
#include "engine/reports/writers/descriptors/private/PreferredNameListDescriptorWriter.h"
#include "engine/reports/writers/descriptors/private/ServiceAttributeDescriptorWriter.h"
#include "engine/reports/writers/descriptors/private/ShortServiceNameDescriptorWriter.h"
#include "engine/si/descriptors/DescriptorKind.h"

namespace orv {

// A declaration is enough for this table: its rows hold pointers to functions that take the
// accessor by reference, and nothing here looks inside the class. The step from this base type to
// the accessor type of one kind happens in the makers, through a static_cast in those that use
// makeContentWriter or makeNamedContentWriter. Pairing a kind with the maker of another accessor
// type would still compile, because all makers share one signature, and would then read the
// descriptor as the wrong type.
class DescriptorAccessor;

// Makes the content writer of one descriptor, whose accessor is of the row's kind. The
// private_data_specifier in force is passed to every maker; the logical channel writer shows it.
using DescriptorContentWriterMaker = TreeWriterPtr (*)(DescriptorAccessor& descriptor,
                                                       uint32_t privateDataSpecifier);

// A plain aggregate, so that rows can be built with braces in a constant expression. The array
// deduces its element type and its size from the rows, which is why each row spells out this type
// and no count has to be kept in step. The search is linear: for the kind NetworkName, the 24 rows
// from VideoStream to AVCTimingHRD are compared and passed over before the 25th matches. Row order
// thus affects the number of comparisons but not the result, as long as no kind has two rows.
struct DescriptorContentWriterRow {
    // The search key, compared for equality with the accessor's getKind(). A kind must stand in
    // one row only, since a second row for it would never be reached. The key is the kind and not
    // the descriptor tag, because a tag alone does not settle the meaning: extension descriptors
    // share one tag and differ by their extension tag, and a user private tag depends on the
    // private data specifier. Several kinds may name the same maker, as VBITeletext and Teletext
    // do.
    DescriptorKind kind;
    // Called without a null test, so every row must name a real function. The caller owns the
    // writer it returns, while the descriptor stays with its parser and has to outlive that
    // writer, because a ContentWriter keeps a reference to it. A maker based on makeTreeWriter
    // returns null when memory runs out, and the factory passes that null on. The format
    // identifier is not among the arguments, so a content writer cannot make its output depend on
    // it.
    DescriptorContentWriterMaker make;
};

// One row per descriptor kind whose content writer exists. The teletext_descriptor and the
// VBI_teletext_descriptor share one writer, as do the private_data_indicator_descriptor and the
// private_data_specifier_descriptor (one accessor kind).
inline constexpr std::array kDescriptorContentWriterTable{
    DescriptorContentWriterRow{DescriptorKind::VideoStream, &newVideoStreamDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::AudioStream, &newAudioStreamDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::Hierarchy, &newHierarchyDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::Registration, &newRegistrationDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::TargetBackgroundGrid, &newTargetBackgroundGridDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::VideoWindow, &newVideoWindowDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::CA, &newCADescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::ISO639Language, &newISO639LanguageDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::SystemClock, &newSystemClockDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::MultiplexBufferUtilisation, &newMultiplexBufferUtilisationDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::CopyRight, &newCopyRightDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::MaximumBitRate, &newMaximumBitRateDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::PrivateDataIndicator, &newPrivateDataIndicatorDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::SmoothingBuffer, &newSmoothingBufferDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::STD, &newSTDDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::IBP, &newIBPDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::CarouselId, &newCarouselIdDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::AssociationTag, &newAssociationTagDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::DeferredAssociationTags, &newDeferredAssociationTagsDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::MPEG4Audio, &newMPEG4AudioDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::MetaDataPointer, &newMetaDataPointerDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::MetaData, &newMetaDataDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::AVCVideo, &newAVCVideoDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::AVCTimingHRD, &newAVCTimingHRDDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::NetworkName, &newNetworkNameDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::ServiceList, &newServiceListDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::SatelliteDeliverySystem, &newSatelliteDeliverySystemDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::CableDeliverySystem, &newCableDeliverySystemDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::VBIData, &newVBIDataDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::VBITeletext, &newTeletextDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::BouquetName, &newBouquetNameDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::Service, &newServiceDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::CountryAvailability, &newCountryAvailabilityDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::Linkage, &newLinkageDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::NVODReference, &newNVODReferenceDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::TimeShiftedService, &newTimeShiftedServiceDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::ShortEvent, &newShortEventDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::ExtendedEvent, &newExtendedEventDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::Component, &newComponentDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::StreamIdentifier, &newStreamIdentifierDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::CAIdentifier, &newCAIdentifierDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::Content, &newContentDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::ParentalRating, &newParentalRatingDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::Teletext, &newTeletextDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::LocalTimeOffset, &newLocalTimeOffsetDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::Subtitling, &newSubtitlingDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::TerrestrialDeliverySystem, &newTerrestrialDeliverySystemDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::MultilingualNetworkName, &newMultilingualNetworkNameDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::MultilingualBouquetName, &newMultilingualBouquetNameDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::MultilingualServiceName, &newMultilingualServiceNameDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::MultilingualComponent, &newMultilingualComponentDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::ServiceMove, &newServiceMoveDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::FrequencyList, &newFrequencyListDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::DataBroadcast, &newDataBroadcastDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::DataBroadcastId, &newDataBroadcastIdDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::PDC, &newPDCDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::AC3, &newAC3DescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::AncillaryData, &newAncillaryDataDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::CellList, &newCellListDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::CellFrequencyLink, &newCellFrequencyLinkDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::ApplicationSignalling, &newApplicationSignallingDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::AdaptationFieldData, &newAdaptationFieldDataDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::DefaultAuthority, &newDefaultAuthorityDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::ContentIdentifier, &newContentIdentifierDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::EnhancedAC3, &newEnhancedAC3DescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::DTS, &newDTSDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::AAC, &newAACDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::FTAContentManagement, &newFTAContentManagementDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::ImageIcon, &newImageIconDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::T2DeliverySystem, &newT2DeliverySystemDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::SupplementaryAudio, &newSupplementaryAudioDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::NetworkChangeNotify, &newNetworkChangeNotifyDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::Message, &newMessageDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::TargetRegion, &newTargetRegionDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::TargetRegionName, &newTargetRegionNameDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::ServiceRelocated, &newServiceRelocatedDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::T2MI, &newT2MIDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::URILinkage, &newURILinkageDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::LogicalChannel, &newLogicalChannelDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::PreferredNameList, &newPreferredNameListDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::PreferredNameIdentifier, &newPreferredNameIdentifierDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::ServiceAttribute, &newServiceAttributeDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::ShortServiceName, &newShortServiceNameDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::HDSimulcastLogicalChannel, &newHDSimulcastLogicalChannelDescriptorWriter},
    DescriptorContentWriterRow{DescriptorKind::Guidance, &newGuidanceDescriptorWriter},
};

}  // namespace orv
