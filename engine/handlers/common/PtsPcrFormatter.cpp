/*
 * Shows a packet's PTS beside its PCR, as two elements with the PCR first, in a tree document or a
 * buffered XML dump. Both outputs take their PTS text from ptsVsPcrText, so distance and lateness
 * read the same in each.
 */
#include "engine/handlers/common/PtsPcrFormatter.h"

#include "engine/core/filters/PesHeader.h"
#include "engine/reports/tree/BufferedXmlWriter.h"
#include "engine/reports/tree/ShortText.h"
#include "orvane/TreeDoc.h"

namespace orv {

std::string_view ptsVsPcrText(ShortText& out, uint64_t pts, uint64_t pcr)
{
    // The smaller value is subtracted from the larger because an unsigned difference would
    // otherwise wrap. Equal values count as late: 900000 against 900000 gives "900000 (-0ms, 0)
    // *LATE*".
    const uint64_t distance = pts > pcr ? pts - pcr : pcr - pts;
    const auto milliseconds = static_cast<int32_t>(static_cast<uint32_t>(distance / 90));
    out.decimal(static_cast<unsigned long long>(pts)).add(pts > pcr ? " (+" : " (-").decimal(int(milliseconds));
    out.add("ms, ").decimal(static_cast<unsigned long long>(distance)).add(pts > pcr ? ")" : ") *LATE*");
    return out.view();
}

void formatPtsVsPcr(TreeDoc* doc, const PesHeader* packet)
{
    if (doc == nullptr || packet == nullptr)
        return;
    formatPtsVsPcr(doc, packet->getPts(), packet->getPcrBase());
}

void formatPtsVsPcr(TreeDoc* doc, uint64_t pts, uint64_t pcr)
{
    if (doc == nullptr)
        return;
    ShortText text;
    // The view points into text, which must outlive the write; the explicit length spares the need
    // for a terminator.
    const std::string_view ptsText = ptsVsPcrText(text, pts, pcr);
    doc->writeFormattedElement("PCR", "%llu", static_cast<unsigned long long>(pcr));
    doc->writeFormattedElement("PTS", "%.*s", static_cast<int>(ptsText.size()), ptsText.data());
}

void writePtsVsPcr(BufferedXmlWriter& xml, const PesHeader& packet)
{
    const uint64_t pcr = packet.getPcrBase();
    xml.writeTextElement("PCR", ShortText().decimal(static_cast<unsigned long long>(pcr)).view());
    ShortText text;
    xml.writeTextElement("PTS", ptsVsPcrText(text, packet.getPts(), pcr));
}

}  // namespace orv
