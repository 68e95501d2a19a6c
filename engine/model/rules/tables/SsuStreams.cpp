/*
 * Tells which streams of a PMT are carousels with data_broadcast_id 0x000A and hands their PIDs to
 * a callback. The yes/no question runs the same walk, so the two cannot disagree on what counts.
 */
#include "engine/model/rules/tables/SsuStreams.h"

#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"
#include "engine/model/rules/tables/TypedDescriptors.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

// PROVISIONAL until the component classifier is on the branch.
bool isSsuCarousel(PmtStream& stream)
{
    const uint8_t type = stream.getStreamType();
    if (type < 0x0A || type > 0x0D)
        return false;
    // The first typed descriptor alone decides: 0x000A in a second one does not make the stream
    // match.
    auto* id = firstDescriptorOf<DataBroadcastIdDescriptor>(stream.getDescriptorsByTag(0x66, 0));
    return id != nullptr && id->getDataBroadcastId() == 0x000A;
}

}  // namespace

void forEachSsuStream(PmtTable& pmt, const std::function<void(uint16_t)>& visit)
{
    EntryIterator<PmtStream>* streams = pmt.getStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        PmtStream* stream = streams->next();
        if (stream != nullptr && isSsuCarousel(*stream))
            visit(stream->getElementaryPid());
    }
}

bool hasSsuStream(PmtTable& pmt)
{
    bool found = false;
    // The walk has no early exit, so this may run several times; setting the flag again changes
    // nothing.
    forEachSsuStream(pmt, [&](uint16_t) { found = true; });
    return found;
}

}  // namespace orv
