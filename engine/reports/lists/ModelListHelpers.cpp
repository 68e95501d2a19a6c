/*
 * Formats shared cell texts for multiplex ids and services left out, and joins a row's findings
 * within a byte limit.
 */
#include "engine/reports/lists/ModelListHelpers.h"

#include "engine/reports/lists/ListReportHelpers.h"

namespace orv {

std::string multiplexText(const TransportStreamRecord& stream)
{
    return formatText(63, "0x%04X", stream.getTransportStreamId());
}

std::string servicesLeftOutText(const TransportStreamRecord& stream)
{
    return formatText(127, "and %zu more services of multiplex 0x%04X, not kept", stream.countServicesLeftOut(),
                      stream.getTransportStreamId());
}

std::string servicesBoundText()
{
    return formatText(127, "at most %zu services of a transport stream are kept", ServiceListBuilder::kMaxServices);
}

void RowFindings::add(std::string_view finding, bool error)
{
    // Set before the early returns, so an empty or left-out finding can still make an error row.
    error_ = error_ || error;
    if (finding.empty())
        return;
    // The 1 is the comma: with maxBytes 10 and 5 bytes held, a finding of 4 just fits and one of 5
    // is dropped.
    const std::size_t joined = text_.empty() ? finding.size() : text_.size() + 1 + finding.size();
    if (joined > maxBytes_)
        return;
    if (!text_.empty())
        text_ += ',';
    text_ += finding;
}

}  // namespace orv
