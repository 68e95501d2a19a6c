/*
 * Turns the sources of one transport stream into a record inside the constructor; nothing here
 * changes it afterwards. The loop entry or the SDT gives the identifiers, these help decide
 * whether the stream is the actual one, and that decides whether the PMTs reach the service
 * builder. The lookups and sums below only read the finished service lists.
 */
#include "engine/model/networks/TransportStreamRecord.h"

#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"

namespace orv {

namespace {

constexpr int kTagFtaContentManagement = 0x7E;
constexpr uint8_t kTableIdSdtActual = 0x42;

size_t sumOver(const TransportStreamList& transportStreams, size_t (TransportStreamRecord::*count)() const)
{
    size_t sum = 0;
    for (const auto& stream : transportStreams)
        sum += (*stream.*count)();
    return sum;
}

}  // namespace

TransportStreamRecord::TransportStreamRecord(const TransportStreamSources& sources)
{
    // The loop entry wins when both sources exist: the SDT then gives no identifiers but still
    // takes part in the actual test and the service build. With neither, both identifiers stay 0.
    if (sources.loopEntry != nullptr) {
        transportStreamId_ = sources.loopEntry->getTransportStreamId();
        originalNetworkId_ = sources.loopEntry->getOriginalNetworkId();
        delivery_.parse(sources.loopEntry);
        contentManagementState_ = ContentManagementEvaluator().evaluate(
            sources.loopEntry->getDescriptorsByTag(kTagFtaContentManagement, -1));
        hasLoopEntry_ = true;
    } else if (sources.sdt != nullptr) {
        transportStreamId_ = sources.sdt->getTransportStreamId();
        originalNetworkId_ = sources.sdt->getOriginalNetworkId();
    }
    // This needs the identifiers and delivery data set above, and must precede the service build,
    // which gets the PMTs only for the actual stream.
    if (sources.sdt != nullptr && sources.sdt->getTableId() == kTableIdSdtActual)
        actual_ = true;
    else
        actual_ = delivery_.isSatellite() && transportStreamId_ == sources.actualTransportStreamId;

    TransportStreamServiceBuilder builder(sources.targetRegions, sources.events, sources.collector);
    services_ = builder.build(sources.nit, sources.loopEntry, sources.batEntry, sources.sdt,
                              actual_ ? sources.pmts : nullptr, sources.work);
    // Read after build, since the count is a result of that run.
    servicesLeftOut_ = builder.countLeftOut();
}

TransportStreamRecord::~TransportStreamRecord() = default;

ServiceRecord* TransportStreamRecord::findService(uint16_t originalNetworkId, uint16_t transportStreamId,
                                                  uint16_t serviceId) const
{
    if (originalNetworkId != originalNetworkId_ || transportStreamId != transportStreamId_)
        return nullptr;
    for (const auto& service : services_)
        if (service->getServiceId() == serviceId)
            return service.get();
    return nullptr;
}

size_t countServicesOf(const TransportStreamList& transportStreams)
{
    return sumOver(transportStreams, &TransportStreamRecord::countServices);
}

size_t countSignalledServicesOf(const TransportStreamList& transportStreams)
{
    return sumOver(transportStreams, &TransportStreamRecord::countSignalledServices);
}

ServiceRecord* findServiceIn(const TransportStreamList& transportStreams, uint16_t originalNetworkId,
                             uint16_t transportStreamId, uint16_t serviceId)
{
    // A null from one record only moves the search on, so a second record with the same
    // identifiers is searched too.
    for (const auto& stream : transportStreams)
        if (ServiceRecord* service = stream->findService(originalNetworkId, transportStreamId, serviceId))
            return service;
    return nullptr;
}

}  // namespace orv
