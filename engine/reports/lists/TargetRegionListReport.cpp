/*
 * Fills the view with services and their target regions, in one walk of the network list. The
 * callback given to forEachService turns each service it is handed into rows: one per region, or a
 * single placeholder row when the service has none. After the walk come the message for an empty
 * result and then the services left out.
 */
#include "engine/reports/lists/TargetRegionListReport.h"

#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"
#include "engine/reports/lists/ModelListHelpers.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

constexpr std::size_t kMaxNumberBytes = 127;
constexpr std::size_t kMaxRegionBytes = 255;
constexpr std::size_t kMaxNameBytes = 511;

}  // namespace

TargetRegionListReport::TargetRegionListReport(SIListView* view) : ListReportBase(view, listcolumns::kTargetRegions)
{
}

int32_t TargetRegionListReport::update(const ListReportInput& input)
{
    if (view() == nullptr || input.pidUsage == nullptr || input.networks == nullptr)
        return -1;
    std::size_t services = 0;
    forEachService(*input.networks, input.work, [&](const NetworkEntry&, const TransportStreamRecord& stream,
                                        const ServiceRecord& service, bool firstOfStream) {
        ++services;
        const std::string name = nameText(service.getServiceName(), kMaxNameBytes);
        auto head = [&](ListRow& row) {
            row.cell(firstOfStream ? multiplexText(stream) : std::string())
                .cellUtf8(name)
                .cell(formatText(kMaxNumberBytes, "%d", service.getLogicalChannel()))
                .cell(formatText(kMaxNumberBytes, "%d", service.getServiceId()));
        };
        ModelIterator<const ServiceTargetRegion> regions = service.targetRegions();
        if (!regions.hasNext()) {
            ListRow row(view());
            head(row);
            row.cell("No regions").cell("");
            // Ends the callback for this service only; the walk itself is not ended here.
            return;
        }
        // Only the first region's row carries the head: a service with three regions gives one
        // full row and two whose first four cells are empty.
        for (bool first = true; regions.hasNext(); first = false) {
            const ServiceTargetRegion* region = regions.next();
            ListRow row(view());
            if (first)
                head(row);
            else
                row.cell("").cell("").cell("").cell("");
            // A null region still gets its row, with "-" in place of the path.
            row.cell(region != nullptr ? cutText(region->getPath(), kMaxRegionBytes) : std::string("-")).cell("");
        }
    });
    // A count of 0 after stopped work does not show that there are no services, so the message is
    // held back then.
    if (services == 0 && !workStopped(input.work))
        writeMessageRow(view(), noneFoundText(input.coverage, "No Services Found").c_str(), "-", 5);
    writeServicesLeftOut(
        view(), *input.networks, input.work, everyStream,
        [](const TransportStreamRecord& stream, ListRow& row) { row.cell(multiplexText(stream)); }, 3);
    return -1;
}

std::unique_ptr<ListReport> newTargetRegionListReport(SIListView* view)
{
    return std::make_unique<TargetRegionListReport>(view);
}

}  // namespace orv
