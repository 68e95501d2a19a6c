/*
 * Packs the waiting sections into one byte vector plus a list of entries, so a whole batch changes
 * hands by swapping vectors under the lock.
 */
#include "engine/core/sicache/SectionQueue.h"

namespace orv {

bool SectionQueue::push(uint16_t pid, std::span<const uint8_t> section, uint8_t crcOk)
{
    std::lock_guard lock(mutex_);
    const bool first = queued_.entries_.empty();
    // The offset is bytes_'s size before the append: sections of 20 and 30 bytes get offsets 0 and
    // 20. Offsets stay valid when bytes_ reallocates, as pointers would not.
    queued_.entries_.push_back(
        {pid, crcOk, static_cast<uint32_t>(queued_.bytes_.size()), static_cast<uint32_t>(section.size())});
    queued_.bytes_.insert(queued_.bytes_.end(), section.begin(), section.end());
    waiting_.store(true, std::memory_order_release);
    return first;
}

void SectionQueue::takeInto(Batch& batch)
{
    batch.entries_.clear();
    batch.bytes_.clear();
    if (!waiting())
        return;
    std::lock_guard lock(mutex_);
    // The two batches trade their memory: neither grows again once both have held the most.
    batch.entries_.swap(queued_.entries_);
    batch.bytes_.swap(queued_.bytes_);
    waiting_.store(false, std::memory_order_release);
}

void SectionQueue::clear()
{
    std::lock_guard lock(mutex_);
    queued_.entries_.clear();
    queued_.bytes_.clear();
    waiting_.store(false, std::memory_order_release);
}

}  // namespace orv
