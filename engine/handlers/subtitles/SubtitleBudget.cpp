#include "engine/handlers/subtitles/SubtitleBudget.h"

namespace orv {

void SubtitleBudget::reset()
{
    bitmapBytes_.store(0, std::memory_order_relaxed);
    bitmapFiles_.store(0, std::memory_order_relaxed);
    bitmapRefused_.store(false, std::memory_order_relaxed);
    memoryRefused_.store(false, std::memory_order_relaxed);
}

SubtitleBudget::Refusal SubtitleBudget::refused(std::atomic<bool>& reported)
{
    return reported.exchange(true, std::memory_order_acq_rel) ? Refusal::Again : Refusal::First;
}

SubtitleBudget::Refusal SubtitleBudget::takeBitmap(uint64_t bytes)
{
    // Files first: a file refused never counts its bytes, and the bytes of files taken never pass
    // the limit, whichever worker comes first.
    uint32_t files = bitmapFiles_.load(std::memory_order_relaxed);
    do {
        if (files >= limits_.bitmapFiles)
            return refused(bitmapRefused_);
    } while (!bitmapFiles_.compare_exchange_weak(files, files + 1, std::memory_order_relaxed));
    uint64_t total = bitmapBytes_.load(std::memory_order_relaxed);
    do {
        if (bytes > limits_.bitmapBytes - total) {
            bitmapFiles_.fetch_sub(1, std::memory_order_relaxed);
            return refused(bitmapRefused_);
        }
    } while (!bitmapBytes_.compare_exchange_weak(total, total + bytes, std::memory_order_relaxed));
    return Refusal::None;
}

SubtitleBudget::Refusal SubtitleBudget::takeRegionMemory(size_t bytes)
{
    size_t held = regionBytes_.load(std::memory_order_relaxed);
    do {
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
