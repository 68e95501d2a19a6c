/*
 * Hands scan events from posting threads to a reader through a fixed ring plus one parking slot,
 * all guarded by one mutex. A post copies its values into the next free slot and wakes a waiting
 * reader; waitEvent and pollEvent both take the oldest entry through takeLocked, which copies it
 * into the single event object they return. That object is overwritten by the next successful
 * take, so a reader must finish with one event before asking for another.
 */
#include "engine/core/engine/ScanEventListener.h"

#include "engine/core/common/BoundedText.h"

namespace orv {

// Aborted wins over low disk space when both are set. The finished mark is not looked at, so an
// event from a running scan can also yield Completed.
OrvaneScanCompleteReason ScanEvent::getCompleteReason()
{
    if (entry.aborted)
        return OrvaneScanCompleteReason::Aborted;
    if (entry.diskFull)
        return OrvaneScanCompleteReason::LowDiskSpace;
    return OrvaneScanCompleteReason::Completed;
}

namespace {

void fillEntry(ScanEventEntry& e, uint8_t saving, uint8_t finished, uint8_t aborted, uint8_t diskFull,
               int32_t filesDone, int32_t filesTotal, const char* fileName, int32_t percent,
               int32_t itemsScanned, int32_t violations, const char* waitingFolder)
{
    e.kind = 0;
    e.saving = saving;
    e.finished = finished;
    e.aborted = aborted;
    e.diskFull = diskFull;
    e.filesDone = filesDone;
    e.filesTotal = filesTotal;
    e.violations = violations;
    e.itemsScanned = itemsScanned;
    e.constant6 = 6;
    e.constant23200 = 23200;
    e.percent = percent;
    // A null name leaves the name that this entry held before.
    if (fileName != nullptr)
        copyBounded(e.fileName, fileName);
    copyBounded(e.waitingFolder, waitingFolder);
}

} // namespace

int32_t ScanEventListener::postEvent(uint8_t saving, uint8_t finished, uint8_t aborted, uint8_t diskFull,
                                     int32_t filesDone, int32_t filesTotal, const char* fileName,
                                     int32_t percent, int32_t itemsScanned, int32_t violations,
                                     const char* waitingFolder)
{
    std::lock_guard lock(mutex_);
    int32_t result = -1;
    if (pending_ < kCapacity && !finalParked_) {
        fillEntry(ring_[writeIndex_], saving, finished, aborted, diskFull, filesDone, filesTotal,
                  fileName, percent, itemsScanned, violations, waitingFolder);
        writeIndex_ = (writeIndex_ + 1) % kCapacity;
        ++pending_;
        result = 0;
    } else if (finished && !finalParked_) {
        // Reached only with 64 entries pending, so the parked event is newer than the whole ring
        // and takeLocked must drain the ring first.
        fillEntry(parkedFinal_, saving, finished, aborted, diskFull, filesDone, filesTotal, fileName,
                  percent, itemsScanned, violations, waitingFolder);
        finalParked_ = true;
        result = 0;
    }
    if (waiting_ != 0)
        condition_.notify_one();
    return result;
}

OrvaneScanEvent* ScanEventListener::takeLocked()
{
    if (pending_ > 0) {
        event_.entry = ring_[readIndex_];
        readIndex_ = (readIndex_ + 1) % kCapacity;
        --pending_;
        return &event_;
    }
    if (finalParked_) {
        event_.entry = parkedFinal_;
        finalParked_ = false;
        return &event_;
    }
    return nullptr;
}

OrvaneScanEvent* ScanEventListener::waitEvent(int32_t /*timeoutMs: the wait has no time limit*/)
{
    std::unique_lock lock(mutex_);
    if (!hasPendingLocked()) {
        const uint64_t flushesBefore = flushCount_;
        ++waiting_;
        // The flush count is compared as well because a flush leaves nothing pending: without it a
        // blocked reader would sleep on. After a flush the take below returns null, unless a new
        // event was posted before the reader woke.
        condition_.wait(lock, [&] { return hasPendingLocked() || flushCount_ != flushesBefore; });
        --waiting_;
    }
    return takeLocked();
}

OrvaneScanEvent* ScanEventListener::pollEvent()
{
    std::lock_guard lock(mutex_);
    return takeLocked();
}

int32_t ScanEventListener::flushEvents()
{
    std::lock_guard lock(mutex_);
    writeIndex_ = 0;
    readIndex_ = 0;
    pending_ = 0;
    finalParked_ = false;
    ++flushCount_;
    condition_.notify_all();
    return 0;
}

int ScanEventListener::pendingCount()
{
    std::lock_guard lock(mutex_);
    return pending_ + (finalParked_ ? 1 : 0);
}

int ScanEventListener::waitingReaders()
{
    std::lock_guard lock(mutex_);
    return waiting_;
}

extern "C" ORVANE_API OrvaneScanEventListener* newOrvaneScanEventListener()
{
    try {
        return new ScanEventListener();
    } catch (...) {
        return nullptr;
    }
}

} // namespace orv
