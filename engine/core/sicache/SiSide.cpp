#include "engine/core/sicache/SiSide.h"

#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/runtime/MemoryPool.h"
#include "engine/core/runtime/Platform.h"
#include "engine/core/scan/TsInputChain.h"
#include "engine/core/sicache/CachedSIDatabase.h"
#include "engine/core/sicache/ReceiverProfile.h"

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
    database_ = std::make_unique<CachedSIDatabase>(profile, facility_.get(), platform, inputChain, records,
                                                   pool_.get());
}

SiSide::~SiSide()
{
    // The database's filters go before the facility and the manager that feed them.
    database_.reset();
    facility_.reset();
    manager_.reset();
}

}  // namespace orv
