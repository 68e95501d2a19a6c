#pragma once

// Subtitling segments (ETSI EN 300 743) built field by field and the PES packets that carry them,
// for the subtitle tests and the hostile streams: plain bytes, no test framework.

#include <cstdint>
#include <optional>
#include <vector>

#include "support/BitWriter.h"
#include "support/SectionBuilder.h"

namespace orv::test {


inline void append(Bytes& out, const Bytes& more) { putBytes(out, more); }
inline void appendU16(Bytes& out, uint16_t value) { put16(out, value); }

// One segment: sync_byte, segment_type, page_id, segment_length (the body's, unless given), body.
inline Bytes segmentBytes(uint8_t type, uint16_t pageId, const Bytes& body, uint8_t sync = 0x0F,
                          std::optional<uint16_t> declaredLength = {})
{
    Bytes s = {sync, type};
    appendU16(s, pageId);
    appendU16(s, declaredLength.value_or(uint16_t(body.size())));
    append(s, body);
    return s;
}

// A PES data field of subtitles: data_identifier 0x20, subtitle_stream_id 0, the segments and the
// end_of_PES_data_field_marker.
inline Bytes subtitlePayload(const std::vector<Bytes>& segments)
{
    Bytes p = {0x20, 0x00};
    for (const Bytes& s : segments)
        append(p, s);
    p.push_back(0xFF);
    return p;
}

// A PES packet with the optional header, a PTS when given, and the payload.
inline Bytes pesBytes(uint8_t streamId, std::optional<uint64_t> pts, const Bytes& payload)
{
    return pesPacket(streamId, payload, false, pts ? int64_t(*pts) : -1);
}

// Segment bodies.
struct RegionPlacement {
    uint8_t regionId;
    uint16_t horizontal;
    uint16_t vertical;
};

inline Bytes pcsBody(uint8_t version, uint8_t state, const std::vector<RegionPlacement>& regions = {},
                     uint8_t timeOut = 5)
{
    Bytes b = {timeOut, uint8_t((version << 4) | (state << 2) | 0x03)};
    for (const RegionPlacement& r : regions) {
        b.push_back(r.regionId);
        b.push_back(0xFF);
        appendU16(b, r.horizontal);
        appendU16(b, r.vertical);
    }
    return b;
}

struct ObjectPlacement {
    uint16_t objectId;
    uint16_t horizontal;
    uint16_t vertical;
    uint8_t type = 0;
};

// depthCode 1 2-bit, 2 4-bit, 3 8-bit; level of compatibility the same.
inline Bytes rcsBody(uint8_t regionId, uint8_t version, uint16_t width, uint16_t height, uint8_t depthCode,
                     uint8_t clutId, const std::vector<ObjectPlacement>& objects = {})
{
    Bytes b = {regionId, uint8_t((version << 4) | 0x07)};
    appendU16(b, width);
    appendU16(b, height);
    b.push_back(uint8_t((depthCode << 5) | (depthCode << 2) | 0x03));
    b.push_back(clutId);
    b.push_back(0x00);  // 8-bit pixel code
    b.push_back(0x03);  // 4-bit and 2-bit pixel codes, reserved
    for (const ObjectPlacement& o : objects) {
        appendU16(b, o.objectId);
        appendU16(b, uint16_t((o.type << 14) | (o.horizontal & 0x0FFF)));
        appendU16(b, uint16_t(0xF000 | (o.vertical & 0x0FFF)));
        if (o.type == 1 || o.type == 2) {
            b.push_back(0x01);
            b.push_back(0x02);
        }
    }
    return b;
}

inline Bytes clutEntryFull(uint8_t id, uint8_t flags, uint8_t y, uint8_t cr, uint8_t cb, uint8_t t)
{
    return {id, uint8_t(flags | 0x01), y, cr, cb, t};
}

inline Bytes clutEntryShort(uint8_t id, uint8_t flags, uint8_t y6, uint8_t cr4, uint8_t cb4, uint8_t t2)
{
    const uint16_t packed = uint16_t((y6 << 10) | (cr4 << 6) | (cb4 << 2) | t2);
    return {id, uint8_t(flags & 0xFE), uint8_t(packed >> 8), uint8_t(packed)};
}

inline constexpr uint8_t kFlag2Bit = 0x80;
inline constexpr uint8_t kFlag4Bit = 0x40;
inline constexpr uint8_t kFlag8Bit = 0x20;

inline Bytes cdsBody(uint8_t clutId, uint8_t version, const std::vector<Bytes>& entries)
{
    Bytes b = {clutId, uint8_t((version << 4) | 0x0F)};
    for (const Bytes& e : entries)
        append(b, e);
    return b;
}

// A pixel-coded object: the two field lengths as declared (the sizes of the blocks unless given),
// then the blocks.
inline Bytes odsBody(uint16_t objectId, uint8_t version, const Bytes& top, const Bytes& bottom,
                     std::optional<uint16_t> topLength = {}, std::optional<uint16_t> bottomLength = {})
{
    Bytes b;
    appendU16(b, objectId);
    b.push_back(uint8_t((version << 4) | 0x01));  // coding 0 (pixels)
    appendU16(b, topLength.value_or(uint16_t(top.size())));
    appendU16(b, bottomLength.value_or(uint16_t(bottom.size())));
    append(b, top);
    append(b, bottom);
    return b;
}

inline Bytes ddsBody(uint8_t version, bool window, uint16_t width = 719, uint16_t height = 575)
{
    Bytes b = {uint8_t((version << 4) | (window ? 0x08 : 0) | 0x07)};
    appendU16(b, width);
    appendU16(b, height);
    if (window) {
        for (uint16_t v : {uint16_t(10), uint16_t(700), uint16_t(20), uint16_t(560)})
            appendU16(b, v);
    }
    return b;
}

// A 2-bit/pixel code string sub-block: data_type 0x10, one pixel per code given, the end code.
inline Bytes twoBitPixels(const std::vector<uint8_t>& codes)
{
    BitWriter w;
    w.put(0x10, 8);
    for (uint8_t c : codes) {
        if (c != 0)
            w.put(c, 2);
        else
            w.put(0, 2).put(0, 1).put(1, 1);  // one pixel of code 0
    }
    w.put(0, 8);  // 00 0 0 00: end of string, then stuffing
    return w.bytes();
}

// A 4-bit/pixel code string sub-block with one pixel per code.
inline Bytes fourBitPixels(const std::vector<uint8_t>& codes)
{
    BitWriter w;
    w.put(0x11, 8);
    for (uint8_t c : codes) {
        if (c != 0)
            w.put(c, 4);
        else
            w.put(0, 4).put(1, 1).put(1, 1).put(0, 2);  // one pixel of code 0
    }
    w.put(0, 8);  // 0000 0 000: end of string
    return w.bytes();
}

inline const Bytes kEndOfLine = {0xF0};

}  // namespace orv::test
