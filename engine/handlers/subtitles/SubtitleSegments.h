#pragma once

// The subtitling segments of ETSI EN 300 743 as a subtitle handler reads them: one view of a
// segment (its 6-byte header and its body) and one reading of the body of each decoded type. The
// segment dump and the display model both read through these, so a segment is never read past its
// bytes: every field comes through the bounded reader, each type says whether the fixed fields it
// needs are all there (shorter segments are dumped as far as they go and never applied), and the
// entry loops hand out whole entries only.
//
// Minimum segment_length for the fixed fields: page composition 2, region composition 10, CLUT
// definition 2, object data 3 (7 for pixel-coded objects, whose two field lengths follow),
// display definition 5 (13 when display_window_flag is set).

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/runtime/BitReader.h"

namespace orv {

namespace segment_type {
inline constexpr uint8_t kPageComposition = 0x10;
inline constexpr uint8_t kRegionComposition = 0x11;
inline constexpr uint8_t kClutDefinition = 0x12;
inline constexpr uint8_t kObjectData = 0x13;
inline constexpr uint8_t kDisplayDefinition = 0x14;
inline constexpr uint8_t kEndOfDisplaySet = 0x80;
}  // namespace segment_type

inline constexpr uint8_t kSegmentSyncByte = 0x0F;
inline constexpr size_t kSegmentHeaderSize = 6;

// One segment with a valid header: the bytes from its sync_byte to the end of its body.
class SubtitleSegment {
public:
    // bytes holds at least the 6 header bytes and the whole body the header declares.
    explicit SubtitleSegment(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint8_t syncByte() const { return bytes_[0]; }
    uint8_t type() const { return bytes_[1]; }
    uint16_t pageId() const { return uint16_t((bytes_[2] << 8) | bytes_[3]); }
    uint16_t segmentLength() const { return uint16_t((bytes_[4] << 8) | bytes_[5]); }
    std::span<const uint8_t> bytes() const { return bytes_; }
    std::span<const uint8_t> body() const { return bytes_.subspan(kSegmentHeaderSize); }

private:
    std::span<const uint8_t> bytes_;
};

// Page composition (0x10).
struct PageRegionEntry {
    uint8_t regionId = 0;
    uint16_t horizontalAddress = 0;
    uint16_t verticalAddress = 0;
};

class PageComposition {
public:
    static constexpr size_t kMinimumLength = 2;

    explicit PageComposition(std::span<const uint8_t> body);
    bool complete() const { return available_ >= kMinimumLength; }
    size_t available() const { return available_; }
    // The next whole 6-byte region entry; false at the end.
    bool nextRegion(PageRegionEntry& entry);

    uint8_t timeOut = 0;  // seconds
    uint8_t version = 0;
    uint8_t state = 0;  // 0 normal case, 1 acquisition point, 2 mode change, 3 reserved

private:
    size_t available_;
    BitReader entries_;
};

// Region composition (0x11).
struct RegionObjectEntry {
    uint16_t objectId = 0;
    uint8_t type = 0;
    uint8_t providerFlag = 0;
    uint16_t horizontalPosition = 0;
    uint16_t verticalPosition = 0;
};

class RegionComposition {
public:
    static constexpr size_t kMinimumLength = 10;

    explicit RegionComposition(std::span<const uint8_t> body);
    bool complete() const { return available_ >= kMinimumLength; }
    size_t available() const { return available_; }
    // The next whole object entry (6 bytes, 8 for object_type 1 and 2, whose two pixel codes are
    // skipped); false at the end.
    bool nextObject(RegionObjectEntry& entry);

    uint8_t regionId = 0;
    uint8_t version = 0;
    uint8_t fillFlag = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t levelOfCompatibility = 0;  // coded: 1 2-bit, 2 4-bit, 3 8-bit
    uint8_t depth = 0;                 // coded the same way
    uint8_t clutId = 0;
    uint8_t pixelCode8 = 0;
    uint8_t pixelCode4 = 0;
    uint8_t pixelCode2 = 0;

private:
    size_t available_;
    BitReader entries_;
};

// CLUT definition (0x12). Colour values as the CLUT keeps them: two-byte entries widened to 8 bits
// (Y << 2, Cr << 4, Cb << 4, T << 6), and a Y of 0 (full transparency) made Y 16, Cr 0, Cb 0, T 255.
struct ClutEntry {
    uint8_t entryId = 0;
    bool flag2Bit = false;
    bool flag4Bit = false;
    bool flag8Bit = false;
    bool fullRange = false;
    uint8_t y = 0;
    uint8_t cr = 0;
    uint8_t cb = 0;
    uint8_t t = 0;
};

class ClutDefinition {
public:
    static constexpr size_t kMinimumLength = 2;

    explicit ClutDefinition(std::span<const uint8_t> body);
    bool complete() const { return available_ >= kMinimumLength; }
    // The next whole entry; false at the end.
    bool nextEntry(ClutEntry& entry);

    uint8_t clutId = 0;
    uint8_t version = 0;

private:
    size_t available_;
    BitReader entries_;
};

// Object data (0x13).
class ObjectData {
public:
    static constexpr size_t kMinimumLength = 3;
    static constexpr size_t kMinimumPixelLength = 7;
    static constexpr uint8_t kCodingPixels = 0;
    static constexpr uint8_t kCodingCharacters = 1;

    explicit ObjectData(std::span<const uint8_t> body);
    bool complete() const
    {
        return available_ >= (codingMethod == kCodingPixels ? kMinimumPixelLength : kMinimumLength);
    }
    size_t available() const { return available_; }

    uint16_t objectId = 0;
    uint8_t version = 0;
    uint8_t codingMethod = 0;
    uint8_t nonModifyingColourFlag = 0;
    // Pixel-coded objects: the two field lengths as declared, and the bytes from the top field
    // length on (what the pixel data decoder reads).
    uint16_t topFieldLength = 0;
    uint16_t bottomFieldLength = 0;
    std::span<const uint8_t> pixelData;
    // Character-coded objects.
    uint8_t numberOfCodes = 0;

private:
    size_t available_;
};

// Display definition (0x14).
class DisplayDefinition {
public:
    static constexpr size_t kMinimumLength = 5;
    static constexpr size_t kMinimumWindowLength = 13;

    explicit DisplayDefinition(std::span<const uint8_t> body);
    bool complete() const { return available_ >= (windowFlag != 0 ? kMinimumWindowLength : kMinimumLength); }
    size_t available() const { return available_; }

    uint8_t version = 0;
    uint8_t windowFlag = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t horizontalMin = 0;
    uint16_t horizontalMax = 0;
    uint16_t verticalMin = 0;
    uint16_t verticalMax = 0;

private:
    size_t available_;
};

}  // namespace orv
