/*
 * Turns a stream_content and component_type pair into one display text. componentKey() packs the
 * two bytes into a 16-bit code, and lookupName() scans kComponentRows with it until a row's range
 * holds the code, so a caller builds the key first and then searches kComponentNames. Rows are
 * grouped by stream_content; where a group lists single types, a wide range row at its end answers
 * for the types that have no row of their own. Codes outside the groups end at the table's
 * fallback. The rows are constants and the table is only a view of them, so nothing here changes
 * at run time.
 */
#pragma once

#include "engine/si/names/NameTable.h"

namespace orv {

// Component descriptor names (EN 300 468 component table), keyed by
// (stream_content << 8) | component_type so that one ordered table covers the pair; each
// stream_content's own "other" row follows its listed types.
constexpr std::uint32_t componentKey(std::uint8_t streamContent, std::uint8_t componentType)
{
    // The high byte selects the stream_content group and the low byte the type within it. For
    // stream_content 5 and component_type 0x0B the key is 0x0500 | 0x0B = 0x050B, which finds the
    // H.264/AVC high definition, 16:9, 25 Hz row. An 8-bit component_type cannot reach the high
    // byte, so two different pairs never share a key. stream_content has to arrive as a bare value
    // in the low bits: with other bits still set above it, 0xF5 would give 0xF50B, which no row
    // holds, and the lookup would answer "Unknown".
    return (static_cast<std::uint32_t>(streamContent) << 8) | componentType;
}

// Order decides the result, because wide rows overlap single ones. Key 0x0110 stops at its own
// row, while 0x0111 passes the listed MPEG-2 types and lands on the 0x0100 to 0x01FF row as
// "Reserved". Moved to the front of its group, that row would hide the listed types, and a new
// type added after it would never be found. The 0x0480 to 0x04FF row is a match with an empty
// text, so stream_content 4 with bit 7 of the type set yields "" and not the "Unknown" fallback.
inline constexpr NameRow kComponentRows[] = {
    // stream_content 0
    nameRange(0x0000, 0x00FF, "Reserved"),
    // stream_content 1, MPEG-2 video
    nameRow(0x0101, "MPEG-2 video, 4:3 aspect ratio, 25 Hz"),
    nameRow(0x0102, "MPEG-2 video, 16:9 aspect ratio with pan vectors, 25 Hz"),
    nameRow(0x0103, "MPEG-2 video, 16:9 aspect ratio without pan vectors, 25 Hz"),
    nameRow(0x0104, "MPEG-2 video, > 16:9 aspect ratio, 25 Hz"),
    nameRow(0x0105, "MPEG-2 video, 4:3 aspect ratio, 30 Hz"),
    nameRow(0x0106, "MPEG-2 video, 16:9 aspect ratio with pan vectors, 30 Hz"),
    nameRow(0x0107, "MPEG-2 video, 16:9 aspect ratio without pan vectors, 30 Hz"),
    nameRow(0x0108, "MPEG-2 video, > 16:9 aspect ratio, 30 Hz"),
    nameRow(0x0109, "MPEG-2 high definition video, 4:3 aspect ratio, 25 Hz"),
    nameRow(0x010A, "MPEG-2 high definition video, 16:9 aspect ratio with pan vectors, 25 Hz"),
    nameRow(0x010B, "MPEG-2 high definition video, 16:9 aspect ratio without pan vectors, 25 Hz"),
    nameRow(0x010C, "MPEG-2 high definition video, > 16:9 aspect ratio, 25 Hz"),
    nameRow(0x010D, "MPEG-2 high definition video, 4:3 aspect ratio, 30 Hz"),
    nameRow(0x010E, "MPEG-2 high definition video, 16:9 aspect ratio with pan vectors, 30 Hz"),
    nameRow(0x010F, "MPEG-2 high definition video, 16:9 aspect ratio without pan vectors, 30 Hz"),
    nameRow(0x0110, "MPEG-2 high definition video, > 16:9 aspect ratio, 30 Hz"),
    nameRange(0x0100, 0x01FF, "Reserved"),
    // stream_content 2, MPEG-1 Layer 2 audio
    nameRow(0x0201, "MPEG-1 Layer 2 audio, single mono channel"),
    nameRow(0x0202, "MPEG-1 Layer 2 audio, dual mono channel"),
    nameRow(0x0203, "MPEG-1 Layer 2 audio, stereo (2 channel)"),
    nameRow(0x0204, "MPEG-1 Layer 2 audio, multi-lingual, multi-channel"),
    nameRow(0x0205, "MPEG-1 Layer 2 audio, surround sound"),
    nameRow(0x0240, "MPEG-1 Layer 2 audio description for the visually impaired"),
    nameRow(0x0241, "MPEG-1 Layer 2 audio for the hard of hearing"),
    nameRow(0x0242, "receiver-mixed supplementary audio"),
    nameRow(0x0247, "MPEG-1 Layer 2 audio, receiver mix audio description"),
    nameRow(0x0248, "MPEG-1 Layer 2 audio, broadcaster mix audio description"),
    nameRange(0x0200, 0x02FF, "Reserved"),
    // stream_content 3, subtitles, teletext, VBI
    nameRow(0x0300, "reserved for future use"),
    nameRow(0x0301, "EBU Teletext subtitles"),
    nameRow(0x0302, "associated EBU Teletext"),
    nameRow(0x0303, "VBI data"),
    nameRow(0x0310, "DVB subtitles (normal) no aspect ratio criticality"),
    nameRow(0x0311, "DVB subtitles (normal) 4:3 display"),
    nameRow(0x0312, "DVB subtitles (normal) 16:9 display"),
    nameRow(0x0313, "DVB subtitles (normal) 2.21:1 display"),
    nameRow(0x0314, "DVB subtitles (normal) HD display"),
    nameRow(0x0315, "DVB subtitles (normal) stereoscopic 3D display HD"),
    nameRow(0x0320, "DVB subtitles (hard of hearing) no aspect ratio criticality"),
    nameRow(0x0321, "DVB subtitles (hard of hearing) 4:3 display"),
    nameRow(0x0322, "DVB subtitles (hard of hearing) 16:9 display"),
    nameRow(0x0323, "DVB subtitles (hard of hearing) 2.21:1 display"),
    nameRow(0x0324, "DVB subtitles (hard of hearing) HD display"),
    nameRow(0x0325, "DVB subtitles (hard of hearing) stereoscopic 3D display HD"),
    nameRow(0x0330, "Open (in-vision) sign language interpretation for the deaf"),
    nameRow(0x0331, "Closed sign language interpretation for the deaf"),
    nameRow(0x0340, "video up-sampled from standard definition source material"),
    nameRange(0x0300, 0x03FF, "Reserved"),
    // stream_content 4, AC-3
    nameRange(0x0400, 0x047F, "AC-3 audio modes"),
    nameRange(0x0480, 0x04FF, ""),
    // stream_content 5, H.264/AVC video
    nameRow(0x0500, "reserved"),
    nameRow(0x0501, "H.264/AVC standard definition video, 4:3 aspect ratio, 25 Hz"),
    nameRow(0x0503, "H.264/AVC standard definition video, 16:9 aspect ratio, 25 Hz"),
    nameRow(0x0504, "H.264/AVC standard definition video, > 16:9 aspect ratio, 25 Hz"),
    nameRow(0x0505, "H.264/AVC standard definition video, 4:3 aspect ratio, 30 Hz"),
    nameRow(0x0507, "H.264/AVC standard definition video, 16:9 aspect ratio, 30 Hz"),
    nameRow(0x0508, "H.264/AVC standard definition video, > 16:9 aspect ratio, 30 Hz"),
    nameRow(0x050B, "H.264/AVC high definition video, 16:9 aspect ratio, 25 Hz"),
    nameRow(0x050C, "H.264/AVC high definition video, > 16:9 aspect ratio, 25 Hz"),
    nameRow(0x050F, "H.264/AVC high definition video, 16:9 aspect ratio, 30 Hz"),
    nameRow(0x0510, "H.264/AVC high definition video, > 16:9 aspect ratio, 30 Hz"),
    nameRow(0x0580, "H.264/AVC plano-stereoscopic frame compatible high definition video, 16:9, 25 Hz,Side-by-Side"),
    nameRow(0x0581, "H.264/AVC plano-stereoscopic frame compatible high definition video, 16:9, 25 Hz,Top-and-Bottom"),
    nameRow(0x0582, "H.264/AVC plano-stereoscopic frame compatible high definition video, 16:9, 30 Hz,Side-by-Side"),
    nameRow(0x0583, "H.264/AVC stereoscopic frame compatible high definition video, 16:9 aspect ratio, 30 Hz,Top-and-Bottom"),
    nameRange(0x0500, 0x05FF, "Reserved"),
    // stream_content 6, HE-AAC audio
    nameRow(0x0600, "reserved for future use"),
    nameRow(0x0601, "HE-AAC audio, single mono channel"),
    nameRow(0x0603, "HE-AAC audio, stereo"),
    nameRow(0x0605, "HE-AAC audio, surround sound"),
    nameRow(0x0640, "HE-AAC audio description for the visually impaired"),
    nameRow(0x0641, "HE-AAC audio for the hard of hearing"),
    nameRow(0x0642, "HE-AAC receiver-mixed supplementary audio"),
    nameRow(0x0643, "HE-AAC v2 audio, stereo"),
    nameRow(0x0644, "HE-AAC v2 audio description for the visually impaired"),
    nameRow(0x0645, "HE-AAC v2 audio for the hard of hearing"),
    nameRow(0x0646, "HE-AAC v2 receiver-mixed supplementary audio"),
    nameRow(0x0647, "HE-AAC receiver mix audio description for the visually impaired"),
    nameRow(0x0648, "HE-AAC broadcaster mix audio description for the visually impaired"),
    nameRow(0x0649, "HE-AAC v2 receiver mix audio description for the visually impaired"),
    nameRow(0x064A, "HE-AAC v2 broadcaster mix audio description for the visually impaired"),
    nameRange(0x0600, 0x06FF, "Reserved"),
    // stream_content 7 to 15
    nameRange(0x0700, 0x07FF, "DTS modes"),
    nameRange(0x0800, 0x08FF, "DVB SRM data"),
    nameRange(0x0C00, 0x0FFF, "User Defined"),
};

// stream_content 9 to 11 and 16 or more.
inline constexpr NameTable kComponentNames{kComponentRows, "Unknown"};

} // namespace orv
