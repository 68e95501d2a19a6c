#include "engine/reports/lists/LinkageListReports.h"

#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"
#include "engine/reports/lists/ListTexts.h"
#include "engine/reports/lists/ModelListHelpers.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

constexpr std::size_t kMaxDescriptionBytes = 255;
constexpr std::size_t kMaxNameBytes = 511;

// "<subject> has <type> linkage to <target> (LCN<n>)" when the target was found, else
// "<subject> has <type> linkage to unresolved service (<service_id>)".
std::string linkageSentence(const std::string& subject, const LinkageRecord& linkage, const ServiceRecord* target)
{
    const char* type = list_texts::linkageTypeName(linkage.getLinkageType());
    if (target == nullptr)
        return formatText(kMaxDescriptionBytes, "%s has %s %s %s (%d)", subject.c_str(), type, "linkage to",
                          "unresolved service", linkage.getServiceId());
    const std::string name = nameText(target->getServiceName(), kMaxNameBytes);
    return formatText(kMaxDescriptionBytes, "%s has %s %s %s (LCN%d)", subject.c_str(), type, "linkage to",
                      name.c_str(), target->getLogicalChannel());
}

// The service the linkage leads to, among the transport streams of `owner` (a network entry or a
// bouquet); the walks under way are not disturbed.
template <class Owner>
const ServiceRecord* targetIn(const Owner& owner, const LinkageRecord& linkage)
{
    return owner.findInTransportStreams(linkage.getOriginalNetworkId(), linkage.getTransportStreamId(),
                                        linkage.getServiceId());
}

// What an event linkage does: an event simulcast, a time offset, or a linkage of another type.
const char* eventLinkageKind(const LinkageRecord& linkage)
{
    if (linkage.getLinkageType() != LinkageInfo::kEventLinkage)
        return "Non Event Linkage to";
    return linkage.isEventSimulcast() ? "simulcasted on" : "Time offset linkage to";
}

}  // namespace

ServiceLinkageListReport::ServiceLinkageListReport(SIListView* view) : ListReportBase(view, listcolumns::kLinkage) {}

int32_t ServiceLinkageListReport::update(const ListReportInput& input)
{
    if (view() == nullptr || input.pidUsage == nullptr || input.networks == nullptr)
        return -1;
    std::size_t rows = 0;
    auto write = [&](const char* kind, const std::string& description, bool utf8) {
        ListRow row(view());
        row.cell(kind);
        if (utf8)
            row.cellUtf8(description);
        else
            row.cell(description);
        row.cell("");
        ++rows;
    };
    for (const auto& entry : *input.networks) {
        if (!entry || !nextItem(input.work))
            continue;
        const std::string nit = "NIT";
        for (ModelIterator<const LinkageRecord> linkages = entry->linkages(); linkages.hasNext();) {
            if (const LinkageRecord* linkage = linkages.next())
                write("NIT.Linkage", linkageSentence(nit, *linkage, targetIn(*entry, *linkage)), true);
        }
        // Services of the actual transport stream only: its SDT is the one a receiver reads.
        forEachServiceOf(*entry, input.work, [&](const TransportStreamRecord& stream, const ServiceRecord& service,
                                                 bool) {
            if (!stream.isActual())
                return;
            ModelIterator<const LinkageRecord> linkages = service.linkages();
            if (!linkages.hasNext())
                return;
            const std::string name = nameText(service.getServiceName(), kMaxNameBytes);
            const std::string subject =
                formatText(kMaxNameBytes, "%s (LCN%d)", name.c_str(), service.getLogicalChannel());
            while (linkages.hasNext()) {
                if (const LinkageRecord* linkage = linkages.next())
                    write("Service.Linkage", linkageSentence(subject, *linkage, targetIn(*entry, *linkage)), true);
            }
        });
        // A bouquet's linkages lead into its own transport streams only.
        for (ModelIterator<BouquetRecord> bouquets = entry->bouquets(); bouquets.hasNext();) {
            const BouquetRecord* bouquet = bouquets.next();
            if (bouquet == nullptr || !nextItem(input.work))
                continue;
            const std::string subject = formatText(kMaxNameBytes, "BAT (0x%X)", bouquet->getBouquetId());
            for (ModelIterator<const LinkageRecord> linkages = bouquet->linkages(); linkages.hasNext();) {
                if (const LinkageRecord* linkage = linkages.next())
                    write("BAT.Linkage", linkageSentence(subject, *linkage, targetIn(*bouquet, *linkage)), false);
            }
        }
    }
    // The linkages of the services not kept were not read; a linkage to one of them is unresolved.
    const auto actual = [](const TransportStreamRecord& stream) { return stream.isActual(); };
    if (rows == 0 && !workStopped(input.work) && !anyServicesLeftOut(*input.networks, actual))
        writeMessageRow(view(), noneFoundText(input.coverage, "No Linkages found").c_str(), "-", 2);
    writeServicesLeftOut(
        view(), *input.networks, input.work, actual,
        [](const TransportStreamRecord&, ListRow& row) { row.cell("Service.Linkage"); }, 0);
    return -1;
}

EventLinkageListReport::EventLinkageListReport(SIListView* view) : ListReportBase(view, listcolumns::kLinkage) {}

int32_t EventLinkageListReport::update(const ListReportInput& input)
{
    if (view() == nullptr || input.pidUsage == nullptr || input.networks == nullptr)
        return -1;
    std::size_t rows = 0;
    forEachService(*input.networks, input.work, [&](const NetworkEntry&, const TransportStreamRecord&,
                                                    const ServiceRecord& service, bool) {
        std::string name;  // made when the service has a linked event
        // The service's one event iterator: present/following first, then the schedule.
        auto writeEvents = [&](ModelIterator<const EventRecord>& events) {
            while (events.hasNext()) {
                const EventRecord* event = events.next();
                if (event == nullptr)
                    continue;
                ModelIterator<const LinkageRecord> linkages = event->linkages();
                const LinkageRecord* linkage = linkages.next();  // the first only
                if (linkage == nullptr)
                    continue;
                // A row is an item of the work after an abort, however many events one service has.
                if (!nextItem(input.work))
                    return;
                if (name.empty())
                    name = nameText(service.getServiceName(), kMaxNameBytes);
                ListRow row(view());
                row.cell("Event")
                    .cellUtf8(formatText(kMaxDescriptionBytes, "Service %d (%s) Event %d (ver%d) %s service %d event %d",
                                         service.getServiceId(), name.c_str(), event->getEventId(),
                                         event->getVersionNumber(), eventLinkageKind(*linkage),
                                         linkage->getServiceId(), linkage->getTargetEventId()))
                    .cell("");
                ++rows;
            }
        };
        writeEvents(service.presentFollowingEvents());
        writeEvents(service.scheduleEvents());
    });
    if (rows == 0 && !workStopped(input.work) && !anyServicesLeftOut(*input.networks, everyStream))
        writeMessageRow(view(), noneFoundText(input.coverage, "No Linkages Found").c_str(), "-", 2);
    writeServicesLeftOut(
        view(), *input.networks, input.work, everyStream,
        [](const TransportStreamRecord&, ListRow& row) { row.cell("Event"); }, 0);
    return -1;
}

std::unique_ptr<ListReport> newServiceLinkageListReport(SIListView* view)
{
    return std::make_unique<ServiceLinkageListReport>(view);
}

std::unique_ptr<ListReport> newEventLinkageListReport(SIListView* view)
{
    return std::make_unique<EventLinkageListReport>(view);
}

}  // namespace orv
