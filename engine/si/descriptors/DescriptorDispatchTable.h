/*
 * Maps a descriptor's tag, extension tag and private data specifier to its kind, as a table built
 * at compile time. Small helper functions build three sorts of row: plain tags, extension
 * descriptors, and user-private tags bound to a specifier. The lookup reads plain tags below 0x7F
 * from an index folded out of these rows, and searches the rows from the top for the other tags.
 * Row order therefore carries meaning, most of all among the user-private rows.
 */
#pragma once

// The one dispatch table of descriptors: which accessor type (and, through the same kind, which
// rule and which tree writer) a descriptor gets, by descriptor_tag, descriptor_tag_extension and
// the private_data_specifier in force. Data only; searched by lookupDescriptorKind
// (DescriptorDispatch.h), first matching row wins.

#include <array>
#include <cstdint>

#include "engine/si/descriptors/DescriptorKind.h"

namespace orv {

// One rule of the table. The tag range includes both ends, and a single tag has tagFirst equal to
// tagLast.
struct DescriptorDispatchRow {
    uint8_t tagFirst;
    uint8_t tagLast;
    int16_t extensionTag;  // with tag 0x7F: the descriptor_tag_extension; else kNoExtension
    int64_t specifier;     // private_data_specifier that must be in force, or kAnySpecifier
    DescriptorKind kind;   // None: the descriptor has no type under these conditions
};

// Extension tags run from 0 to 255, so -1 matches none of them; the field is 16 bits wide and
// signed to hold both.
inline constexpr int16_t kNoExtension = -1;
// Specifiers are unsigned 32-bit values kept in a signed 64-bit field, so -1 cannot collide with a
// real one: 0xFFFFFFFF is stored as 4294967295, not as -1.
inline constexpr int64_t kAnySpecifier = -1;
inline constexpr uint32_t kSpecifierUkDtt = 0x233A;
inline constexpr uint32_t kSpecifierFsat = 0x46534154;  // "FSAT"
inline constexpr uint32_t kSpecifierFrei = 0x46524549;  // "FREI"

namespace dispatch_rows {
using K = DescriptorKind;
// A tag that means the same under any specifier. The index for tags below 0x7F takes in only rows
// of this form, so a row there that names a specifier would have no effect.
constexpr DescriptorDispatchRow tag(uint8_t t, K kind) { return {t, t, kNoExtension, kAnySpecifier, kind}; }
// A row for tag 0x7F, told apart by the extension tag alone: ext(0x04, ...) matches tag 0x7F with
// extension 4, and the lookup does not look at the specifier for it.
constexpr DescriptorDispatchRow ext(uint8_t e, K kind) { return {0x7F, 0x7F, e, kAnySpecifier, kind}; }
// A range of user-private tags under one specifier. With K::None it ends the search for that
// range, so later rows are not reached.
constexpr DescriptorDispatchRow priv(uint8_t first, uint8_t last, int64_t specifier, K kind)
{
    return {first, last, kNoExtension, specifier, kind};
}
}  // namespace dispatch_rows

// Among the user-private rows, those for single tags must stand before the 0x80 to 0xFE row of
// their specifier, which would otherwise hide them. That range row in turn must stand before the
// last row, which accepts any specifier. For example, tag 0x83 under 0x233A gives LogicalChannel
// from its own row; under "FSAT" it meets the range row and gives None; with specifier 0 it falls
// through to the last row and gives LogicalChannel again.
inline constexpr auto kDescriptorDispatchTable = [] {
    using namespace dispatch_rows;
    // The array's size is deduced from the list, so a new row needs no count changed.
    return std::array{
        // ISO/IEC 13818-1, 13818-6
        tag(0x02, K::VideoStream), tag(0x03, K::AudioStream), tag(0x04, K::Hierarchy),
        tag(0x05, K::Registration), tag(0x06, K::DataStreamAlignment),
        tag(0x07, K::TargetBackgroundGrid), tag(0x08, K::VideoWindow), tag(0x09, K::CA),
        tag(0x0A, K::ISO639Language), tag(0x0B, K::SystemClock),
        tag(0x0C, K::MultiplexBufferUtilisation), tag(0x0D, K::CopyRight),
        tag(0x0E, K::MaximumBitRate), tag(0x0F, K::PrivateDataIndicator),
        tag(0x10, K::SmoothingBuffer), tag(0x11, K::STD), tag(0x12, K::IBP),
        tag(0x13, K::CarouselId), tag(0x14, K::AssociationTag),
        tag(0x15, K::DeferredAssociationTags), tag(0x1B, K::MPEG4Video),
        tag(0x1C, K::MPEG4Audio), tag(0x25, K::MetaDataPointer), tag(0x26, K::MetaData),
        tag(0x28, K::AVCVideo), tag(0x2A, K::AVCTimingHRD),
        // EN 300 468
        tag(0x40, K::NetworkName), tag(0x41, K::ServiceList),
        tag(0x43, K::SatelliteDeliverySystem), tag(0x44, K::CableDeliverySystem),
        tag(0x45, K::VBIData), tag(0x46, K::VBITeletext), tag(0x47, K::BouquetName),
        tag(0x48, K::Service), tag(0x49, K::CountryAvailability), tag(0x4A, K::Linkage),
        tag(0x4B, K::NVODReference), tag(0x4C, K::TimeShiftedService),
        tag(0x4D, K::ShortEvent), tag(0x4E, K::ExtendedEvent), tag(0x4F, K::TimeShiftedEvent),
        tag(0x50, K::Component), tag(0x52, K::StreamIdentifier), tag(0x53, K::CAIdentifier),
        tag(0x54, K::Content), tag(0x55, K::ParentalRating), tag(0x56, K::Teletext),
        tag(0x58, K::LocalTimeOffset), tag(0x59, K::Subtitling),
        tag(0x5A, K::TerrestrialDeliverySystem), tag(0x5B, K::MultilingualNetworkName),
        tag(0x5C, K::MultilingualBouquetName), tag(0x5D, K::MultilingualServiceName),
        tag(0x5E, K::MultilingualComponent), tag(0x5F, K::PrivateDataIndicator),
        tag(0x60, K::ServiceMove), tag(0x62, K::FrequencyList), tag(0x64, K::DataBroadcast),
        tag(0x66, K::DataBroadcastId), tag(0x69, K::PDC), tag(0x6A, K::AC3),
        tag(0x6B, K::AncillaryData), tag(0x6C, K::CellList), tag(0x6D, K::CellFrequencyLink),
        tag(0x6F, K::ApplicationSignalling), tag(0x70, K::AdaptationFieldData),
        tag(0x73, K::DefaultAuthority), tag(0x76, K::ContentIdentifier),
        tag(0x7A, K::EnhancedAC3), tag(0x7B, K::DTS), tag(0x7C, K::AAC),
        tag(0x7E, K::FTAContentManagement),
        // Extension descriptors
        ext(0x00, K::ImageIcon), ext(0x04, K::T2DeliverySystem), ext(0x06, K::SupplementaryAudio),
        ext(0x07, K::NetworkChangeNotify), ext(0x08, K::Message), ext(0x09, K::TargetRegion),
        ext(0x0A, K::TargetRegionName), ext(0x0B, K::ServiceRelocated), ext(0x11, K::T2MI),
        ext(0x13, K::URILinkage),
        // User-private descriptors. Specifiers 2 to 4 define nothing a receiver reads.
        priv(0x80, 0xFE, 2, K::None), priv(0x80, 0xFE, 3, K::None), priv(0x80, 0xFE, 4, K::None),
        priv(0x83, 0x83, kSpecifierUkDtt, K::LogicalChannel),
        priv(0x84, 0x84, kSpecifierUkDtt, K::PreferredNameList),
        priv(0x85, 0x85, kSpecifierUkDtt, K::PreferredNameIdentifier),
        priv(0x86, 0x86, kSpecifierUkDtt, K::ServiceAttribute),
        priv(0x87, 0x87, kSpecifierUkDtt, K::ShortServiceName),
        priv(0x88, 0x88, kSpecifierUkDtt, K::HDSimulcastLogicalChannel),
        priv(0x89, 0x89, kSpecifierUkDtt, K::Guidance),
        priv(0x80, 0xFE, kSpecifierUkDtt, K::None),
        priv(0xD0, 0xD0, kSpecifierFsat, K::FreesatPrivateD0),
        priv(0xD1, 0xD1, kSpecifierFsat, K::FreesatPrivateD1),
        priv(0x80, 0xFE, kSpecifierFsat, K::None),
        priv(0xD0, 0xD0, kSpecifierFrei, K::FreesatPrivateD0),
        priv(0xD1, 0xD1, kSpecifierFrei, K::FreesatPrivateD1),
        priv(0x80, 0xFE, kSpecifierFrei, K::None),
        // Under any other specifier (none in force included) only the logical channel
        // descriptor is read.
        priv(0x83, 0x83, kAnySpecifier, K::LogicalChannel),
    };
}();

}  // namespace orv
