#pragma once

#include <cstdint>
#include <vector>

#include "engine/model/ModelIterator.h"
#include "engine/model/networks/DeliverySystemText.h"
#include "engine/model/services/ServiceRecord.h"

namespace orv {

class EventTableStore;
class NitTable;
class PmtTable;
class SdtTable;
class ServiceCollector;
class TargetRegionDatabase;
class TransportStreamEntry;

// What a transport stream record is made from. Any table or entry may be null; the loop entry is
// the NIT's entry of the transport stream (or, in a bouquet, the BAT's), the BAT entry the first
// BAT entry found for it. The rest are handed on to the services of the transport stream.
struct TransportStreamSources {
    uint16_t actualTransportStreamId = 0;  // the latest PAT's; 0 without one
    NitTable* nit = nullptr;
    TransportStreamEntry* loopEntry = nullptr;
    TransportStreamEntry* batEntry = nullptr;
    SdtTable* sdt = nullptr;
    const std::vector<PmtTable*>* pmts = nullptr;  // the latest PMTs of the input
    const TargetRegionDatabase* targetRegions = nullptr;
    const EventTableStore* events = nullptr;
    ServiceCollector* collector = nullptr;
    // Asked before each service the tables name (null: all are read); a record it stopped is
    // incomplete and not kept.
    WorkAfterAbort* work = nullptr;
};

// One transport stream of the network list: its identifiers, delivery system texts, content
// management state, whether it is the transport stream being analysed, and its services. Made
// from a NIT (or BAT) loop entry, or from an SDT alone.
class TransportStreamRecord {
public:
    // Reads the tables (their iterators move); keeps none of them.
    explicit TransportStreamRecord(const TransportStreamSources& sources);
    ~TransportStreamRecord();
    TransportStreamRecord(const TransportStreamRecord&) = delete;
    TransportStreamRecord& operator=(const TransportStreamRecord&) = delete;

    // An SDT actual describes it; or a satellite delivery descriptor does and its
    // transport_stream_id is the PAT's.
    bool isActual() const { return actual_; }
    uint16_t getTransportStreamId() const { return transportStreamId_; }
    uint16_t getOriginalNetworkId() const { return originalNetworkId_; }
    // The delivery system name and the frequency text; "" without a delivery descriptor.
    const char* deliveryText1() const { return delivery_.getSystemName(); }
    const char* deliveryText2() const { return delivery_.getFrequencyText(); }
    // The services kept, those services() walks.
    size_t countServices() const { return services_.size(); }
    // The services the tables named that were not kept: past ServiceListBuilder::kMaxServices.
    size_t countServicesLeftOut() const { return servicesLeftOut_; }
    // Every service the tables named for the transport stream, kept or not.
    size_t countSignalledServices() const { return services_.size() + servicesLeftOut_; }
    ModelIterator<ServiceRecord> services() const { return ModelIterator<ServiceRecord>(services_); }
    // The first service with that service_id when both identifiers are this transport stream's;
    // else null. Walks the services itself: a walk of services() is not disturbed.
    ServiceRecord* findService(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId) const;
    uint32_t getContentManagementState() const { return contentManagementState_; }
    // Made from a loop entry (else from an SDT alone).
    bool hasLoopEntry() const { return hasLoopEntry_; }

private:
    DeliverySystemText delivery_;
    uint16_t transportStreamId_ = 0;
    uint16_t originalNetworkId_ = 0;
    bool hasLoopEntry_ = false;
    bool actual_ = false;
    uint32_t contentManagementState_ = 0;
    ServiceRecordList services_;
    size_t servicesLeftOut_ = 0;
};

using TransportStreamList = std::vector<std::unique_ptr<TransportStreamRecord>>;

// The services kept of every transport stream of a list.
size_t countServicesOf(const TransportStreamList& transportStreams);
// Every service the tables named for the transport streams of a list, kept or not.
size_t countSignalledServicesOf(const TransportStreamList& transportStreams);
// The first service that TransportStreamRecord::findService finds in the list, or null.
ServiceRecord* findServiceIn(const TransportStreamList& transportStreams, uint16_t originalNetworkId,
                             uint16_t transportStreamId, uint16_t serviceId);

}  // namespace orv
