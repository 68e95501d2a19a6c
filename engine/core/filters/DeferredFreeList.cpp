#include "engine/core/filters/DeferredFreeList.h"

#include <utility>

namespace orv {

DeferredFreeList& DeferredFreeList::instance()
{
    // Never freed: blocks may be deferred while static objects are being destroyed.
    static DeferredFreeList* list = new DeferredFreeList;
    return *list;
}

void DeferredFreeList::addDeferredFree(std::shared_ptr<void> block)
{
    if (!block)
        return;
    std::lock_guard lock(mutex_);
    blocks_.push_back(std::move(block));
}

void DeferredFreeList::freeAllDeferred()
{
    std::vector<std::shared_ptr<void>> blocks;
    {
        std::lock_guard lock(mutex_);
        blocks.swap(blocks_);
    }
    // Destructors run without the lock: a block's destructor may defer another block.
    for (auto& block : blocks)
        block.reset();
}

size_t DeferredFreeList::count() const
{
    std::lock_guard lock(mutex_);
    return blocks_.size();
}

void freeDeferredAllocations()
{
    DeferredFreeList::instance().freeAllDeferred();
}

} // namespace orv
