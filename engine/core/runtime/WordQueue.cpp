/*
 * Keeps words in a ring with a separate count, which tells full from empty when the two indexes
 * are equal.
 */
#include "engine/core/runtime/WordQueue.h"

namespace orv {

int WordQueue::push(uint32_t word)
{
    if (count_ >= kCapacity)
        return -1;
    items_[static_cast<size_t>(writeIndex_)] = word;
    writeIndex_ = (writeIndex_ + 1) % kCapacity;
    ++count_;
    return 0;
}

uint32_t WordQueue::peek() const
{
    return count_ == 0 ? 0 : items_[static_cast<size_t>(readIndex_)];
}

uint32_t WordQueue::pop()
{
    // Only isEmpty() or size() tells this 0 from a queued word of 0.
    if (count_ == 0)
        return 0;
    uint32_t word = items_[static_cast<size_t>(readIndex_)];
    readIndex_ = (readIndex_ + 1) % kCapacity;
    --count_;
    return word;
}

void WordQueue::clear()
{
    readIndex_ = 0;
    writeIndex_ = 0;
    count_ = 0;
}

}  // namespace orv
