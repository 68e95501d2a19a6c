/*
 * Maps the numeric codes for an MPEG-4 audio profile and level to display text. The rows are
 * constant data built at compile time, and kMpeg4AudioProfileNames wraps them together with the
 * text "Reserved" for use as one name table. Each row covers a single code, and the codes rise
 * through the list with gaps between the profile groups. The level can't be computed from the low
 * bits of a code, so it is spelled out in each text: 0x51 is AAC level 2 but 0x52 is level 4, and
 * the HE-AAC groups start at level 2.
 */
#pragma once

#include "engine/si/names/NameTable.h"

namespace orv {

// MPEG-4_audio_profile_and_level values (ISO/IEC 14496-3).
inline constexpr NameRow kMpeg4AudioProfileRows[] = {
    nameRow(0x0F, "No profile level"),
    nameRow(0x10, "Main Profile, level 1"),
    nameRow(0x11, "Main Profile, level 2"),
    nameRow(0x12, "Main Profile, level 3"),
    nameRow(0x13, "Main Profile, level 4"),
    nameRow(0x18, "Scalable Profile, level 1"),
    nameRow(0x19, "Scalable Profile, level 2"),
    nameRow(0x1A, "Scalable Profile, level 3"),
    nameRow(0x1B, "Scalable Profile, level 4"),
    nameRow(0x20, "Speech profile, level 1"),
    nameRow(0x21, "Speech profile, level 2"),
    nameRow(0x28, "Synthesis profile, level 1"),
    nameRow(0x29, "Synthesis profile, level 2"),
    nameRow(0x2A, "Synthesis profile, level 3"),
    nameRow(0x30, "High quality audio profile, level 1"),
    nameRow(0x31, "High quality audio profile, level 2"),
    nameRow(0x32, "High quality audio profile, level 3"),
    nameRow(0x33, "High quality audio profile, level 4"),
    nameRow(0x34, "High quality audio profile, level 5"),
    nameRow(0x35, "High quality audio profile, level 6"),
    nameRow(0x36, "High quality audio profile, level 7"),
    nameRow(0x37, "High quality audio profile, level 8"),
    nameRow(0x38, "Low delay audio profile, level 1"),
    nameRow(0x39, "Low delay audio profile, level 2"),
    nameRow(0x3A, "Low delay audio profile, level 3"),
    nameRow(0x3B, "Low delay audio profile, level 4"),
    nameRow(0x3C, "Low delay audio profile, level 5"),
    nameRow(0x3D, "Low delay audio profile, level 6"),
    nameRow(0x3E, "Low delay audio profile, level 7"),
    nameRow(0x3F, "Low delay audio profile, level 8"),
    nameRow(0x40, "Natural audio profile, level 1"),
    nameRow(0x41, "Natural audio profile, level 2"),
    nameRow(0x42, "Natural audio profile, level 3"),
    nameRow(0x43, "Natural audio profile, level 4"),
    nameRow(0x48, "Mobile audio internetworking profile, level 1"),
    nameRow(0x49, "Mobile audio internetworking profile, level 2"),
    nameRow(0x4A, "Mobile audio internetworking profile, level 3"),
    nameRow(0x4B, "Mobile audio internetworking profile, level 4"),
    nameRow(0x4C, "Mobile audio internetworking profile, level 5"),
    nameRow(0x4D, "Mobile audio internetworking profile, level 6"),
    nameRow(0x50, "AAC profile, level 1"),
    nameRow(0x51, "AAC profile, level 2"),
    nameRow(0x52, "AAC profile, level 4"),
    nameRow(0x53, "AAC profile, level 5"),
    nameRow(0x58, "HE-AAC v1 profile, level 2"),
    nameRow(0x59, "HE-AAC v1 profile, level 3"),
    nameRow(0x5A, "HE-AAC v1 profile, level 4"),
    nameRow(0x5B, "HE-AAC v1 profile, level 5"),
    nameRow(0x60, "HE-AAC v2 profile, level 2"),
    nameRow(0x61, "HE-AAC v2 profile, level 3"),
    nameRow(0x62, "HE-AAC v2 profile, level 4"),
    nameRow(0x63, "HE-AAC v2 profile, level 5"),
};

// Codes inside the gaps have no row of their own, for example 0x14 to 0x17, 0x44 to 0x47 or
// anything from 0x64 up. A new row must use a code that is not listed yet, since each code has one
// text here.
inline constexpr NameTable kMpeg4AudioProfileNames{kMpeg4AudioProfileRows, "Reserved"};

} // namespace orv
