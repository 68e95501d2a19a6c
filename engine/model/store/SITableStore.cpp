#include "engine/model/store/SITableStore.h"

#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

// A clone of the table as its own type; null when the clone fails.
template <class Table>
std::unique_ptr<Table> cloneOf(const Table& table)
{
    std::unique_ptr<TableObject> copy = table.clone();
    auto* typed = dynamic_cast<Table*>(copy.get());
    if (typed == nullptr)
        return nullptr;
    copy.release();
    return std::unique_ptr<Table>(typed);
}

}  // namespace

SITableStore::SITableStore(PidStatistics* pidStatistics, ModelBuilderMakers builders, StoreCollectors collectors)
    : pidStatistics_(pidStatistics), builders_(std::move(builders)), collectors_(std::move(collectors))
{
}

SITableStore::~SITableStore() = default;

void SITableStore::clear()
{
    pmts_.clear();
    pat_.reset();
    cat_.reset();
    patTransportStreamId_ = 0;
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
    const uint16_t key = pmt->getProgramNumber();
    pmts_.erase(key);
    if (auto copy = cloneOf(*pmt))
        pmts_.emplace(key, std::move(copy));
}

PmtTable* SITableStore::findPmt(uint16_t programNumber) const
{
    auto found = pmts_.find(programNumber);
    return found == pmts_.end() ? nullptr : found->second.get();
}

void SITableStore::feedPmts(ModelBuilder& builder, uint16_t transportStreamId) const
{
    for (const auto& [programNumber, pmt] : pmts_)
        builder.addPmt(transportStreamId, pmt.get());
}

std::unique_ptr<PidUsageMap> SITableStore::buildPidUsage()
{
    std::unique_ptr<PidUsageBuilder> builder = builders_.pidUsage ? builders_.pidUsage() : nullptr;
    if (!builder)
        return nullptr;
    builder->reset();
    builder->addPat(pat_.get());
    builder->addCat(cat_.get());
    feedPmts(*builder, 0);
    return builder->takeMap();
}

std::unique_ptr<ProgramList> SITableStore::buildProgramList()
{
    std::unique_ptr<ProgramListBuilder> builder =
        builders_.programList ? builders_.programList(pidStatistics_) : nullptr;
    if (!builder)
        return nullptr;
    builder->reset();
    feedPmts(*builder, patTransportStreamId_);
    return builder->takeList();
}

std::unique_ptr<NetworkList> SITableStore::buildNetworkList()
{
    std::unique_ptr<NetworkListBuilder> builder =
        builders_.networkList ? builders_.networkList(collectors_.events.get()) : nullptr;
    if (!builder)
        return nullptr;
    builder->reset();
    builder->addPat(pat_.get());
    feedPmts(*builder, patTransportStreamId_);
    return builder->takeList();
}

std::unique_ptr<CridGroupList> SITableStore::getProgrammeCrids()
{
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
    return std::make_unique<SITableStore>(pidStatistics);
}

}  // namespace orv
