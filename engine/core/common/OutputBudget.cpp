/*
 * Keeps the file and byte counts as two separate atomics, changed without a lock; a
 * compare-exchange that loses to another thread reloads the count and tries again.
 */
#include "engine/core/common/OutputBudget.h"

#include <algorithm>

namespace orv {

bool OutputBudget::take(uint64_t bytes, uint32_t files)
{
    uint32_t taken = files_.load(std::memory_order_relaxed);
    do {
        // Compared with what is left, because taken + files could wrap past 32 bits.
        if (files > limits_.files - taken)
            return false;
    } while (!files_.compare_exchange_weak(taken, taken + files, std::memory_order_relaxed));
    uint64_t total = bytes_.load(std::memory_order_relaxed);
    do {
        if (bytes > limits_.bytes - total) {
            // The files were already counted, so a refusal for bytes must hand them back.
            files_.fetch_sub(files, std::memory_order_relaxed);
            return false;
        }
    } while (!bytes_.compare_exchange_weak(total, total + bytes, std::memory_order_relaxed));
    return true;
}

void OutputBudget::give(uint64_t bytes)
{
    uint64_t total = bytes_.load(std::memory_order_relaxed);
    // Giving back more than was taken stops at zero instead of wrapping.
    while (!bytes_.compare_exchange_weak(total, total - std::min(bytes, total), std::memory_order_relaxed)) {
    }
}

bool OutputBudget::settle(uint64_t taken, uint64_t written)
{
    if (written <= taken) {
        give(taken - written);
        return true;
    }
    return take(written - taken, 0);
}

void OutputBudget::reset()
{
    bytes_.store(0, std::memory_order_relaxed);
    files_.store(0, std::memory_order_relaxed);
}

}  // namespace orv
