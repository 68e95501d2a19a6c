/*
 * Binds descriptors to the rule classes that check them, in constant tables built from one-line
 * rows. A row builder takes a rule class and a key and fills in the maker and the formats from
 * that class, so a row cannot mix two rules. chooseDescriptorRule reads the tag table and the
 * specifier list to make its choice, and a typed choice names the kind to find in the other table.
 * The specifier list has a fixed size of 13: an entry removed without changing that size leaves a
 * 0 at the end, which would match loops with no specifier in force.
 */
#pragma once

// Which rule checks a descriptor. Typed rules are chosen by the accessor kind that the one
// descriptor dispatch table (engine/si/descriptors/DescriptorDispatchTable.h) gives the
// descriptor, so a rule is only ever handed the accessor type it reads. A few rules read nothing
// but the tag and length and are chosen here by tag. Each row also names the rule's row formats.
// Data only.

#include <array>
#include <cstdint>

#include "engine/model/rules/DescriptorRule.h"
#include "engine/model/rules/RuleFormat.h"
#include "engine/model/rules/descriptors/ReservedDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/AACDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/AC3DescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/AdaptationFieldDataDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/AncillaryDataDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/ApplicationSignallingDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/BouquetNameDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/CAIdentifierDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/CableDeliverySystemDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/ComponentDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/ContentDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/ContentIdentifierDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/CountryAvailabilityDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/DTSDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/DataBroadcastDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/DataBroadcastIdDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/DefaultAuthorityDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/ExtendedEventDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/FTAContentManagementDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/FrequencyListDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/LinkageDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/LocalTimeOffsetDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/MultilingualBouquetNameDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/MultilingualComponentDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/MultilingualNetworkNameDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/MultilingualServiceNameDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/NetworkNameDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/PDCDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/ParentalRatingDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/RelatedContentDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/SatelliteDeliverySystemDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/ServiceDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/ServiceListDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/ServiceMoveDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/ShortEventDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/StreamIdentifierDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/SubtitlingDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/TeletextDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/TerrestrialDeliverySystemDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/TimeShiftedEventDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/TimeShiftedServiceDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/VBIDataDescriptorRule.h"
#include "engine/model/rules/descriptors/dvb/VBITeletextDescriptorRule.h"
#include "engine/model/rules/descriptors/extension/ImageIconDescriptorRule.h"
#include "engine/model/rules/descriptors/extension/MessageDescriptorRule.h"
#include "engine/model/rules/descriptors/extension/NetworkChangeNotifyDescriptorRule.h"
#include "engine/model/rules/descriptors/extension/SupplementaryAudioDescriptorRule.h"
#include "engine/model/rules/descriptors/extension/T2DeliverySystemDescriptorRule.h"
#include "engine/model/rules/descriptors/extension/TargetRegionDescriptorRule.h"
#include "engine/model/rules/descriptors/extension/TargetRegionNameDescriptorRule.h"
#include "engine/model/rules/descriptors/private/GuidanceDescriptorRule.h"
#include "engine/model/rules/descriptors/private/HDSimulcastLogicalChannelDescriptorRule.h"
#include "engine/model/rules/descriptors/private/LogicalChannelDescriptorRule.h"
#include "engine/model/rules/descriptors/private/PreferredNameIdentifierDescriptorRule.h"
#include "engine/model/rules/descriptors/private/PreferredNameListDescriptorRule.h"
#include "engine/model/rules/descriptors/private/ServiceAttributeDescriptorRule.h"
#include "engine/model/rules/descriptors/private/ShortServiceNameDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/AVCTimingHRDDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/AVCVideoDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/AssociationTagDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/AudioStreamDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/CADescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/CarouselIdDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/CopyRightDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/DataStreamAlignmentDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/HierarchyDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/IBPDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/ISO639LanguageDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/MPEG4AudioDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/MPEG4VideoDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/MaximumBitRateDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/MetaDataDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/MetaDataPointerDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/MultiplexBufferUtilisationDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/PrivateDataIndicatorDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/RegistrationDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/STDDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/SmoothingBufferDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/SystemClockDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/TargetBackgroundGridDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/VideoStreamDescriptorRule.h"
#include "engine/model/rules/descriptors/mpeg/VideoWindowDescriptorRule.h"
#include "engine/si/descriptors/DescriptorKind.h"

namespace orv {

// Ties an accessor kind to its rule. The row holds no rule object, only what is needed to make
// one, so the table can be a compile-time constant and serve any number of descriptors at once.
struct DescriptorRuleRow {
    // The key, as carried by a choice of Rule::Typed. chooseDescriptorRule turns
    // DescriptorKind::None into no rule before it gets that far, so a row for None would not be
    // chosen by it.
    DescriptorKind kind;
    // Makes a new rule on each call and may return null: when the context has no location, or when
    // the accessor is missing or is not of the rule's type. The rule copies the context, but the
    // pointers in it stay borrowed, so location, accessor, registry and store must outlive the
    // rule.
    DescriptorRuleMaker make;
    // Comes from the same class as the maker, so a change to a rule's kFormats reaches the table
    // without an edit here.
    RuleFormats formats;
};

// The rule of descriptors that have no accessor type, by tag.
struct TagRuleRow {
    // The descriptor_tag alone is the key; there is no place for an extension tag or a specifier.
    // A row for 0x7F would not be reached through chooseDescriptorRule, which settles extension
    // descriptors before it looks at this table.
    uint8_t tag;
    // Has the same signature as the maker in DescriptorRuleRow, so rules from either table are
    // made from the same context and in the same way.
    DescriptorRuleMaker make;
    // Rows that name the same rule class carry the same formats, as those of 0x00 and 0x01 do.
    RuleFormats formats;
};

namespace descriptor_rule_rows {
// Builds the row for a rule chosen by accessor kind. The class must offer an Accessor type, a
// kFormats member and a constructor taking that accessor and the context; if one is missing, the
// table does not compile.
template <class Rule>
constexpr DescriptorRuleRow typed(DescriptorKind kind)
{
    // Only the address of the maker is taken, so no rule is made while the table is built. Nothing
    // here compares the kind with the rule's Accessor: a row with the wrong kind still compiles,
    // but the maker's dynamic_cast then fails on an accessor of an unrelated type and returns
    // null, so the rule is silently left out. Check the pair by hand when adding a row.
    return {kind, &makeTypedDescriptorRule<Rule>, Rule::kFormats};
}
// Builds the row for a rule chosen by tag. It asks the same of the class as typed does, an
// Accessor type included, because it uses the same maker.
template <class Rule>
constexpr TagRuleRow byTag(uint8_t tag)
{
    // The dynamic_cast in the maker applies to these rules as well: the descriptor has to be
    // convertible to the rule's Accessor, or the result is null. For a rule whose Accessor is the
    // common DescriptorAccessor base, the cast succeeds for whichever accessor the descriptor has.
    return {tag, &makeTypedDescriptorRule<Rule>, Rule::kFormats};
}
}  // namespace descriptor_rule_rows

// One row per accessor kind whose rule exists. Kinds without a row (and descriptors without a
// type) get no typed rule.
inline constexpr auto kDescriptorRuleTable = [] {
    using namespace descriptor_rule_rows;
    using K = DescriptorKind;
    // The array takes its size and element type from the rows, so a new rule needs its include and
    // one row but no count to update. The kind must also be one that lookupDescriptorKind returns,
    // since a typed choice is made from that lookup alone; a row for another kind compiles and is
    // not used by it. NVODReference and URILinkage have no row on purpose: chooseDescriptorRule
    // answers both with Unchecked, ahead of the lookup. Nothing in the table rejects two rows with
    // the same kind, so keep each kind to a single row.
    return std::array{
        // ISO/IEC 13818-1
        typed<VideoStreamDescriptorRule>(K::VideoStream),
        typed<AudioStreamDescriptorRule>(K::AudioStream),
        typed<HierarchyDescriptorRule>(K::Hierarchy),
        typed<RegistrationDescriptorRule>(K::Registration),
        typed<DataStreamAlignmentDescriptorRule>(K::DataStreamAlignment),
        typed<TargetBackgroundGridDescriptorRule>(K::TargetBackgroundGrid),
        typed<VideoWindowDescriptorRule>(K::VideoWindow),
        typed<CADescriptorRule>(K::CA),
        typed<ISO639LanguageDescriptorRule>(K::ISO639Language),
        typed<SystemClockDescriptorRule>(K::SystemClock),
        typed<MultiplexBufferUtilisationDescriptorRule>(K::MultiplexBufferUtilisation),
        typed<CopyRightDescriptorRule>(K::CopyRight),
        typed<MaximumBitRateDescriptorRule>(K::MaximumBitRate),
        // 0x0F and 0x5F: one accessor kind, one rule.
        typed<PrivateDataSpecifierDescriptorRule>(K::PrivateDataIndicator),
        typed<SmoothingBufferDescriptorRule>(K::SmoothingBuffer),
        typed<STDDescriptorRule>(K::STD),
        typed<IBPDescriptorRule>(K::IBP),
        typed<CarouselIdDescriptorRule>(K::CarouselId),
        typed<AssociationTagDescriptorRule>(K::AssociationTag),
        typed<MPEG4VideoDescriptorRule>(K::MPEG4Video),
        typed<MPEG4AudioDescriptorRule>(K::MPEG4Audio),
        typed<MetaDataPointerDescriptorRule>(K::MetaDataPointer),
        typed<MetaDataDescriptorRule>(K::MetaData),
        typed<AVCVideoDescriptorRule>(K::AVCVideo),
        typed<AVCTimingHRDDescriptorRule>(K::AVCTimingHRD),
        // EN 300 468
        typed<NetworkNameDescriptorRule>(K::NetworkName),
        typed<ServiceListDescriptorRule>(K::ServiceList),
        typed<SatelliteDeliverySystemDescriptorRule>(K::SatelliteDeliverySystem),
        typed<CableDeliverySystemDescriptorRule>(K::CableDeliverySystem),
        typed<VBIDataDescriptorRule>(K::VBIData),
        typed<VBITeletextDescriptorRule>(K::VBITeletext),
        typed<BouquetNameDescriptorRule>(K::BouquetName),
        typed<ServiceDescriptorRule>(K::Service),
        typed<CountryAvailabilityDescriptorRule>(K::CountryAvailability),
        typed<LinkageDescriptorRule>(K::Linkage),
        typed<TimeShiftedServiceDescriptorRule>(K::TimeShiftedService),
        typed<ShortEventDescriptorRule>(K::ShortEvent),
        typed<ExtendedEventDescriptorRule>(K::ExtendedEvent),
        typed<TimeShiftedEventDescriptorRule>(K::TimeShiftedEvent),
        typed<ComponentDescriptorRule>(K::Component),
        typed<StreamIdentifierDescriptorRule>(K::StreamIdentifier),
        typed<CAIdentifierDescriptorRule>(K::CAIdentifier),
        typed<ContentDescriptorRule>(K::Content),
        typed<ParentalRatingDescriptorRule>(K::ParentalRating),
        typed<TeletextDescriptorRule>(K::Teletext),
        typed<LocalTimeOffsetDescriptorRule>(K::LocalTimeOffset),
        typed<SubtitlingDescriptorRule>(K::Subtitling),
        typed<TerrestrialDeliverySystemDescriptorRule>(K::TerrestrialDeliverySystem),
        typed<MultilingualNetworkNameDescriptorRule>(K::MultilingualNetworkName),
        typed<MultilingualBouquetNameDescriptorRule>(K::MultilingualBouquetName),
        typed<MultilingualServiceNameDescriptorRule>(K::MultilingualServiceName),
        typed<MultilingualComponentDescriptorRule>(K::MultilingualComponent),
        typed<ServiceMoveDescriptorRule>(K::ServiceMove),
        typed<FrequencyListDescriptorRule>(K::FrequencyList),
        typed<DataBroadcastDescriptorRule>(K::DataBroadcast),
        typed<DataBroadcastIdDescriptorRule>(K::DataBroadcastId),
        typed<PDCDescriptorRule>(K::PDC),
        typed<AC3DescriptorRule>(K::AC3),
        typed<AncillaryDataDescriptorRule>(K::AncillaryData),
        typed<ApplicationSignallingDescriptorRule>(K::ApplicationSignalling),
        typed<AdaptationFieldDataDescriptorRule>(K::AdaptationFieldData),
        typed<DefaultAuthorityDescriptorRule>(K::DefaultAuthority),
        typed<ContentIdentifierDescriptorRule>(K::ContentIdentifier),
        typed<DTSDescriptorRule>(K::DTS),
        typed<AACDescriptorRule>(K::AAC),
        typed<FTAContentManagementDescriptorRule>(K::FTAContentManagement),
        // Extension descriptors
        typed<ImageIconDescriptorRule>(K::ImageIcon),
        typed<T2DeliverySystemDescriptorRule>(K::T2DeliverySystem),
        typed<SupplementaryAudioDescriptorRule>(K::SupplementaryAudio),
        typed<NetworkChangeNotifyDescriptorRule>(K::NetworkChangeNotify),
        typed<MessageDescriptorRule>(K::Message),
        typed<TargetRegionDescriptorRule>(K::TargetRegion),
        typed<TargetRegionNameDescriptorRule>(K::TargetRegionName),
        // User-private descriptors, where the parser reads them
        typed<LogicalChannelDescriptorRule>(K::LogicalChannel),
        typed<PreferredNameListDescriptorRule>(K::PreferredNameList),
        typed<PreferredNameIdentifierDescriptorRule>(K::PreferredNameIdentifier),
        typed<ServiceAttributeDescriptorRule>(K::ServiceAttribute),
        typed<ShortServiceNameDescriptorRule>(K::ShortServiceName),
        typed<HDSimulcastLogicalChannelDescriptorRule>(K::HDSimulcastLogicalChannel),
        typed<GuidanceDescriptorRule>(K::Guidance),
    };
}();

// Rules of descriptors read through their raw bytes only (no accessor type).
inline constexpr auto kTagRuleTable = [] {
    using namespace descriptor_rule_rows;
    // chooseDescriptorRule reaches these rows by two ways: 0x00 and 0x01 are answered as Reserved
    // at once, whereas 0x74 is found by hasTagRule and becomes ByTag. That search comes before the
    // parser's lookup, so a tag added here no longer gets a typed rule, even if its kind has a row
    // above. It is also made only for tags that are not user-private, so a row for a private tag
    // would have no effect on the choice. For 0x74 the specifier in force makes no difference.
    return std::array{
        byTag<ReservedDescriptorRule>(0x00),
        byTag<ReservedDescriptorRule>(0x01),
        byTag<RelatedContentDescriptorRule>(0x74),
    };
}();

// Private data specifiers whose receiver profiles define the logical channel descriptor (0x83)
// and no other private tag: any other private tag under them is undefined by the profile.
inline constexpr std::array<uint32_t, 13> kLogicalChannelOnlySpecifiers{
    0x00000028, 0x00000029, 0x00002213, 0x00002283, 0x000022B0, 0x000022BF, 0x000022C1,
    0x000022C6, 0x000022C7, 0x000022CE, 0x000022CF, 0x000022D4, 0x000022F1,
};

}  // namespace orv
