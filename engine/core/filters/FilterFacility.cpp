/*
 * Has create build the facility once platform, manager and pool are there, and gives both
 * factories the same manager and deferred-free list.
 */
#include "engine/core/filters/FilterFacility.h"

#include "engine/core/filters/DeferredFreeList.h"
#include "engine/core/runtime/MemoryPool.h"
#include "engine/core/runtime/Platform.h"

namespace orv {

std::unique_ptr<FilterFacility> FilterFacility::create(Platform* platform, PidFilterManager* manager,
                                                       DeferredFreeList* deferred)
{
    if (platform == nullptr || manager == nullptr)
        return nullptr;
    auto pool = platform->newMemoryPool("davic", kPoolBudget);
    if (!pool)
        return nullptr;
    // The manager and the list are held by reference, so both must outlive the facility.
    return std::make_unique<FilterFacility>(std::move(pool), *manager,
                                            deferred != nullptr ? *deferred : DeferredFreeList::instance());
}

FilterFacility::FilterFacility(std::unique_ptr<MemoryPool> pool, PidFilterManager& manager, DeferredFreeList& deferred)
    : pool_(std::move(pool)), manager_(manager), sectionFactory_(manager, deferred), pesFactory_(manager, deferred)
{
}

// Defined here because unique_ptr needs the complete MemoryPool to delete it, and the header only
// declares that class.
FilterFacility::~FilterFacility() = default;

} // namespace orv
