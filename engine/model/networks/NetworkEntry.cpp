#include "engine/model/networks/NetworkEntry.h"

#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

constexpr int kTagLinkage = 0x4A;
constexpr int kTagFtaContentManagement = 0x7E;

std::unique_ptr<DvbString> copyOf(const DvbString* text)
{
    return text != nullptr ? text->clone() : nullptr;
}

// The first SDT of the list that describes this transport stream of this network.
SdtTable* sdtOf(const std::vector<SdtTable*>& sdts, uint16_t originalNetworkId, uint16_t transportStreamId)
{
    for (SdtTable* sdt : sdts)
        if (sdt->getTransportStreamId() == transportStreamId && sdt->getOriginalNetworkId() == originalNetworkId)
            return sdt;
    return nullptr;
}

// The entry of the first BAT that lists any transport stream and lists this one.
TransportStreamEntry* batEntryOf(const std::vector<BatTable*>& bats, uint16_t originalNetworkId,
                                 uint16_t transportStreamId)
{
    for (BatTable* bat : bats)
        if (bat->getTransportStreamCount() > 0)
            if (TransportStreamEntry* entry = bat->findTransportStream(originalNetworkId, transportStreamId))
                return entry;
    return nullptr;
}

}  // namespace

BouquetRecord::BouquetRecord(BatTable& bat, uint16_t actualTransportStreamId, const std::vector<SdtTable*>& sdts,
                             const TargetRegionDatabase* targetRegions, const EventTableStore* events,
                             ServiceCollector* collector)
    : name_(copyOf(bat.getBouquetName())), bouquetId_(bat.getBouquetId()), version_(bat.getVersionNumber())
{
    EntryIterator<TransportStreamEntry>* streams = bat.getTransportStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        TransportStreamEntry* entry = streams->next();
        if (entry == nullptr)
            continue;
        TransportStreamSources sources;
        sources.actualTransportStreamId = actualTransportStreamId;
        sources.loopEntry = entry;
        sources.sdt = sdtOf(sdts, entry->getOriginalNetworkId(), entry->getTransportStreamId());
        sources.targetRegions = targetRegions;
        sources.events = events;
        sources.collector = collector;
        transportStreams_.push_back(std::make_unique<TransportStreamRecord>(sources));
    }
    collectLinkages(bat.getBouquetDescriptorsByTag(kTagLinkage, -1), linkages_, kMaxLinkages, false);
}

BouquetRecord::~BouquetRecord() = default;

NetworkEntry::NetworkEntry() : isNetwork_(false) {}

NetworkEntry::NetworkEntry(NitTable& nit, const NetworkTables& tables, const EventTableStore* events,
                           ServiceCollector* collector, bool withBouquets)
    : networkId_(nit.getNetworkId()), version_(nit.getVersionNumber()), name_(copyOf(nit.getNetworkName()))
{
    TargetRegionCollector regions;
    regions.addNit(&nit);
    regions.addSdts(tables.sdts);
    targetRegions_ = regions.buildTargetRegions();

    contentManagementState_ =
        ContentManagementEvaluator().evaluate(nit.getNetworkDescriptorsByTag(kTagFtaContentManagement, -1));

    EntryIterator<TransportStreamEntry>* streams = nit.getTransportStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        TransportStreamEntry* entry = streams->next();
        if (entry == nullptr)
            continue;
        TransportStreamSources sources;
        sources.actualTransportStreamId = tables.actualTransportStreamId;
        sources.nit = &nit;
        sources.loopEntry = entry;
        sources.batEntry = batEntryOf(tables.bats, entry->getOriginalNetworkId(), entry->getTransportStreamId());
        sources.sdt = sdtOf(tables.sdts, entry->getOriginalNetworkId(), entry->getTransportStreamId());
        sources.pmts = &tables.pmts;
        sources.targetRegions = targetRegions_.get();
        sources.events = events;
        sources.collector = collector;
        transportStreams_.push_back(std::make_unique<TransportStreamRecord>(sources));
    }

    collectLinkages(nit.getNetworkDescriptorsByTag(kTagLinkage, -1), linkages_, kMaxLinkages, false);
    networkChanges_ = NetworkChangeListBuilder().build(&nit);

    // These bouquets' services are counted with no other: they are listed again under the
    // bouquets, and would otherwise count as duplicates of the network's own.
    if (withBouquets)
        for (BatTable* bat : tables.bats)
            bouquets_.push_back(std::make_unique<BouquetRecord>(*bat, tables.actualTransportStreamId, tables.sdts,
                                                                targetRegions_.get(), events, nullptr));
}

NetworkEntry::~NetworkEntry() = default;

UndefinedNetworkEntry::UndefinedNetworkEntry(const std::vector<SdtTable*>& sdts, const NetworkTables& tables,
                                             const EventTableStore* events, ServiceCollector* collector,
                                             bool withBouquets)
{
    TargetRegionCollector regions;
    regions.addSdts(sdts);
    targetRegions_ = regions.buildTargetRegions();
    for (SdtTable* sdt : sdts) {
        TransportStreamSources sources;
        sources.actualTransportStreamId = tables.actualTransportStreamId;
        sources.sdt = sdt;
        sources.pmts = &tables.pmts;
        sources.targetRegions = targetRegions_.get();
        sources.events = events;
        sources.collector = collector;
        transportStreams_.push_back(std::make_unique<TransportStreamRecord>(sources));
    }
    // Unlike those under a network entry, these bouquets' services share the list's collector.
    if (withBouquets)
        for (BatTable* bat : tables.bats)
            bouquets_.push_back(std::make_unique<BouquetRecord>(*bat, tables.actualTransportStreamId, sdts,
                                                                targetRegions_.get(), events, collector));
}

}  // namespace orv
