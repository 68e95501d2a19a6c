#include "engine/handlers/common/PtsPcrFormatter.h"

#include "engine/core/filters/PesHeader.h"
#include "orvane/TreeDoc.h"

namespace orv {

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
    const uint64_t distance = pts > pcr ? pts - pcr : pcr - pts;
    const auto milliseconds = static_cast<int32_t>(static_cast<uint32_t>(distance / 90));
    doc->writeFormattedElement("PCR", "%llu", static_cast<unsigned long long>(pcr));
    if (pts > pcr)
        doc->writeFormattedElement("PTS", "%llu (+%dms, %llu)", static_cast<unsigned long long>(pts), milliseconds,
                                   static_cast<unsigned long long>(distance));
    else
        doc->writeFormattedElement("PTS", "%llu (-%dms, %llu) *LATE*", static_cast<unsigned long long>(pts),
                                   milliseconds, static_cast<unsigned long long>(distance));
}

}  // namespace orv
