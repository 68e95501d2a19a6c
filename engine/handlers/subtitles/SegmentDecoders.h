#pragma once

// The decoders of the subtitling segment types that change the display model (EN 300 743): page
// composition, region composition, CLUT definition, object data, display definition and end of
// display set. Each applies one segment of its type to the handler's page; a segment shorter than
// the fixed fields it needs is left without effect, as is one that cannot apply yet (no page
// composition, no CLUT of that id, an object in no region).

#include <cstdint>

namespace orv {

class SubtitlePage;
class SubtitleSegment;

// pts: the 33-bit PTS of the PES packet that carried the segment.
using SegmentDecoder = void (*)(SubtitlePage& page, uint64_t pts, const SubtitleSegment& segment);

// The decoder of a segment type, or null for the types that are not decoded.
SegmentDecoder segmentDecoderFor(uint8_t segmentType);

}  // namespace orv
