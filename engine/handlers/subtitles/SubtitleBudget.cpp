/*
 * Checks what the subtitle handlers take against the limits of the scan, and tells the first
 * refusal of each kind from later ones.
 */
#include "engine/handlers/subtitles/SubtitleBudget.h"

namespace orv {

void SubtitleBudget::reset()
{
    bitmaps_.reset();
    dumps_.reset();
    bitmapRefused_.store(false, std::memory_order_relaxed);
    dumpRefused_.store(false, std::memory_order_relaxed);
    memoryRefused_.store(false, std::memory_order_relaxed);
}

SubtitleBudget::Refusal SubtitleBudget::refused(std::atomic<bool>& reported)
{
    // The exchange hands the old false to one caller only, so of several workers refused at once
    // just one gets First and reports it.
    return reported.exchange(true, std::memory_order_acq_rel) ? Refusal::Again : Refusal::First;
}

SubtitleBudget::Refusal SubtitleBudget::takeBitmap(uint64_t bytes)
{
    return bitmaps_.take(bytes) ? Refusal::None : refused(bitmapRefused_);
}

SubtitleBudget::Refusal SubtitleBudget::takeSegmentDump(uint64_t bytes)
{
    return dumps_.take(bytes, 0) ? Refusal::None : refused(dumpRefused_);
}

SubtitleBudget::Refusal SubtitleBudget::takeRegionMemory(size_t bytes)
{
    size_t held = regionBytes_.load(std::memory_order_relaxed);
    do {
        // Only what fits is ever added, so held stays within the limit and the subtraction cannot
        // wrap, provided callers give back exactly what they took. A failed exchange reloads held,
        // and the test runs again.
        if (bytes > limits_.regionBytes - held)
            return refused(memoryRefused_);
    } while (!regionBytes_.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    return Refusal::None;
}

void SubtitleBudget::giveRegionMemory(size_t bytes)
{
    regionBytes_.fetch_sub(bytes, std::memory_order_relaxed);
}

SubtitleBudget::Refusal SubtitleBudget::refusePageMemory()
{
    return refused(memoryRefused_);
}

}  // namespace orv
