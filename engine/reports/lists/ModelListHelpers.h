#pragma once

// What the result lists of the SI model share: the walk over every service of the network list,
// and the comment of a row made of findings.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/model/store/SIModel.h"
#include "engine/reports/lists/ListRow.h"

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

// The texts of the counted row of a transport stream whose tables named more services than the
// model keeps of one stream: "and 7977 more services of multiplex 0x0001, not kept", and the bound.
std::string servicesLeftOutText(const TransportStreamRecord& stream);
std::string servicesBoundText();

// `take` and `before` of writeServicesLeftOut for the lists that show every transport stream and
// no cell left of the service column.
inline bool everyStream(const TransportStreamRecord&) { return true; }
inline void noCells(const TransportStreamRecord&, ListRow&) {}

// Whether any stream `take` accepts has services the model did not keep. A list of what services
// carry (a simulcast, a linkage) then cannot say that none carries it: those were not looked at.
template <class Take>
bool anyServicesLeftOut(const NetworkList& networks, Take&& take)
{
    for (const auto& entry : networks) {
        if (!entry)
            continue;
        for (ModelIterator<TransportStreamRecord> streams = entry->transportStreams(); streams.hasNext();) {
            const TransportStreamRecord* stream = streams.next();
            if (stream != nullptr && stream->countServicesLeftOut() != 0 && take(*stream))
                return true;
        }
    }
    return false;
}

// Ends a list of the services of transport streams with one counted row per stream that `take`
// accepts and whose services the model did not all keep, in model order: `before` writes the
// cells left of the list's service column, the count stands in that column, "-" in the `dashes`
// columns after it, and the bound in the comment; not an error row (the bound is the analysis's,
// not the stream's fault). A list whose walk the work stopped claims nothing more, so it gets none.
template <class Take, class Before>
void writeServicesLeftOut(SIListView* view, const NetworkList& networks, WorkAfterAbort* work, Take&& take,
                          Before&& before, std::size_t dashes)
{
    for (const auto& entry : networks) {
        if (!entry)
            continue;
        for (ModelIterator<TransportStreamRecord> streams = entry->transportStreams(); streams.hasNext();) {
            const TransportStreamRecord* stream = streams.next();
            if (stream == nullptr || stream->countServicesLeftOut() == 0 || !take(*stream))
                continue;
            if (!nextItem(work))
                return;
            ListRow row(view);
            before(*stream, row);
            row.cell(servicesLeftOutText(*stream));
            for (std::size_t i = 0; i < dashes; ++i)
                row.cell("-");
            row.cell(servicesBoundText());
        }
    }
}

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
