#pragma once

// Decodes the pixel data of a pixel-coded object (EN 300 743 object data segment) into a region's
// bitmap: the top field's sub-blocks on the object's even lines, then the bottom field's on its
// odd lines (the top field's data again when the bottom field length is 0). The field lengths are
// claims: each is clamped to the bytes that remain in the segment. Map tables are read over and
// not applied: every pixel code reaches the bitmap as coded.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/handlers/subtitles/PixelCodeStrings.h"

namespace orv {

class RegionBitmap;

namespace pixel_data_type {
inline constexpr uint8_t k2BitString = 0x10;
inline constexpr uint8_t k4BitString = 0x11;
inline constexpr uint8_t k8BitString = 0x12;
inline constexpr uint8_t k2To4MapTable = 0x20;
inline constexpr uint8_t k2To8MapTable = 0x21;
inline constexpr uint8_t k4To8MapTable = 0x22;
inline constexpr uint8_t kEndOfObjectLine = 0xF0;
}  // namespace pixel_data_type

// pixelData: the object's bytes from top_field_data_block_length on, to the end of the segment.
void decodePixelData(std::span<const uint8_t> pixelData, RegionBitmap& bitmap, uint16_t x, uint16_t y);

}  // namespace orv
