/*
 * Records the size of each block it hands out, and uses that map both to keep the budget and to
 * recognise its own blocks. The public methods take the mutex; allocLocked expects it to be held
 * already, so realloc can look up, allocate and release in one step.
 */
#include "engine/core/runtime/MemoryPool.h"

#include <cstdlib>
#include <cstring>

namespace orv {

MemoryPool::MemoryPool(std::string_view name, uint32_t budgetBytes)
    : name_(name.substr(0, 32)), budget_(budgetBytes)
{
}

MemoryPool::~MemoryPool()
{
    for (auto& [block, size] : blocks_)
        std::free(block);
}

// A block of size bytes if the budget allows it, counting alreadyFreed bytes as given back.
void* MemoryPool::allocLocked(size_t size, size_t alreadyFreed)
{
    size_t used = used_ - alreadyFreed;
    // The first test also keeps the sum from overflowing. With budget 100 and 60 in use, 39 bytes
    // pass and 40 are refused.
    if (size >= budget_ || used + size >= budget_)
        return nullptr;
    // Zero bytes still need a distinct non-null address, as null means refusal.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        return nullptr;
    blocks_.emplace(block, size);
    used_ += size;
    return block;
}

void* MemoryPool::alloc(size_t size)
{
    std::lock_guard lock(mutex_);
    return allocLocked(size, 0);
}

void* MemoryPool::allocZeroed(size_t size)
{
    void* block = alloc(size);
    if (block != nullptr)
        std::memset(block, 0, size);
    return block;
}

void* MemoryPool::realloc(void* block, size_t size)
{
    std::lock_guard lock(mutex_);
    auto it = blocks_.find(block);
    if (it == blocks_.end())
        return nullptr;
    size_t oldSize = it->second;
    if (oldSize == size)
        return block;
    // The old size is discounted although both blocks exist during the copy.
    void* fresh = allocLocked(size, oldSize);
    if (fresh == nullptr)
        return nullptr;
    std::memcpy(fresh, block, oldSize < size ? oldSize : size);
    // Erased by key, because the insertion may have rehashed the map and invalidated the iterator.
    blocks_.erase(block);
    used_ -= oldSize;
    std::free(block);
    return fresh;
}

int MemoryPool::free(void* block)
{
    std::lock_guard lock(mutex_);
    auto it = blocks_.find(block);
    if (it == blocks_.end())
        return -1;
    used_ -= it->second;
    blocks_.erase(it);
    std::free(block);
    return 0;
}

size_t MemoryPool::usedBytes() const
{
    std::lock_guard lock(mutex_);
    return used_;
}

size_t MemoryPool::availableBytes() const
{
    std::lock_guard lock(mutex_);
    // Keeps the unsigned difference from wrapping.
    return used_ >= budget_ ? 0 : budget_ - used_;
}

}  // namespace orv
