/*
 * Hands out buffers for section copies and takes them back, both from the pool when one was given,
 * otherwise from new[].
 */
#include "engine/core/sicache/SectionCopies.h"

#include "engine/core/runtime/MemoryPool.h"

namespace orv {

uint8_t* PoolCopies::take(uint32_t, size_t length)
{
    if (pool_ == nullptr)
        return new uint8_t[length];
    return static_cast<uint8_t*>(pool_->alloc(length));
}

void PoolCopies::giveBack(uint32_t, uint8_t* copy, size_t)
{
    // pool_ is set only in the constructor, so a block returns to the allocator that made it.
    if (pool_ == nullptr)
        delete[] copy;
    else
        pool_->free(copy);
}

}  // namespace orv
