/*
 * Keeps private clones of an input's latest tables and builds the models of the input from them.
 * The store methods clone each table into a map keyed by its id, with actual and other SDTs and
 * NITs in separate maps, while EITs and RCTs pass straight to the collectors. Look-ups hand out
 * borrowed pointers, which last until the same key is stored again or clear() runs. Each build
 * method makes a fresh builder, feeds it the kept tables and takes its result, asking the work as
 * it goes. Stream positions noted as SDTs are stored return in buildNetworkList as the signalling
 * time of each service.
 */
#include "engine/model/store/SITableStore.h"

#include "engine/core/common/StreamClock.h"

#include "engine/model/crids/CridCollector.h"
#include "engine/model/icons/ImageIconCollector.h"
#include "engine/model/networks/NetworkListBuilder.h"
#include "engine/model/store/PidUsageListBuilder.h"
#include "engine/model/store/ProgramListBuilder.h"

#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"

namespace orv {

namespace {

// A clone of the table as its own type; null when the clone fails.
template <class Table>
std::unique_ptr<Table> cloneOf(const Table& table)
{
    // The clone comes back as the base type. Ownership moves to the typed pointer after the cast
    // has succeeded, so a clone of an unexpected type is still freed by `copy`.
    std::unique_ptr<TableObject> copy = table.clone();
    auto* typed = dynamic_cast<Table*>(copy.get());
    if (typed == nullptr)
        return nullptr;
    copy.release();
    return std::unique_ptr<Table>(typed);
}

// Keeps a clone of `table` under `key`, releasing the one kept there before.
template <class Table>
void keep(std::map<uint16_t, std::unique_ptr<Table>>& tables, uint16_t key, const Table& table)
{
    // Erasing first means a failed clone leaves the key empty instead of keeping an outdated
    // table. It also means `table` must not be the object kept under `key`, which is gone before
    // the clone is made.
    tables.erase(key);
    if (auto copy = cloneOf(table))
        tables.emplace(key, std::move(copy));
}

template <class Table>
Table* find(const std::map<uint16_t, std::unique_ptr<Table>>& tables, uint16_t key)
{
    auto found = tables.find(key);
    return found == tables.end() ? nullptr : found->second.get();
}

// With ActualFirst the other map is read just when the actual one lacks the key; Side::Actual
// returns null in that case.
template <class Table>
Table* findOnSide(const std::map<uint16_t, std::unique_ptr<Table>>& actual,
                  const std::map<uint16_t, std::unique_ptr<Table>>& other, uint16_t key, SITableStore::Side side)
{
    if (side == SITableStore::Side::Other)
        return find(other, key);
    Table* found = find(actual, key);
    return found != nullptr || side == SITableStore::Side::Actual ? found : find(other, key);
}

// Every key of either map in ascending order, each with the actual table when there is one.
template <class Table, class Feed>
void feedByKey(const std::map<uint16_t, std::unique_ptr<Table>>& actual,
               const std::map<uint16_t, std::unique_ptr<Table>>& other, Feed feed)
{
    // Merges two sorted maps in one pass. With actual keys {1, 5} and other keys {1, 3}, the feed
    // gets actual 1, other 3, actual 5.
    auto a = actual.begin();
    auto o = other.begin();
    while (a != actual.end() || o != other.end()) {
        if (o == other.end() || (a != actual.end() && a->first <= o->first)) {
            // Steps past the other table of the same key, which would otherwise be fed in the next
            // round. It has to happen before `a` moves on.
            if (o != other.end() && o->first == a->first)
                ++o;
            feed(a->second.get());
            ++a;
        } else {
            feed(o->second.get());
            ++o;
        }
    }
}

// A service of an SDT of one side: the side, the transport_stream_id, the service_id.
uint64_t describedKey(bool actual, uint16_t transportStreamId, uint16_t serviceId)
{
    // Bit 32 holds the side, bits 16 to 31 the transport stream and the low 16 bits the service:
    // actual, 0x0001, 0x0002 gives 0x100010002. The services of one SDT therefore form one
    // unbroken key range, which noteDescribedServices relies on to replace them together.
    return (uint64_t{actual} << 32) | (uint64_t{transportStreamId} << 16) | serviceId;
}

}  // namespace

SITableStore::SITableStore(PidStatistics* pidStatistics, ModelBuilderMakers builders, StoreCollectors collectors)
    : pidStatistics_(pidStatistics), builders_(std::move(builders)), collectors_(std::move(collectors))
{
    // A maker left empty gets its default here, so a caller can replace a single builder and leave
    // the others out.
    if (!builders_.pidUsage)
        builders_.pidUsage = newPidUsageListBuilder;
    if (!builders_.programList)
        builders_.programList = [](PidStatistics* statistics) { return newProgramListBuilder(statistics); };
    if (!builders_.networkList)
        builders_.networkList = [](const EventTableStore* events) { return std::make_unique<NetworkListBuilder>(events); };
}

// Defined here because the unique_ptr members need the complete table types to delete them, and
// the header just forward-declares those.
SITableStore::~SITableStore() = default;

void SITableStore::clear()
{
    nits_.clear();
    otherNits_.clear();
    pmts_.clear();
    departedPmts_.clear();
    sdts_.clear();
    otherSdts_.clear();
    // Positions of the last input would otherwise count as the first description of a service with
    // the same ids in the next one. The clock and the work are borrowed for longer than an input
    // and stay set.
    describedSince_.clear();
    bats_.clear();
    pat_.reset();
    cat_.reset();
    tdt_.reset();
    tot_.reset();
    // Nothing of this input may stand for the next one's actual tables.
    patTransportStreamId_ = 0;
    hasActualSdt_ = false;
    actualTransportStreamId_ = 0;
    hasActualNit_ = false;
    actualNetworkId_ = 0;
    if (collectors_.events)
        collectors_.events->clear();
    if (collectors_.crids)
        collectors_.crids->reset();
    if (collectors_.imageIcons)
        collectors_.imageIcons->reset();
}

void SITableStore::storePat(const PatTable* pat)
{
    if (pat == nullptr)
        return;
    pat_ = cloneOf(*pat);
    patTransportStreamId_ = pat->getTransportStreamId();
    // Marks the kept PMTs whose program this PAT does not list; a nonzero result counts as not
    // listed. The PMT itself stays for findPmt and the models. A later PAT that lists the program
    // again does not lift the mark, storePmt does: after PMT 5, a PAT without 5 and a PAT with 5,
    // findPreviousPmt(5) is null until the next PMT 5 is stored.
    for (const auto& [programNumber, pmt] : pmts_) {
        uint16_t pid = 0;
        if (pat->findPmtPid(programNumber, pid) != 0)
            departedPmts_.insert(programNumber);
    }
}

void SITableStore::storeCat(const CatTable* cat)
{
    if (cat == nullptr)
        return;
    cat_ = cloneOf(*cat);
}

void SITableStore::storePmt(const PmtTable* pmt)
{
    if (pmt == nullptr)
        return;
    keep(pmts_, pmt->getProgramNumber(), *pmt);
    departedPmts_.erase(pmt->getProgramNumber());
}

PmtTable* SITableStore::findPmt(uint16_t programNumber) const
{
    return find(pmts_, programNumber);
}

PmtTable* SITableStore::findPreviousPmt(uint16_t programNumber) const
{
    return departedPmts_.count(programNumber) != 0 ? nullptr : findPmt(programNumber);
}

void SITableStore::storeSdt(const SdtTable* sdt)
{
    if (sdt == nullptr)
        return;
    const uint16_t key = sdt->getTransportStreamId();
    // 0x42 is the table_id of an SDT actual; any other value is filed under the other side.
    const bool actual = sdt->getTableId() == 0x42;
    if (actual) {
        // The flag tells "none yet" apart from a transport_stream_id of 0. When SDTs actual of
        // several ids arrive, each stays in the map and the latest one decides what getActualSdt
        // returns.
        hasActualSdt_ = true;
        actualTransportStreamId_ = key;
    }
    keep(actual ? sdts_ : otherSdts_, key, *sdt);
    // The walk over the services needs a table that is not const, so it runs on the kept clone.
    // When cloning failed there is none, and the noted positions stay as they were.
    if (SdtTable* kept = find(actual ? sdts_ : otherSdts_, key))
        noteDescribedServices(*kept, actual);
    if (collectors_.crids)
        collectors_.crids->collectSdtAuthorities(sdt, work_);
}

void SITableStore::noteDescribedServices(SdtTable& sdt, bool actual)
{
    // Bounded by the services of the SDTs kept: a table's services replace those of the one
    // before it.
    const uint16_t transportStreamId = sdt.getTransportStreamId();
    const uint64_t now = clock_ != nullptr ? clock_->position() : 0;
    // Gathered apart from describedSince_, whose older positions are still read during the walk.
    // Returning early when the work stops thus leaves the earlier notes whole.
    std::map<uint64_t, uint64_t> described;
    EntryIterator<SdtService>* services = sdt.getServiceLoop();
    while (services != nullptr && services->hasNext()) {
        if (!nextItem(work_))
            return;
        const SdtService* service = services->next();
        if (service == nullptr)
            continue;
        const uint64_t key = describedKey(actual, transportStreamId, service->getServiceId());
        // A service listed without a break keeps its first position. If the SDT at position 1000
        // lists services 1 and 2 and the one at 5000 lists 2 and 3, then 2 keeps 1000, 3 gets 5000
        // and 1 is dropped; should 1 return at 9000, it starts from 9000.
        const auto before = describedSince_.find(key);
        described.emplace(key, before != describedSince_.end() ? before->second : now);
    }
    // Clears service ids 0 to 0xFFFF of this side and transport stream, leaving other SDTs'
    // services alone. As the range is then empty, the merge below finds no key taken and moves
    // every new entry across.
    describedSince_.erase(describedSince_.lower_bound(describedKey(actual, transportStreamId, 0)),
                          describedSince_.upper_bound(describedKey(actual, transportStreamId, 0xFFFF)));
    describedSince_.merge(described);
}

SdtTable* SITableStore::findSdt(uint16_t transportStreamId, Side side) const
{
    return findOnSide(sdts_, otherSdts_, transportStreamId, side);
}

SdtTable* SITableStore::getActualSdt() const
{
    return hasActualSdt_ ? find(sdts_, actualTransportStreamId_) : nullptr;
}

void SITableStore::storeNit(const NitTable* nit)
{
    if (nit == nullptr)
        return;
    const uint16_t key = nit->getNetworkId();
    // 0x40 is the table_id of a NIT actual. The flag and id work as they do for the SDT.
    const bool actual = nit->getTableId() == 0x40;
    if (actual) {
        hasActualNit_ = true;
        actualNetworkId_ = key;
    }
    keep(actual ? nits_ : otherNits_, key, *nit);
    if (collectors_.crids)
        collectors_.crids->collectNitAuthorities(nit);
}

NitTable* SITableStore::findNit(uint16_t networkId, Side side) const
{
    return findOnSide(nits_, otherNits_, networkId, side);
}

NitTable* SITableStore::getActualNit() const
{
    return hasActualNit_ ? find(nits_, actualNetworkId_) : nullptr;
}

void SITableStore::storeBat(const BatTable* bat)
{
    if (bat == nullptr)
        return;
    keep(bats_, bat->getBouquetId(), *bat);
    if (collectors_.crids)
        collectors_.crids->collectBatAuthorities(bat);
}

BatTable* SITableStore::findBat(uint16_t bouquetId) const
{
    return find(bats_, bouquetId);
}

void SITableStore::storeTimeTable(const TdtTotTable* table)
{
    if (table == nullptr)
        return;
    // TDT and TOT have a slot each, so neither pushes out the other.
    if (table->getTableId() == TdtTotTable::kTableIdTdt)
        tdt_ = cloneOf(*table);
    else if (table->getTableId() == TdtTotTable::kTableIdTot)
        tot_ = cloneOf(*table);
}

void SITableStore::feedPmts(ModelBuilder& builder, uint16_t transportStreamId, WorkAfterAbort* work,
                            PmtFeed feed) const
{
    // A refused PMT is skipped without ending the loop, so the work is asked again for each later
    // one. The weight must match what the builder does with the PMT, hence the feed kind passed by
    // the caller.
    for (const auto& [programNumber, pmt] : pmts_)
        if (nextItem(work, feed == PmtFeed::Described ? StopAllowance::describedPmtItems(*pmt) : 1))
            builder.addPmt(transportStreamId, pmt.get());
}

void SITableStore::storeEit(const EitTable* eit)
{
    if (eit == nullptr)
        return;
    if (collectors_.events)
        collectors_.events->addEit(eit);
    if (collectors_.crids)
        collectors_.crids->collectEventCrids(eit);
}

void SITableStore::storeRct(const RctTable* rct)
{
    if (rct != nullptr && collectors_.imageIcons)
        collectors_.imageIcons->addRct(rct);
}

void SITableStore::feedServiceInformation(ModelBuilder& builder, WorkAfterAbort* work) const
{
    // The work is asked inside the feed, so an id present on both sides costs one item, for the
    // actual table.
    feedByKey(sdts_, otherSdts_, [&](SdtTable* sdt) {
        if (nextItem(work))
            builder.addSdt(sdt);
    });
    feedByKey(nits_, otherNits_, [&](NitTable* nit) {
        if (nextItem(work))
            builder.addNit(nit);
    });
    for (const auto& [key, bat] : bats_)
        if (nextItem(work))
            builder.addBat(bat.get());
}

std::unique_ptr<PidUsageMap> SITableStore::buildPidUsage(WorkAfterAbort* work)
{
    std::unique_ptr<PidUsageListBuilder> builder = builders_.pidUsage ? builders_.pidUsage() : nullptr;
    if (!builder)
        return nullptr;
    builder->reset();
    builder->setWork(work);
    // These four are passed as they stand, null included when no such table was kept, so a PID
    // usage builder has to accept null.
    builder->addPat(pat_.get());
    builder->addCat(cat_.get());
    builder->addTimeTable(tdt_.get());
    builder->addTimeTable(tot_.get());
    feedPmts(*builder, 0, work, PmtFeed::Described);
    feedServiceInformation(*builder, work);
    return builder->takeMap();
}

std::unique_ptr<ProgramList> SITableStore::buildProgramList(WorkAfterAbort* work, ListLeftOut* leftOut)
{
    std::unique_ptr<ProgramListBuilder> builder =
        builders_.programList ? builders_.programList(pidStatistics_) : nullptr;
    if (!builder)
        return nullptr;
    builder->reset();
    // The SDT and NIT go in before the PMTs, because the builder takes a program's name or channel
    // number from them while it appends the entry.
    if (SdtTable* sdt = getActualSdt())
        builder->addSdt(sdt);
    if (NitTable* nit = getActualNit())
        builder->addNit(nit);
    for (const auto& [programNumber, pmt] : pmts_) {
        if (nextItem(work, StopAllowance::describedPmtItems(*pmt))) {
            builder->addPmt(patTransportStreamId_, pmt.get());
        } else if (leftOut != nullptr) {
            // Counts up from whatever the caller passed in, one per refused PMT: 3 refused out of
            // 10 add 3.
            ++leftOut->programs;
        }
    }
    return builder->takeList();
}

std::unique_ptr<NetworkList> SITableStore::buildNetworkList(WorkAfterAbort* work)
{
    std::unique_ptr<NetworkListBuilder> builder =
        builders_.networkList ? builders_.networkList(collectors_.events.get()) : nullptr;
    if (!builder)
        return nullptr;
    builder->reset();
    builder->addPat(pat_.get());
    feedServiceInformation(*builder, work);
    feedPmts(*builder, patTransportStreamId_, work, PmtFeed::Kept);
    std::unique_ptr<NetworkList> networks = builder->takeList(work);
    if (networks) {
        for (const auto& entry : *networks) {
            if (!entry)
                continue;
            // Stamping waits until the list is complete, since it works on the finished service
            // records. The transport streams under the bouquets are walked too, so their services
            // are stamped as well.
            stampSdtSignalling(entry->transportStreams(), work);
            for (ModelIterator<BouquetRecord> bouquets = entry->bouquets(); bouquets.hasNext();)
                if (const BouquetRecord* bouquet = bouquets.next())
                    stampSdtSignalling(bouquet->transportStreams(), work);
        }
    }
    return networks;
}

void SITableStore::stampSdtSignalling(ModelIterator<TransportStreamRecord> streams, WorkAfterAbort* work) const
{
    while (streams.hasNext()) {
        const TransportStreamRecord* stream = streams.next();
        // A stream is paid for with its services in one go: 8 services weigh 9. If refused, its
        // services stay without signalling; a null entry is skipped before the work is asked.
        if (stream == nullptr || !nextItem(work, 1 + stream->countServices()))
            continue;
        for (ModelIterator<ServiceRecord> services = stream->services(); services.hasNext();) {
            ServiceRecord* service = services.next();
            if (service == nullptr)
                continue;
            // The side whose SDT the model took for the transport stream: the actual one first.
            const uint16_t transportStreamId = service->getTransportStreamId();
            // Must prefer the same side as feedByKey, or the time would come from an SDT the model
            // did not use.
            const bool actual = sdts_.count(transportStreamId) != 0;
            const auto since = describedSince_.find(describedKey(actual, transportStreamId, service->getServiceId()));
            // A service with no noted position counts from 0, the start of the input. Without a
            // clock the duration is left empty.
            const uint64_t from = since != describedSince_.end() ? since->second : 0;
            service->setSdtSignalling({actual, clock_ != nullptr ? clock_->msSince(from) : std::nullopt});
        }
    }
}

std::unique_ptr<CridGroupList> SITableStore::getProgrammeCrids()
{
    // The index is the crid_type less one, so 0, 1 and 2 in these three methods ask for types 1, 2
    // and 3.
    return collectors_.crids ? collectors_.crids->getCridGroups(0) : nullptr;
}

std::unique_ptr<CridGroupList> SITableStore::getSeriesCrids()
{
    return collectors_.crids ? collectors_.crids->getCridGroups(1) : nullptr;
}

std::unique_ptr<CridGroupList> SITableStore::getRecommendationCrids()
{
    return collectors_.crids ? collectors_.crids->getCridGroups(2) : nullptr;
}

std::unique_ptr<ImageIconList> SITableStore::takeImageIcons()
{
    return collectors_.imageIcons ? collectors_.imageIcons->takeIcons() : nullptr;
}

std::unique_ptr<SITableStore> newSITableStore(PidStatistics* pidStatistics)
{
    // This store gets all three collectors, and the empty makers let the constructor fill in the
    // default builders.
    StoreCollectors collectors;
    collectors.events = std::make_unique<EventTableStore>();
    collectors.crids = newCridCollector();
    collectors.imageIcons = newImageIconCollector();
    return std::make_unique<SITableStore>(pidStatistics, ModelBuilderMakers{}, std::move(collectors));
}

}  // namespace orv
