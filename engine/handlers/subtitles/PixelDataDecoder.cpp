/*
 * Walks the sub-blocks of an object's pixel data and turns them into runs and line changes on a
 * RegionBitmap. decodePixelData() splits the data into two fields, and decodeField() picks the
 * string decoder by data type. The bitmap keeps the drawing position, so startTopField() and
 * startBottomField() must be called before the field they belong to is decoded.
 */
#include "engine/handlers/subtitles/PixelDataDecoder.h"

#include <algorithm>

#include "engine/handlers/subtitles/RegionBitmap.h"

namespace orv {

namespace {

// Bytes that a map table's data_type byte and table take in all.
size_t mapTableSize(uint8_t type)
{
    // One type byte plus the entries: 4 of 4 bits make 3 bytes, 4 of 8 bits make 5, and the
    // default, 16 of 8 bits, makes 17.
    switch (type) {
    case pixel_data_type::k2To4MapTable:
        return 3;
    case pixel_data_type::k2To8MapTable:
        return 5;
    default:
        return 17;
    }
}

// The sub-blocks of one field.
void decodeField(std::span<const uint8_t> field, RegionBitmap& bitmap)
{
    // The strings hand on a single pixel with a count of 1 known where they do: the short way.
    const auto put = [&bitmap](uint8_t code, unsigned count) {
        if (count == 1)
            bitmap.putPixel(code);
        else
            bitmap.putPixels(code, count);
    };
    size_t offset = 0;
    while (offset < field.size()) {
        const uint8_t type = field[offset];
        const std::span<const uint8_t> after = field.subspan(offset + 1);
        switch (type) {
        case pixel_data_type::k2BitString:
        case pixel_data_type::k4BitString:
        case pixel_data_type::k8BitString: {
            if (after.size() <= 1)
                return;
            BitReader r(after);
            if (type == pixel_data_type::k2BitString)
                decode2BitString(r, put);
            else if (type == pixel_data_type::k4BitString)
                decode4BitString(r, put);
            else
                decode8BitString(r, put);
            // The next sub-block starts on a byte boundary: 13 bits read take 2 bytes, so with the
            // type byte the offset moves by 3.
            offset += 1 + (r.getBitPosition() + 7) / 8;
            break;
        }
        case pixel_data_type::k2To4MapTable:
        case pixel_data_type::k2To8MapTable:
        case pixel_data_type::k4To8MapTable:
            offset += mapTableSize(type);
            break;
        case pixel_data_type::kEndOfObjectLine:
            bitmap.nextLine();
            offset += 1;
            break;
        // An unknown type is stepped over as a single byte, so the loop still moves forward.
        default:
            offset += 1;
            break;
        }
    }
}

}  // namespace

void decodePixelData(std::span<const uint8_t> pixelData, RegionBitmap& bitmap, uint16_t x, uint16_t y)
{
    bitmap.setPosition(x, y);
    BitReader r(pixelData);
    const size_t topLength = r.readU16();
    const size_t bottomLength = r.readU16();
    if (r.hasError())
        return;
    const std::span<const uint8_t> fields = r.remainingBytes();
    // first() must not be asked for more than the span holds. With lengths 10 and 6 but 12 bytes
    // left, the top field gets 10 and the bottom field 2.
    const std::span<const uint8_t> top = fields.first(std::min(topLength, fields.size()));
    if (top.size() <= 1)
        return;
    const std::span<const uint8_t> rest = fields.subspan(top.size());
    const std::span<const uint8_t> bottom = bottomLength == 0 ? top : rest.first(std::min(bottomLength, rest.size()));
    bitmap.startTopField();
    decodeField(top, bitmap);
    bitmap.startBottomField();
    decodeField(bottom, bitmap);
}

}  // namespace orv
