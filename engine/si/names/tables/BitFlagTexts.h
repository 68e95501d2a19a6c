#pragma once

#include <cstdint>

namespace orv {

// Texts of the bit fields that are shown as a concatenation of the texts of their set
// flags. Trailing separators are kept exactly as the reports have always shown them.

// AC-3 component_type (EN 300 468 Annex D), bit 7: E-AC-3 stream.
inline constexpr const char* kAc3CodecTexts[2] = {"AC-3 | ", "Enhanced AC-3 | "};

// Bit 6: full_service_flag.
inline constexpr const char* kAc3FullServiceTexts[2] = {"Associated service for combining |",
                                                        "Full service | "};

// Bits 5 to 3: service_type; type 7 depends on the full_service_flag.
inline constexpr const char* kAc3ServiceTypeTexts[8] = {
    "Complete Main (CM) | ",
    "Music and Effects (ME) | ",
    "Visually Impaired (VI) | ",
    "Hearing Impaired (HI) ",
    "Dialogue (D) ",
    "Commentary (C) | ",
    "Emergency (E) | ",
    "Voiceover (VO) | ",
};
inline constexpr const char* kAc3KaraokeText = "Karaoke | ";

// Bits 2 to 0: number_of_channels.
inline constexpr const char* kAc3ChannelTexts[8] = {
    "Mono",
    "1+1 Mode",
    "2 channel (stereo)",
    "channel Dolby Surround encoded (stereo)",
    "Multichannel audio (> 2 channels)",
    "Multichannel audio (> 5.1 channels) set to 1",
    "Contains multiple programs in independent streams",
    "Reserved",
};

struct BitFlagText {
    std::uint8_t mask;
    const char* text;
};

// adaptation_field_data_identifier (EN 300 468 adaptation field data descriptor); the
// other bits are not shown.
inline constexpr BitFlagText kAdaptationFieldDataFlags[] = {
    {0x01, "announcement switching data | "},
    {0x02, "AU info | "},
    {0x04, "PVR Assist"},
};
inline constexpr const char* kAdaptationFieldDataNoneText = "NotSet";

// ancillary_data_identifier (EN 300 468 ancillary data descriptor); bit 7 is not shown.
inline constexpr BitFlagText kAncillaryDataFlags[] = {
    {0x01, "DVD-Video | "},
    {0x02, "Extended | "},
    {0x04, "Announcment Switching | "},
    {0x08, "DAB | "},
    {0x10, "Scale Factor | "},
    {0x20, "MPEG-4 | "},
    {0x40, "RDS "},
};

} // namespace orv
