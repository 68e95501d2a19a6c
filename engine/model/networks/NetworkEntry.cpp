/*
 * Builds the records of the network list from the kept tables: a network from a NIT, a bouquet
 * from a BAT, and the undefined network from SDTs alone. NetworkTables::index() has to run before
 * a NetworkEntry is made, since the constructor finds each stream's SDT and BAT entry through
 * those look-ups. Each constructor gathers the tables of one stream in a TransportStreamSources
 * and passes it to addTransportStream(). The target region database comes first because the stream
 * records are given a pointer to it. Once the work stops, the stream loops end and the entry keeps
 * what it has so far.
 */
#include "engine/model/networks/NetworkEntry.h"

#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

constexpr int kTagLinkage = 0x4A;
constexpr int kTagFtaContentManagement = 0x7E;

// The clone gives the record a name of its own, independent of the table it was read from; a
// missing name stays null.
std::unique_ptr<DvbString> copyOf(const DvbString* text)
{
    return text != nullptr ? text->clone() : nullptr;
}

// Adds the record of a transport stream while the work goes on: false once it stops. Building it
// asks the work before each service its tables name, kept or only counted past the bound; a record
// the work stopped is not added.
bool addTransportStream(TransportStreamList& streams, TransportStreamSources sources, WorkAfterAbort* work)
{
    if (!nextItem(work))
        return false;
    // `sources` is a by-value copy, so setting the work here leaves the caller's object alone.
    sources.work = work;
    auto record = std::make_unique<TransportStreamRecord>(sources);
    // Asked a second time because the work can stop while the record is being built, which would
    // leave it with only part of its services.
    if (workStopped(work))
        return false;
    streams.push_back(std::move(record));
    return true;
}

// The target region database of the NIT (none: the undefined network) and the SDTs, while the
// work goes on (it asks before each service of the SDTs); null once it stops.
std::unique_ptr<TargetRegionDatabase> targetRegionsOf(NitTable* nit, const std::vector<SdtTable*>& sdts,
                                                      WorkAfterAbort* work)
{
    if (!nextItem(work))
        return nullptr;
    TargetRegionCollector regions;
    if (nit != nullptr)
        regions.addNit(nit);
    regions.addSdts(sdts);
    std::unique_ptr<TargetRegionDatabase> database = regions.buildTargetRegions(work);
    // A database built while the work stopped may be incomplete, so it is dropped. The explicit
    // move is needed because the conditional expression would otherwise try to copy the
    // unique_ptr.
    return workStopped(work) ? nullptr : std::move(database);
}

}  // namespace

SdtLookup indexSdts(const std::vector<SdtTable*>& sdts)
{
    SdtLookup lookup;
    // emplace() leaves an existing key untouched, which is what makes the first SDT win. Network
    // 0x0001 with stream 0x0002 has the key 0x00010002.
    for (SdtTable* sdt : sdts)
        lookup.emplace(streamKey(sdt->getOriginalNetworkId(), sdt->getTransportStreamId()), sdt);
    return lookup;
}

SdtTable* findSdt(const SdtLookup& sdts, uint16_t originalNetworkId, uint16_t transportStreamId)
{
    auto found = sdts.find(streamKey(originalNetworkId, transportStreamId));
    return found != sdts.end() ? found->second : nullptr;
}

// Both look-ups are rebuilt from scratch, so a further call after the table lists change leaves no
// stale pointers. They hold plain pointers into `sdts` and `bats`, whose tables must outlive their
// use.
void NetworkTables::index()
{
    sdtByStream = indexSdts(sdts);
    batByStream.clear();
    for (BatTable* bat : bats) {
        EntryIterator<TransportStreamEntry>* streams = bat->getTransportStreamLoop();
        // A null entry is skipped without ending the walk. When several BATs list the same stream,
        // emplace() keeps the one that comes first in `bats`.
        while (streams != nullptr && streams->hasNext())
            if (TransportStreamEntry* entry = streams->next())
                batByStream.emplace(streamKey(entry->getOriginalNetworkId(), entry->getTransportStreamId()), bat);
    }
}

// Works in two steps: the map names the BAT, then that BAT searches its own loop for the entry.
// Without index() the map is empty and the result is null for every stream.
TransportStreamEntry* NetworkTables::findBatEntry(uint16_t originalNetworkId, uint16_t transportStreamId) const
{
    auto found = batByStream.find(streamKey(originalNetworkId, transportStreamId));
    return found != batByStream.end() ? found->second->findTransportStream(originalNetworkId, transportStreamId)
                                      : nullptr;
}

BouquetRecord::BouquetRecord(BatTable& bat, uint16_t actualTransportStreamId, const SdtLookup& sdts,
                             const TargetRegionDatabase* targetRegions, const EventTableStore* events,
                             ServiceCollector* collector, WorkAfterAbort* work)
    : name_(copyOf(bat.getBouquetName())), bouquetId_(bat.getBouquetId()), version_(bat.getVersionNumber())
{
    EntryIterator<TransportStreamEntry>* streams = bat.getTransportStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        TransportStreamEntry* entry = streams->next();
        if (entry == nullptr)
            continue;
        // The NIT, BAT entry and PMT fields keep their defaults here: a bouquet's streams are
        // described by the BAT's own loop entry and, where one matches, an SDT.
        TransportStreamSources sources;
        sources.actualTransportStreamId = actualTransportStreamId;
        sources.loopEntry = entry;
        // Null when no SDT of the look-up has these identifiers; the stream still gets a record
        // from its loop entry.
        sources.sdt = findSdt(sdts, entry->getOriginalNetworkId(), entry->getTransportStreamId());
        sources.targetRegions = targetRegions;
        sources.events = events;
        sources.collector = collector;
        // A stop ends only this loop. The streams added so far stay, and the linkages below are
        // still collected.
        if (!addTransportStream(transportStreams_, sources, work))
            break;
    }
    collectLinkages(bat.getBouquetDescriptorsByTag(kTagLinkage, -1), linkages_, kMaxLinkages, false);
}

// Defined here and not in the header, where DvbString is only declared: destroying the unique_ptr
// needs the complete type.
BouquetRecord::~BouquetRecord() = default;

// Used by UndefinedNetworkEntry: id, version and content management state stay 0 and the name
// null, as there is no NIT to read them from.
NetworkEntry::NetworkEntry() : isNetwork_(false) {}

NetworkEntry::NetworkEntry(NitTable& nit, const NetworkTables& tables, const EventTableStore* events,
                           ServiceCollector* collector, bool withBouquets)
    : networkId_(nit.getNetworkId()), version_(nit.getVersionNumber()), name_(copyOf(nit.getNetworkName()))
{
    // Must precede the stream loop, which hands every record this pointer. It is null if the work
    // has stopped.
    targetRegions_ = targetRegionsOf(&nit, tables.sdts, tables.work);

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
        // These two look-ups are independent and either may give null: a stream can be listed by
        // the NIT without appearing in a BAT or having an SDT.
        sources.batEntry = tables.findBatEntry(entry->getOriginalNetworkId(), entry->getTransportStreamId());
        sources.sdt = findSdt(tables.sdtByStream, entry->getOriginalNetworkId(), entry->getTransportStreamId());
        sources.pmts = &tables.pmts;
        // The entry keeps ownership of the database; the streams and the bouquets below are only
        // lent the raw pointer.
        sources.targetRegions = targetRegions_.get();
        sources.events = events;
        sources.collector = collector;
        if (!addTransportStream(transportStreams_, sources, tables.work))
            break;
    }

    collectLinkages(nit.getNetworkDescriptorsByTag(kTagLinkage, -1), linkages_, kMaxLinkages, false);
    networkChanges_ = NetworkChangeListBuilder().build(&nit);

    // These bouquets' services are counted with no other: they are listed again under the
    // bouquets, and would otherwise count as duplicates of the network's own.
    if (withBouquets)
        for (BatTable* bat : tables.bats)
            if (nextItem(tables.work))
                bouquets_.push_back(std::make_unique<BouquetRecord>(*bat, tables.actualTransportStreamId,
                                                                    tables.sdtByStream, targetRegions_.get(), events,
                                                                    nullptr, tables.work));
}

// Out of line for the same reason as the bouquet's destructor: the name's type is incomplete in
// the header.
NetworkEntry::~NetworkEntry() = default;

UndefinedNetworkEntry::UndefinedNetworkEntry(const std::vector<SdtTable*>& sdts, const NetworkTables& tables,
                                             const EventTableStore* events, ServiceCollector* collector,
                                             bool withBouquets)
{
    // With no NIT, the regions come from the `sdts` argument and not from the full list in
    // `tables.sdts`.
    targetRegions_ = targetRegionsOf(nullptr, sdts, tables.work);
    // Goes by SDT and not by key, so two SDTs with the same identifiers give two records. There is
    // no loop entry to set, as no NIT or BAT entry is consulted.
    for (SdtTable* sdt : sdts) {
        TransportStreamSources sources;
        sources.actualTransportStreamId = tables.actualTransportStreamId;
        sources.sdt = sdt;
        sources.pmts = &tables.pmts;
        sources.targetRegions = targetRegions_.get();
        sources.events = events;
        sources.collector = collector;
        if (!addTransportStream(transportStreams_, sources, tables.work))
            break;
    }
    // Unlike those under a network entry, these bouquets' services share the list's collector.
    const SdtLookup own = indexSdts(sdts);
    // Every BAT gets a record, even one whose streams have no SDT in this entry. `own` covers just
    // the SDTs passed in, so a bouquet stream described by some other SDT of the input is built
    // without one here.
    if (withBouquets)
        for (BatTable* bat : tables.bats)
            if (nextItem(tables.work))
                bouquets_.push_back(std::make_unique<BouquetRecord>(*bat, tables.actualTransportStreamId, own,
                                                                    targetRegions_.get(), events, collector,
                                                                    tables.work));
}

}  // namespace orv
