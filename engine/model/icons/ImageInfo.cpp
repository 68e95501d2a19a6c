/*
 * Classifies an icon's type text and reads size and resolution from the headers of PNG and JPEG
 * bytes without decoding the image. Both readers walk the data block by block, using the length
 * each block states, and return what they have found when they can go no further. A wrong
 * signature gives an ImageInfo of zeros, so callers get no separate error.
 */
#include "engine/model/icons/ImageInfo.h"

#include <array>
#include <cstring>
#include <string_view>

#include "engine/core/runtime/BitReader.h"

namespace orv {

namespace {

struct MimePrefix {
    std::string_view text;
    uint32_t mimeClass;
};

constexpr std::array<MimePrefix, 4> kMimePrefixes{{
    {"image/png", kImagePng},
    {"/png", kImagePng},
    {"/jpeg", kImageJpeg},
    {"image/jpeg", kImageJpeg},
}};

constexpr std::array<uint8_t, 8> kPngSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kChunkIhdr = 0x49484452;  // "IHDR"
constexpr uint32_t kChunkPhys = 0x70485973;  // "pHYs"
constexpr uint32_t kIhdrLength = 13;
constexpr uint32_t kPhysLength = 9;
constexpr uint8_t kUnitMetre = 1;

constexpr uint16_t kMarkerStartOfImage = 0xFFD8;
constexpr uint16_t kMarkerEndOfImage = 0xFFD9;
constexpr uint16_t kMarkerTemporary = 0xFF01;
constexpr uint16_t kMarkerApp0 = 0xFFE0;
constexpr uint16_t kJfifSegmentLength = 16;
// Before it come 2 marker, 2 length, 5 identifier, 2 version and 1 unit bytes.
constexpr std::size_t kJfifXDensityOffset = 12;  // from the marker
constexpr std::size_t kJfifYDensityOffset = 14;

// Pixels per metre to dots per inch (integer division, so 2835 gives 72).
uint32_t dotsPerInch(uint32_t pixelsPerMetre)
{
    // An inch is 0.0254 m, hence 254 / 10000. The product is taken in 64 bits because above
    // 16909320 pixels per metre it no longer fits 32.
    return static_cast<uint32_t>(uint64_t{pixelsPerMetre} * 254 / 10000);
}

uint16_t read16At(std::span<const uint8_t> data, std::size_t offset)
{
    BitReader reader(data);
    reader.skipBytes(offset);
    const uint32_t value = reader.readBits(16);
    return reader.hasError() ? 0 : static_cast<uint16_t>(value);
}

}  // namespace

uint32_t classifyImageMimeType(std::span<const uint8_t> iconType)
{
    // Bytes are compared exactly and only as a prefix: "image/png;x" is PNG, "IMAGE/PNG" is other.
    for (const MimePrefix& prefix : kMimePrefixes)
        if (iconType.size() >= prefix.text.size() &&
            std::memcmp(iconType.data(), prefix.text.data(), prefix.text.size()) == 0)
            return prefix.mimeClass;
    return kImageOther;
}

ImageInfo readPngInfo(std::span<const uint8_t> data)
{
    ImageInfo info;
    if (data.size() < kPngSignature.size() || std::memcmp(data.data(), kPngSignature.data(), kPngSignature.size()) != 0)
        return info;
    BitReader reader(data.subspan(kPngSignature.size()));
    // The smallest chunk takes 12 bytes: 4 length, 4 type, no data and 4 CRC.
    while (reader.remainingBytes().size() >= 12) {
        const uint32_t length = reader.readBits(32);
        const uint32_t type = reader.readBits(32);
        if (length > reader.remainingBytes().size())
            break;
        BitReader chunk(reader.remainingBytes().first(length));
        if (type == kChunkIhdr && length == kIhdrLength) {
            info.width = chunk.readBits(32);
            info.height = chunk.readBits(32);
            info.bitDepth = chunk.readBits(8);
        } else if (type == kChunkPhys && length == kPhysLength) {
            const uint32_t x = chunk.readBits(32);
            const uint32_t y = chunk.readBits(32);
            if (chunk.readBits(8) == kUnitMetre) {
                info.horizontalResolution = dotsPerInch(x);
                info.verticalResolution = dotsPerInch(y);
            }
        }
        reader.skipBytes(length);
        // A last chunk whose CRC is cut off has still been read; the loop then ends.
        if (reader.remainingBytes().size() >= 4)
            reader.skipBytes(4);  // CRC
    }
    return info;
}

ImageInfo readJpegInfo(std::span<const uint8_t> data)
{
    ImageInfo info;
    if (read16At(data, 0) != kMarkerStartOfImage)
        return info;
    std::size_t position = 0;
    while (position + 2 <= data.size()) {
        const uint16_t marker = read16At(data, position);
        if (marker == 0)
            break;
        if (marker == kMarkerStartOfImage || marker == kMarkerEndOfImage || marker == kMarkerTemporary) {
            position += 2;
            continue;
        }
        const std::size_t remaining = data.size() - position;
        const uint16_t length = remaining >= 4 ? read16At(data, position + 2) : 0;
        if (marker == kMarkerApp0) {
            // Length 16 plus the 2 marker bytes keeps both densities, which reach up to offset 15,
            // inside the segment. The first APP0 ends the walk even when it is too short.
            if (length >= kJfifSegmentLength && 2 + std::size_t{length} <= remaining) {
                info.horizontalResolution = read16At(data, position + kJfifXDensityOffset);
                info.verticalResolution = read16At(data, position + kJfifYDensityOffset);
            }
            break;
        }
        // The length counts its own 2 bytes but not the marker: a length of 16 at position 2 leads
        // to 20. A length of 0 still moves on by 2, so the loop ends.
        position += 2 + std::size_t{length};
    }
    return info;
}

}  // namespace orv
