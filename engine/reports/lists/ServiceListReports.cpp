/*
 * Walks the services of the network model and writes them as two lists: the services of either the
 * actual or the other transport streams, and the services that have an HD simulcast channel. Each
 * update runs forEachService with a callback that filters, writes and counts rows. It then writes
 * a "none found" row if the count stayed zero and the walk was not stopped, and lastly accounts
 * for services left out. A service row gathers its findings first, because they decide both its
 * comment cell and its error mark.
 */
#include "engine/reports/lists/ServiceListReports.h"

#include "engine/model/ScanCoverage.h"
#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"
#include "engine/reports/lists/ListTexts.h"
#include "engine/reports/lists/ModelListHelpers.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

// Longest cell of a number or a type, of a linkage finding, of a simulcast cell and label.
constexpr std::size_t kMaxNumberBytes = 127;
constexpr std::size_t kMaxLinkageBytes = 127;
constexpr std::size_t kMaxSimulcastCellBytes = 255;
constexpr std::size_t kMaxSimulcastLabelBytes = 511;
// The service name as the service list shows it: the decoded text whole.
constexpr std::size_t kMaxServiceNameBytes = DvbString::kMaxTextBytes;

// What the first linkage of a service says: the linkage type and the service it leads to, looked
// up in the service's own network entry, or its service_id when the entry does not carry it.
std::string linkageFinding(const NetworkEntry& entry, const LinkageRecord& linkage)
{
    const char* type = list_texts::serviceLinkageTypeText(linkage.getLinkageType());
    // A DVB service is identified by original network, transport stream and service id together,
    // so all three go into the lookup; a service_id alone may occur in several streams. The search
    // stays within the network entry of the linking service.
    const ServiceRecord* target = entry.findInTransportStreams(linkage.getOriginalNetworkId(),
                                                               linkage.getTransportStreamId(), linkage.getServiceId());
    if (target == nullptr)
        return formatText(kMaxLinkageBytes, "%s nonexistent (%d)", type, linkage.getServiceId());
    // The name is limited before it is joined to the type, and the joined text is limited again,
    // so a long name can still lose its end in the finding.
    const std::string name = nameText(target->getServiceName(), kMaxLinkageBytes);
    return formatText(kMaxLinkageBytes, "%s %s", type, name.c_str());
}

// Looks through all linkages of the service, not just the first one that the comment describes,
// and stops at the first reserved type.
bool hasReservedLinkage(const ServiceRecord& service)
{
    for (ModelIterator<const LinkageRecord> linkages = service.linkages(); linkages.hasNext();) {
        const LinkageRecord* linkage = linkages.next();
        if (linkage != nullptr && list_texts::isReservedLinkageType(linkage->getLinkageType()))
            return true;
    }
    return false;
}

}  // namespace

ServiceListReport::ServiceListReport(SIListView* view, bool actualTransportStream)
    : ListReportBase(view, listcolumns::kServices), actual_(actualTransportStream)
{
}

void ServiceListReport::writeRow(const NetworkEntry& entry, const TransportStreamRecord& stream,
                                 const ServiceRecord& service, const std::string& multiplex,
                                 const ScanCoverage* coverage)
{
    // The findings, in the order a broadcast engineer reads them.
    RowFindings comment(kMaxCommentBytes);
    // Decides how repeats are judged: with it set, duplicates are listed without an error and LCN
    // conflicts are worded as regional variants; without it, both mark the row as an error.
    const bool regionalVariants = service.isNetworkKind1();
    if (const int duplicates = service.getDuplicateCount(); duplicates != 0)
        comment.add(formatText(kMaxNumberBytes, "%d duplicates", duplicates), !regionalVariants);
    if (const int conflicts = service.getLcnConflictCount(); conflicts != 0) {
        if (regionalVariants)
            comment.add(formatText(kMaxNumberBytes, "%d Regional Variants", conflicts));
        else
            comment.add(formatText(kMaxNumberBytes, "%d LCN conflicts", conflicts), true);
    }
    if (!service.isVisible())
        comment.add("Invisible");
    // A service without linkages yields null here and gets no finding. Otherwise the text
    // describes the first linkage, while the error flag covers all of them, so a row can be marked
    // for a reserved linkage that its text does not name.
    ModelIterator<const LinkageRecord> linkages = service.linkages();
    if (const LinkageRecord* first = linkages.next())
        comment.add(linkageFinding(entry, *first), hasReservedLinkage(service));
    // The scrambled flag comes from the service's PMT: a free_CA_mode 1 service whose components
    // come in the clear is worth a look. Only the actual transport stream's PMTs are seen; a
    // stopped scan that did not read the service's PMT does not know what it signals.
    const bool programKnown = service.isProgramSeen() || coverage == nullptr || !coverage->stopped();
    if (stream.isActual() && service.getFreeCaMode() == 1 && !service.isScrambled() && programKnown)
        comment.add("CA service but not scrambled", true);
    // Channel number 0 has two meanings: a number really assigned as 0 is an error, while a
    // service given no number is merely noted. The LCN cell shows 0 in both cases, so this finding
    // is what tells them apart.
    if (service.getLogicalChannel() == 0) {
        if (service.hasLogicalChannel())
            comment.add("Assigned LCN=0", true);
        else
            comment.add("Unlabelled LCN");
    }
    if (service.hasShortName())
        comment.add("Short name avail");

    ListRow row(view());
    row.cell(multiplex);
    // A name that decodes to nothing gets a visible placeholder, so the row does not look as if
    // its name cell had been missed.
    const std::string_view name = decodedText(service.getServiceName());
    if (!name.empty())
        row.cellUtf8(cutText(name, kMaxServiceNameBytes));
    else
        row.cell("(empty name)");
    row.cell(formatText(kMaxNumberBytes, "%d", service.getLogicalChannel()))
        .cell(formatText(kMaxNumberBytes, "%d", service.getServiceId()))
        .cell(lookupName(list_texts::kServiceTypes, service.getServiceType()))
        .cell(lookupName(list_texts::kServiceRunning, service.getRunningStatus()))
        .cell(formatText(kMaxNumberBytes, "%d", service.getFreeCaMode()))
        .cell(lookupName(list_texts::kServiceContentManagement, service.getContentManagementState()))
        .cell(comment.text());
    // One error among the findings marks the whole row, whatever harmless remarks stand beside it.
    if (comment.isError())
        row.markError();
    row.add();
}

int32_t ServiceListReport::update(const ListReportInput& input)
{
    if (view() == nullptr || input.pidUsage == nullptr || input.networks == nullptr)
        return -1;
    std::size_t rows = 0;
    forEachService(*input.networks, input.work, [&](const NetworkEntry& entry, const TransportStreamRecord& stream,
                                        const ServiceRecord& service, bool firstOfStream) {
        // The filter looks at the stream, not the service, so it drops or keeps a stream as a
        // whole. The first service of a kept stream therefore gets a row, and the multiplex text
        // shown just there is not lost.
        if (stream.isActual() != actual_)
            return;
        writeRow(entry, stream, service, firstOfStream ? multiplexText(stream) : std::string(), input.coverage);
        ++rows;
    });
    // After a stop, zero rows do not prove that there are no services, so the message is held
    // back. Its text and eight further cells fill the nine columns of a service row.
    if (rows == 0 && !workStopped(input.work))
        writeMessageRow(view(), noneFoundText(input.coverage, "No Services found").c_str(), "-", 8);
    // Uses the same stream filter as the rows, so that what was left out is counted for this
    // list's streams and not for those of its counterpart.
    writeServicesLeftOut(
        view(), *input.networks, input.work,
        [this](const TransportStreamRecord& stream) { return stream.isActual() == actual_; },
        [](const TransportStreamRecord& stream, ListRow& row) { row.cell(multiplexText(stream)); }, 6);
    return -1;
}

SimulcastListReport::SimulcastListReport(SIListView* view) : ListReportBase(view, listcolumns::kSimulcast) {}

int32_t SimulcastListReport::update(const ListReportInput& input)
{
    if (view() == nullptr || input.pidUsage == nullptr || input.networks == nullptr)
        return -1;
    std::size_t rows = 0;
    forEachService(*input.networks, input.work,
                   [&](const NetworkEntry&, const TransportStreamRecord&, const ServiceRecord& service, bool) {
                       // Services of actual and other streams both count here; having an HD
                       // channel number is the sole condition for a row.
                       if (!service.hasHdLogicalChannel())
                           return;
                       ++rows;
                       const std::string name = nameText(service.getServiceName(), kMaxSimulcastLabelBytes);
                       // The label carries the service's own channel and the first cell the HD
                       // one: "News" on LCN 3 with service_id 10 and HD channel 103 gives "LCN
                       // 103" and "HD simulcast available News (LCN 3) service 10".
                       const std::string label = formatText(kMaxSimulcastLabelBytes, "%s (LCN %d) service %d",
                                                            name.c_str(), service.getLogicalChannel(),
                                                            service.getServiceId());
                       ListRow row(view());
                       row.cell(formatText(kMaxSimulcastCellBytes, "LCN %d", service.getHdLogicalChannel()))
                           .cellUtf8(formatText(kMaxSimulcastCellBytes, "HD simulcast available %s\n", label.c_str()))
                           .cell("");
                   });
    // The services not kept were not looked at for a simulcast either.
    if (rows == 0 && !workStopped(input.work) && !anyServicesLeftOut(*input.networks, everyStream))
        writeMessageRow(view(), noneFoundText(input.coverage, "No Simulcasted Services Found").c_str(), "-", 2);
    // No stream is filtered out, matching the walk above, and a dash takes the first cell because
    // this list has no multiplex column.
    writeServicesLeftOut(
        view(), *input.networks, input.work, everyStream,
        [](const TransportStreamRecord&, ListRow& row) { row.cell("-"); }, 0);
    return -1;
}

// The flag picks which half of the services the report shows: true for the actual transport
// stream, false for the others. Showing both takes two reports.
std::unique_ptr<ListReport> newServiceListReport(SIListView* view, bool actualTransportStream)
{
    return std::make_unique<ServiceListReport>(view, actualTransportStream);
}

std::unique_ptr<ListReport> newSimulcastListReport(SIListView* view)
{
    return std::make_unique<SimulcastListReport>(view);
}

}  // namespace orv
