#pragma once

// Writes the PCR that a PES filter stamped on a packet and the packet's PTS into a tree document
// or a buffered dump, with the distance between them and a mark when the packet arrived no earlier
// than its presentation time. Shared by the subtitle segment dump and the audio PES log.
//
//   <PCR>810000</PCR><PTS>900000 (+1000ms, 90000)</PTS>
//   <PCR>450000</PCR><PTS>0 (-5000ms, 450000) *LATE*</PTS>
//
// Both values are 33-bit counts of 90 kHz ticks; the distance in milliseconds is ticks / 90.

#include <cstdint>
#include <string_view>

namespace orv {

class BufferedXmlWriter;
class PesHeader;
class ShortText;
class TreeDoc;

// The two elements for a packet (its PTS is 0 when it carries none). Nothing without a document
// or a packet.
void formatPtsVsPcr(TreeDoc* doc, const PesHeader* packet);
// The same from the two values.
void formatPtsVsPcr(TreeDoc* doc, uint64_t pts, uint64_t pcr);
// The same into a buffered dump.
void writePtsVsPcr(BufferedXmlWriter& xml, const PesHeader& packet);

// The text of the PTS element, made in out.
std::string_view ptsVsPcrText(ShortText& out, uint64_t pts, uint64_t pcr);

}  // namespace orv
