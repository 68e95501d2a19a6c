#pragma once

// The element that "SubtitleSegments.xml" holds for one segment: named after the segment type
// ("PCS", "RCS", "CDS", "ODS", "DDS", "EDS"), it carries the packet's PCR and PTS, the segment
// header and the type's own fields. A segment shorter than its fixed fields gives the fields that
// are there and no more.

#include <cstdint>

namespace orv {

class PesHeader;
class SubtitleSegment;
class BufferedXmlWriter;

// Writes the element of a segment of a decoded type; false (nothing written) for other types.
bool writeSegmentElement(BufferedXmlWriter& xml, const PesHeader& packet, const SubtitleSegment& segment);
// Whether a segment of this type has an element.
bool hasSegmentElement(uint8_t segmentType);

}  // namespace orv
