/*
 * Builds the path from demultiplexer to SI cache and takes it down again. Constructor steps test
 * what earlier ones left, so a null input chain still gives a pool and a database, but no manager,
 * facility or pacer. The cache and opener pointers are borrowed from the database and go null
 * before it is destroyed.
 */
#include "engine/core/sicache/SiSide.h"

#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/runtime/MemoryPool.h"
#include "engine/core/runtime/Platform.h"
#include "engine/core/scan/TsInputChain.h"
#include "engine/core/sicache/CachedSIDatabase.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/core/sicache/SICache.h"
#include "engine/si/tables/TableObject.h"
#include "engine/core/sicache/SectionPacer.h"

namespace orv {

SiSide::SiSide(TsInputChain* inputChain, Platform* platform, SectionRecordList* records)
{
    if (inputChain != nullptr)
        manager_ = PidFilterManager::create(inputChain->getDemux(0));
    if (manager_)
        facility_ = FilterFacility::create(platform, manager_.get());
    ReceiverProfile& profile = getReceiverProfile();
    profile.setProfile(kEngineProfile);
    pool_ = platform != nullptr ? platform->newMemoryPool("SIDatabase0", kPoolBytes)
                                : std::make_unique<MemoryPool>("SIDatabase0", kPoolBytes);
    auto database = std::make_unique<CachedSIDatabase>(profile, facility_.get(), platform, inputChain, records,
                                                       pool_.get());
    // A non-null manager_ implies a non-null inputChain, so inputChain needs no test of its own
    // here.
    if (manager_ && database->cache() != nullptr)
        pacer_ = std::make_unique<SectionPacer>(*inputChain->getDemux(0), *manager_, *database->cache());
    cache_ = database->cache();
    opener_ = database->opener();
    // Moved last: the local pointer is null afterwards, and the lines above still read it.
    database_ = std::move(database);
}

SiSide::~SiSide()
{
    // The demultiplexer stops handing sections to the cache first; the database's filters go
    // before the facility and the manager that feed them.
    pacer_.reset();
    cache_ = nullptr;
    opener_ = nullptr;
    database_.reset();
    facility_.reset();
    // pool_ is left to member destruction, after this body, so it outlives the database that was
    // given it.
    manager_.reset();
}

WorkGate* SiSide::tableWork()
{
    return pacer_ ? &pacer_->tableWork() : nullptr;
}

}  // namespace orv
