#pragma once

#include <cstdint>
#include <span>

namespace orv {

// What an image icon's type says it is (TS 102 323 icon_type, a MIME type).
enum ImageMimeClass : uint32_t {
    kImageOther = 0,
    kImagePng = 1,
    kImageJpeg = 2,
};

// The class of an icon_type text of `iconType.size()` characters: "image/png" and "/png" are PNG,
// "/jpeg" and "image/jpeg" JPEG, each compared as a prefix only when the text is at least that
// long; anything else is other.
uint32_t classifyImageMimeType(std::span<const uint8_t> iconType);

// Size and resolution read from an image's header; every value 0 until read.
struct ImageInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t horizontalResolution = 0;  // dots per inch
    uint32_t verticalResolution = 0;    // dots per inch
    uint32_t bitDepth = 0;
};

// PNG: the width, height and bit depth of IHDR, and the resolution of a pHYs in pixels per metre.
// Chunks are read only while they lie inside the data; reading stops at the first that does not.
ImageInfo readPngInfo(std::span<const uint8_t> data);

// JPEG: the densities of the first APP0 (JFIF) segment, whatever their unit. Width, height and
// bit depth are not read (they stay 0). Segments are read only while they lie inside the data.
ImageInfo readJpegInfo(std::span<const uint8_t> data);

}  // namespace orv
