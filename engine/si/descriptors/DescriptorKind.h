#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

// Every accessor type a descriptor can be read through. The dispatch table
// (DescriptorDispatchTable.h) maps (descriptor_tag, descriptor_tag_extension, private_data_specifier
// in force) to one of these; the parser keeps one accessor per kind, and rules and tree writers
// pick theirs by the same kind, so a consumer is never handed an accessor of another type.
//
// The order is that of the tags; new kinds go before Count.
enum class DescriptorKind : uint8_t {
    None = 0,  // no accessor type: the descriptor is read through its raw bytes only

    // ISO/IEC 13818-1 and 13818-6 (engine/si/descriptors/mpeg)
    VideoStream,                 // 0x02
    AudioStream,                 // 0x03
    Hierarchy,                   // 0x04
    Registration,                // 0x05
    DataStreamAlignment,         // 0x06
    TargetBackgroundGrid,        // 0x07
    VideoWindow,                 // 0x08
    CA,                          // 0x09
    ISO639Language,              // 0x0A
    SystemClock,                 // 0x0B
    MultiplexBufferUtilisation,  // 0x0C
    CopyRight,                   // 0x0D
    MaximumBitRate,              // 0x0E
    PrivateDataIndicator,        // 0x0F, and 0x5F private_data_specifier
    SmoothingBuffer,             // 0x10
    STD,                         // 0x11
    IBP,                         // 0x12
    CarouselId,                  // 0x13
    AssociationTag,              // 0x14
    DeferredAssociationTags,     // 0x15
    MPEG4Video,                  // 0x1B
    MPEG4Audio,                  // 0x1C
    MetaDataPointer,             // 0x25
    MetaData,                    // 0x26
    AVCVideo,                    // 0x28
    AVCTimingHRD,                // 0x2A

    // EN 300 468 (engine/si/descriptors/dvb)
    NetworkName,                 // 0x40
    ServiceList,                 // 0x41
    SatelliteDeliverySystem,     // 0x43
    CableDeliverySystem,         // 0x44
    VBIData,                     // 0x45
    VBITeletext,                 // 0x46
    BouquetName,                 // 0x47
    Service,                     // 0x48
    CountryAvailability,         // 0x49
    Linkage,                     // 0x4A
    NVODReference,               // 0x4B
    TimeShiftedService,          // 0x4C
    ShortEvent,                  // 0x4D
    ExtendedEvent,               // 0x4E
    TimeShiftedEvent,            // 0x4F
    Component,                   // 0x50
    StreamIdentifier,            // 0x52
    CAIdentifier,                // 0x53
    Content,                     // 0x54
    ParentalRating,              // 0x55
    Teletext,                    // 0x56
    LocalTimeOffset,             // 0x58
    Subtitling,                  // 0x59
    TerrestrialDeliverySystem,   // 0x5A
    MultilingualNetworkName,     // 0x5B
    MultilingualBouquetName,     // 0x5C
    MultilingualServiceName,     // 0x5D
    MultilingualComponent,       // 0x5E
    ServiceMove,                 // 0x60
    FrequencyList,               // 0x62
    DataBroadcast,               // 0x64
    DataBroadcastId,             // 0x66
    PDC,                         // 0x69
    AC3,                         // 0x6A
    AncillaryData,               // 0x6B
    CellList,                    // 0x6C
    CellFrequencyLink,           // 0x6D
    ApplicationSignalling,       // 0x6F
    AdaptationFieldData,         // 0x70
    DefaultAuthority,            // 0x73
    ContentIdentifier,           // 0x76
    EnhancedAC3,                 // 0x7A
    DTS,                         // 0x7B
    AAC,                         // 0x7C
    FTAContentManagement,        // 0x7E

    // Extension descriptors, tag 0x7F (engine/si/descriptors/extension)
    ImageIcon,                   // 0x00
    T2DeliverySystem,            // 0x04
    SupplementaryAudio,          // 0x06
    NetworkChangeNotify,         // 0x07
    Message,                     // 0x08
    TargetRegion,                // 0x09
    TargetRegionName,            // 0x0A
    ServiceRelocated,            // 0x0B
    T2MI,                        // 0x11
    URILinkage,                  // 0x13

    // User-private descriptors (engine/si/descriptors/private)
    LogicalChannel,              // 0x83
    PreferredNameList,           // 0x84, specifier 0x233A
    PreferredNameIdentifier,     // 0x85, specifier 0x233A
    ServiceAttribute,            // 0x86, specifier 0x233A
    ShortServiceName,            // 0x87, specifier 0x233A
    HDSimulcastLogicalChannel,   // 0x88, specifier 0x233A
    Guidance,                    // 0x89, specifier 0x233A
    FreesatPrivateD0,            // 0xD0, specifier "FSAT" or "FREI"
    FreesatPrivateD1,            // 0xD1, specifier "FSAT" or "FREI"

    Raw,    // the loop's raw accessor (a descriptor without a type, read as bytes)
    Count,
};

constexpr size_t kDescriptorKindCount = static_cast<size_t>(DescriptorKind::Count);

}  // namespace orv
