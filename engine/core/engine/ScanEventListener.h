#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "orvane/ScanEvents.h"

namespace orv {

// The values one scan event carries, as the progress posted them.
struct ScanEventEntry {
    uint32_t kind = 0;  // always 0
    uint8_t saving = 0;
    uint8_t finished = 0;
    uint8_t aborted = 0;
    uint8_t diskFull = 0;
    int32_t filesDone = 0;
    int32_t filesTotal = 0;
    int32_t violations = 0;
    int32_t itemsScanned = 0;
    int32_t constant6 = 6;
    int32_t constant23200 = 23200;
    int32_t percent = 0;
    char fileName[256] = {};  // at most 255 characters, always terminated
    char waitingFolder[512] = {};  // at most 511 characters, always terminated; empty: none
};

// The event object a reader receives: a copy of one entry.
class ScanEvent final : public OrvaneScanEvent {
public:
    int32_t reserved0() override { return static_cast<int32_t>(entry.kind); }
    uint8_t isSaving() override { return entry.saving; }
    uint8_t isFinished() override { return entry.finished; }
    OrvaneScanCompleteReason getCompleteReason() override;
    int32_t getFileTotal() override { return entry.filesTotal; }
    int32_t getFileCount() override { return entry.filesDone; }
    const char* getFilename() override { return entry.fileName; }
    int32_t getPercent() override { return entry.percent; }
    int32_t getViolations() override { return entry.violations; }
    int32_t getItemsScanned() override { return entry.itemsScanned; }
    int32_t reserved10() override { return 23200; }
    const char* getWaitingFolder() override { return entry.waitingFolder; }

    ScanEventEntry entry;
};

// A bounded FIFO of scan events between the engine's threads (producers) and one
// reader thread of the caller. Events beyond 64 pending are dropped, because each
// event carries the whole progress and the next one makes up for a lost one. The
// scan's finished event is the exception: the reader waits for it to stop, so when
// the ring is full it is parked behind the ring and handed out once the ring is
// read empty; nothing else is queued while it is parked.
class ScanEventListener final : public OrvaneScanEventListener {
public:
    static constexpr int kCapacity = 64;

    ScanEventListener() = default;
    ~ScanEventListener() override = default;

    int32_t postEvent(uint8_t saving, uint8_t finished, uint8_t aborted, uint8_t diskFull,
                      int32_t filesDone, int32_t filesTotal, const char* fileName, int32_t percent,
                      int32_t itemsScanned, int32_t violations, const char* waitingFolder) override;
    OrvaneScanEvent* waitEvent(int32_t timeoutMs) override;
    OrvaneScanEvent* pollEvent() override;
    int32_t flushEvents() override;
    void release() override {}

    // Events waiting to be read, the parked finished event included.
    int pendingCount();
    // Readers blocked in waitEvent.
    int waitingReaders();

private:
    bool hasPendingLocked() const { return pending_ > 0 || finalParked_; }
    OrvaneScanEvent* takeLocked();

    std::mutex mutex_;
    std::condition_variable condition_;
    ScanEvent event_;
    ScanEventEntry ring_[kCapacity];
    ScanEventEntry parkedFinal_;
    bool finalParked_ = false;
    int writeIndex_ = 0;
    int readIndex_ = 0;
    int pending_ = 0;
    int waiting_ = 0;
    uint64_t flushCount_ = 0;  // lets a waiting reader see a flush that emptied the ring
};

} // namespace orv
