#pragma once

// Image bytes for the icon tests: a PNG with its IHDR and pHYs chunks and a JFIF JPEG, with the
// header values a test asks for (chunk CRCs are not checked by the readers and are left 0).

#include <cstdint>
#include <string_view>

#include "support/SectionBuilder.h"

namespace orv::test {

inline void pngChunk(Bytes& png, std::string_view type, const Bytes& data)
{
    put32(png, uint32_t(data.size()));
    putBytes(png, Bytes(type.begin(), type.end()));
    putBytes(png, data);
    put32(png, 0);  // CRC, not checked
}
inline Bytes png(uint32_t width, uint32_t height, uint8_t depth, uint32_t pixelsPerMetre)
{
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    put32(header, width);
    put32(header, height);
    putBytes(header, Bytes{depth, 2, 0, 0, 0});  // depth, colour type, methods
    pngChunk(out, "IHDR", header);
    Bytes physical;
    put32(physical, pixelsPerMetre);
    put32(physical, pixelsPerMetre);
    put8(physical, 1);  // unit: metre
    pngChunk(out, "pHYs", physical);
    pngChunk(out, "IEND", {});
    return out;
}
inline Bytes jpeg(uint16_t density)
{
    Bytes out = {0xFF, 0xD8,                          // SOI
                 0xFF, 0xFE, 0x00, 0x04, 'h', 'i'};   // a comment segment first
    putBytes(out, Bytes{0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x01});  // APP0, dpi
    put16(out, density);
    put16(out, density);
    putBytes(out, Bytes{0x00, 0x00, 0xFF, 0xD9});  // no thumbnail, EOI
    return out;
}

}  // namespace orv::test
