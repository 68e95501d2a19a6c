#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/model/ModelIterator.h"
#include "engine/model/events/LinkageInfo.h"
#include "engine/model/networks/NetworkChanges.h"
#include "engine/model/networks/TransportStreamRecord.h"
#include "engine/model/regions/TargetRegions.h"

namespace orv {

class BatTable;
class DvbString;
class EventTableStore;
class NitTable;
class PmtTable;
class SdtTable;
class ServiceCollector;
class TransportStreamEntry;

// A transport stream's key in the look-ups below: original_network_id << 16 | transport_stream_id.
inline uint32_t streamKey(uint16_t originalNetworkId, uint16_t transportStreamId)
{
    return (uint32_t{originalNetworkId} << 16) | transportStreamId;
}

// The SDTs of a list by (original_network_id, transport_stream_id); the first of the list wins.
using SdtLookup = std::unordered_map<uint32_t, SdtTable*>;
SdtLookup indexSdts(const std::vector<SdtTable*>& sdts);
SdtTable* findSdt(const SdtLookup& sdts, uint16_t originalNetworkId, uint16_t transportStreamId);

// The kept tables of an input that the network list is built from, in the store's key order. The
// tables are read while the list is built (their iterators move); no record keeps one.
struct NetworkTables {
    uint16_t actualTransportStreamId = 0;  // the latest PAT's; 0 without one
    // Asked before each transport stream built (which weighs its services) and each target region
    // database (which weighs the SDTs it reads); null: the list is built whole.
    WorkAfterAbort* work = nullptr;
    std::vector<NitTable*> nits;
    std::vector<SdtTable*> sdts;
    std::vector<BatTable*> bats;
    std::vector<PmtTable*> pmts;

    // Look-ups by transport stream, made once by index() before the entries are built, so that
    // building stays linear in the tables' size however many of them a stream carries.
    SdtLookup sdtByStream;
    std::unordered_map<uint32_t, BatTable*> batByStream;  // the first BAT that lists the stream
    void index();
    // The entry of the first BAT that lists the transport stream (that BAT's loop moves), or null.
    TransportStreamEntry* findBatEntry(uint16_t originalNetworkId, uint16_t transportStreamId) const;
};

// One bouquet, made from one BAT: its identity and name, the transport streams the BAT lists with
// their services, and its linkages.
class BouquetRecord {
public:
    // Each transport stream of the BAT's loop takes the SDT of `sdts` with its identifiers.
    BouquetRecord(BatTable& bat, uint16_t actualTransportStreamId, const SdtLookup& sdts,
                  const TargetRegionDatabase* targetRegions, const EventTableStore* events,
                  ServiceCollector* collector, WorkAfterAbort* work = nullptr);
    ~BouquetRecord();
    BouquetRecord(const BouquetRecord&) = delete;
    BouquetRecord& operator=(const BouquetRecord&) = delete;

    uint16_t getBouquetId() const { return bouquetId_; }
    uint8_t getVersion() const { return version_; }
    // The bouquet_name_descriptor's text, or null.
    DvbString* getName() const { return name_.get(); }
    size_t countServices() const { return countServicesOf(transportStreams_); }
    size_t countSignalledServices() const { return countSignalledServicesOf(transportStreams_); }
    ModelIterator<TransportStreamRecord> transportStreams() const
    {
        return ModelIterator<TransportStreamRecord>(transportStreams_);
    }
    // The first service of its transport streams with these identifiers, or null (a walk of
    // transportStreams() is not disturbed).
    ServiceRecord* findInTransportStreams(uint16_t originalNetworkId, uint16_t transportStreamId,
                                          uint16_t serviceId) const
    {
        return findServiceIn(transportStreams_, originalNetworkId, transportStreamId, serviceId);
    }
    // The linkage_descriptors of the BAT's first loop (at most kMaxLinkages).
    ModelIterator<const LinkageInfo> linkages() const { return ModelIterator<const LinkageInfo>(linkages_); }

private:
    std::unique_ptr<DvbString> name_;
    uint16_t bouquetId_ = 0;
    uint8_t version_ = 0;
    TransportStreamList transportStreams_;
    std::vector<LinkageInfo> linkages_;
};

using BouquetList = std::vector<std::unique_ptr<BouquetRecord>>;

// One network of the network list, made from one NIT: its identity and name, its transport
// streams with their services, its linkages and announced changes, its content management state,
// its target region database and, for the first network that takes them, the input's bouquets.
// The UndefinedNetworkEntry of the transport streams no NIT lists answers the same operations.
//
// Every list is kept whole; each iterator is an object of its own, so a walk and the look-ups
// never disturb each other.
class NetworkEntry {
public:
    // with bouquets: a bouquet record of every BAT hangs under this entry (their services take
    // part in no cross-service count).
    NetworkEntry(NitTable& nit, const NetworkTables& tables, const EventTableStore* events,
                 ServiceCollector* collector, bool withBouquets);
    virtual ~NetworkEntry();
    NetworkEntry(const NetworkEntry&) = delete;
    NetworkEntry& operator=(const NetworkEntry&) = delete;

    // False for the undefined network entry.
    bool isNetwork() const { return isNetwork_; }
    uint16_t getNetworkId() const { return networkId_; }
    uint8_t getVersion() const { return version_; }
    // The network_name_descriptor's text, or null.
    DvbString* getName() const { return name_.get(); }
    size_t countServices() const { return countServicesOf(transportStreams_); }
    size_t countSignalledServices() const { return countSignalledServicesOf(transportStreams_); }
    size_t countTransportStreams() const { return transportStreams_.size(); }
    ModelIterator<TransportStreamRecord> transportStreams() const
    {
        return ModelIterator<TransportStreamRecord>(transportStreams_);
    }
    ModelIterator<BouquetRecord> bouquets() const { return ModelIterator<BouquetRecord>(bouquets_); }
    ServiceRecord* findInTransportStreams(uint16_t originalNetworkId, uint16_t transportStreamId,
                                          uint16_t serviceId) const
    {
        return findServiceIn(transportStreams_, originalNetworkId, transportStreamId, serviceId);
    }
    // The linkage_descriptors of the NIT's first loop (at most kMaxLinkages); none for the
    // undefined network entry.
    ModelIterator<const LinkageInfo> linkages() const { return ModelIterator<const LinkageInfo>(linkages_); }
    ModelIterator<const NetworkChangeEntry> networkChanges() const
    {
        return ModelIterator<const NetworkChangeEntry>(networkChanges_);
    }
    uint32_t getContentManagementState() const { return contentManagementState_; }
    const TargetRegionDatabase* getTargetRegionDatabase() const { return targetRegions_.get(); }

protected:
    // The undefined network entry: no NIT.
    NetworkEntry();

    bool isNetwork_ = true;
    uint16_t networkId_ = 0;
    uint8_t version_ = 0;
    std::unique_ptr<DvbString> name_;
    TransportStreamList transportStreams_;
    BouquetList bouquets_;
    std::vector<LinkageInfo> linkages_;
    std::vector<NetworkChangeEntry> networkChanges_;
    std::unique_ptr<TargetRegionDatabase> targetRegions_;
    uint32_t contentManagementState_ = 0;
};

// The transport streams that only SDTs describe, gathered under one entry that is no network:
// network_id, version and name 0, no linkages and no network changes.
class UndefinedNetworkEntry final : public NetworkEntry {
public:
    // One transport stream per SDT of `sdts`, in order; the region database is built from those
    // SDTs alone. With bouquets, every BAT's bouquet record hangs here, and its services are
    // counted by the collector with the rest.
    UndefinedNetworkEntry(const std::vector<SdtTable*>& sdts, const NetworkTables& tables,
                          const EventTableStore* events, ServiceCollector* collector, bool withBouquets);
};

}  // namespace orv
