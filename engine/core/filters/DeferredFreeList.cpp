#include "engine/core/filters/DeferredFreeList.h"

#include <utility>

#include "engine/core/runtime/MessageQueue.h"

namespace orv {

DeferredFreeList& DeferredFreeList::instance()
{
    // Never freed: blocks may be deferred while static objects are being destroyed.
    static DeferredFreeList* list = new DeferredFreeList;
    return *list;
}

std::vector<DeferredFreeList::Entry> DeferredFreeList::addAndCollect(Entry entry)
{
    std::vector<Entry> out;
    std::lock_guard lock(mutex_);
    if (entry.block)
        blocks_.push_back(std::move(entry));
    std::size_t kept = 0;
    for (Entry& held : blocks_) {
        if (held.consumer && held.consumer->popsBegun() > held.popsAtRelease)
            out.push_back(std::move(held));
        else
            blocks_[kept++] = std::move(held);
    }
    blocks_.resize(kept);
    return out;
}

void DeferredFreeList::addDeferredFree(std::shared_ptr<void> block)
{
    if (!block)
        return;
    // Destroyed here, without the lock: a block's destructor may defer another block.
    std::vector<Entry> outOfReach = addAndCollect(Entry{std::move(block), nullptr, 0});
}

void DeferredFreeList::addDeferredFree(std::shared_ptr<void> block, std::shared_ptr<const ConsumerProgress> consumer)
{
    if (!block)
        return;
    // Read after the caller has taken the block's messages out of the queue: any message naming it
    // was taken by a pop begun up to now, and is done with once the next pop begins.
    const uint64_t pops = consumer ? consumer->popsBegun() : 0;
    std::vector<Entry> outOfReach = addAndCollect(Entry{std::move(block), std::move(consumer), pops});
}

void DeferredFreeList::freeOutOfReach()
{
    std::vector<Entry> outOfReach = addAndCollect(Entry{});
}

void DeferredFreeList::freeAllDeferred()
{
    std::vector<Entry> blocks;
    {
        std::lock_guard lock(mutex_);
        blocks.swap(blocks_);
    }
    // Destructors run without the lock: a block's destructor may defer another block.
    for (auto& entry : blocks)
        entry.block.reset();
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
