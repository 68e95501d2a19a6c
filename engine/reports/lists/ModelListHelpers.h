#pragma once

// What the result lists of the SI model share: the walk over every service of the network list,
// and the comment of a row made of findings.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/model/store/SIModel.h"

namespace orv {

// Calls visit(stream, service, firstOfStream) for every service of every transport stream of the
// entry, in model order, while work goes on (asked before each service; null: every one); null
// streams and services are skipped, and firstOfStream is true for the first service taken of its
// stream. Each walk is an iterator of its own, so visit may look services up in the same entry
// without moving the walk. A list whose walk the work stopped claims nothing of the services it
// did not come to (no "nothing found" row, no total).
template <class Visit>
void forEachServiceOf(const NetworkEntry& entry, WorkAfterAbort* work, Visit&& visit)
{
    for (ModelIterator<TransportStreamRecord> streams = entry.transportStreams(); streams.hasNext();) {
        const TransportStreamRecord* stream = streams.next();
        if (stream == nullptr)
            continue;
        bool first = true;
        for (ModelIterator<ServiceRecord> services = stream->services(); services.hasNext();) {
            const ServiceRecord* service = services.next();
            if (service == nullptr)
                continue;
            if (!nextItem(work))
                return;
            visit(*stream, *service, first);
            first = false;
        }
    }
}

// The same over every entry of the network list (null entries skipped): visit(entry, stream,
// service, firstOfStream).
template <class Visit>
void forEachService(const NetworkList& networks, WorkAfterAbort* work, Visit&& visit)
{
    for (const auto& entry : networks) {
        if (!entry)
            continue;
        forEachServiceOf(*entry, work,
                         [&](const TransportStreamRecord& stream, const ServiceRecord& service, bool first) {
                             visit(*entry, stream, service, first);
                         });
    }
}

// The transport_stream_id of a stream as the Multiplex cells show it: "0x%04X".
std::string multiplexText(const TransportStreamRecord& stream);

// The comment of one row: findings joined by "," (no blank), at most maxBytes. A finding that does
// not fit whole is left out, so no finding is ever shown cut; whether it makes the row an error
// row still counts.
class RowFindings {
public:
    explicit RowFindings(std::size_t maxBytes) : maxBytes_(maxBytes) {}

    void add(std::string_view finding, bool error = false);
    const std::string& text() const { return text_; }
    bool isError() const { return error_; }

private:
    std::size_t maxBytes_;
    std::string text_;
    bool error_ = false;
};

}  // namespace orv
