#include "engine/model/networks/NetworkListBuilder.h"

#include <unordered_set>

#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"

namespace orv {

namespace {

// The builder reads the tables it is given, which moves their entry and descriptor iterators
// only: the store hands over its own clones, which nothing else walks while the model is built.
template <class Table>
void keep(std::vector<Table*>& tables, const Table* table, size_t maximum)
{
    if (table != nullptr && tables.size() < maximum)
        tables.push_back(const_cast<Table*>(table));
}

}  // namespace

void NetworkListBuilder::reset()
{
    tables_ = NetworkTables{};
}

void NetworkListBuilder::addPat(const PatTable* pat)
{
    if (pat != nullptr)
        tables_.actualTransportStreamId = pat->getTransportStreamId();
}

void NetworkListBuilder::addPmt(uint16_t, const PmtTable* pmt)
{
    keep(tables_.pmts, pmt, kMaxPmts);
}

void NetworkListBuilder::addSdt(const SdtTable* sdt)
{
    keep(tables_.sdts, sdt, kMaxSdts);
}

void NetworkListBuilder::addNit(const NitTable* nit)
{
    keep(tables_.nits, nit, kMaxNits);
}

void NetworkListBuilder::addBat(const BatTable* bat)
{
    keep(tables_.bats, bat, kMaxBats);
}

std::unique_ptr<NetworkList> NetworkListBuilder::takeList(WorkAfterAbort* work)
{
    auto list = std::make_unique<NetworkList>();
    tables_.work = work;
    tables_.index();
    collector_.begin();
    bool withBouquets = true;
    for (NitTable* nit : tables_.nits) {
        if (!nextItem(work))
            break;
        auto entry = std::make_unique<NetworkEntry>(*nit, tables_, events_, &collector_, withBouquets);
        if (withBouquets && entry->bouquets().hasNext())
            withBouquets = false;
        list->push_back(std::move(entry));
    }
    // Stopped after an abort: the rest of the end of the input is left out.
    if (workStopped(work)) {
        collector_.finish();
        return list;
    }

    // The transport streams that only an SDT describes: no NIT lists them (under the SDT's
    // original_network_id, or under any when it is 0).
    std::unordered_set<uint32_t> listed;
    std::unordered_set<uint16_t> listedIds;
    for (NitTable* nit : tables_.nits) {
        EntryIterator<TransportStreamEntry>* streams = nit->getTransportStreamLoop();
        while (streams != nullptr && streams->hasNext()) {
            if (TransportStreamEntry* entry = streams->next()) {
                listed.insert(streamKey(entry->getOriginalNetworkId(), entry->getTransportStreamId()));
                listedIds.insert(entry->getTransportStreamId());
            }
        }
    }
    std::vector<SdtTable*> undefined;
    for (SdtTable* sdt : tables_.sdts) {
        const bool isListed =
            sdt->getOriginalNetworkId() == 0
                ? listedIds.count(sdt->getTransportStreamId()) > 0
                : listed.count(streamKey(sdt->getOriginalNetworkId(), sdt->getTransportStreamId())) > 0;
        if (!isListed)
            undefined.push_back(sdt);
    }
    if (!undefined.empty())
        list->push_back(std::make_unique<UndefinedNetworkEntry>(undefined, tables_, events_, &collector_, withBouquets));

    collector_.finish();
    return list;
}

}  // namespace orv
