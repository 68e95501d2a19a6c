#pragma once

// The record ring of a demux buffer: completed sections and PES packets travel in it from the
// demux read thread (the only writer) to one dispatch thread (the only reader), each as one
// record: a fixed header followed by the bytes. No lock on the data path: the writer moves only
// the write position, the reader only the read position, each published with release and read
// with acquire ordering. A writer that must wait for room waits on a condition that the reader
// signals only when a writer is waiting and the room it needs is there.
//
// Record header (little-endian where not said otherwise):
//   0  4  "meta"
//   4  4  length n of the bytes that follow the header (a PES packet reaches 65541 bytes)
//   8  1  number of filter ids that follow (0 for PES records)
//   9 16  ids of the matching section specs, the first 16, then zero bytes
//  25  1  sections: 1 when the CRC checked or the section has none, else 0; PES: 1
//  26  2  PID
//  28  4  bits 32 to 1 of the PCR base, big-endian (0 for sections)
//  32  1  bit 0 of the PCR base
//  33  2  PCR extension, big-endian
//  35  2  milliseconds since the previous PES start of the PID, big-endian
//  37  6  PES: the spacing of the PTS values that arrived on the PID (PtsSpacing; zero bytes,
//           unsaid, for sections)
//  43  n  the section or PES packet

#include "engine/core/demux/PtsSpacing.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orv {

class PointerQueue;

struct RecordHeader {
    static constexpr size_t kSize = 37 + PtsSpacing::kEncodedSize;
    static constexpr size_t kMaxIds = 16;

    uint32_t length = 0;
    uint8_t idCount = 0;
    uint8_t ids[kMaxIds] = {};
    uint8_t crcOk = 1;
    uint16_t pid = 0x1FFF;
    uint32_t pcrBaseHigh = 0;
    uint8_t pcrBaseLowBit = 0;
    uint16_t pcrExtension = 0;
    uint16_t delayMs = 0;
    PtsSpacing ptsSpacing;

    void encode(uint8_t* out) const;
    static RecordHeader decode(const uint8_t* in);
};

class RecordRing {
public:
    // A ring of requested size holds size + 188 bytes.
    explicit RecordRing(size_t size);
    RecordRing(const RecordRing&) = delete;
    RecordRing& operator=(const RecordRing&) = delete;

    // After a record is written, item is pushed into queue (the demux buffer pushes itself) unless
    // an earlier push is still unanswered: the reader reads the ring until it is empty for each
    // item it takes, and answers it (takeAnnouncement) before it reads, so a record written after
    // that is announced again and one written before it is read. While the item waits, the
    // writer wakes the reader once the ring holds a batch (wakeBytes()). A change waits for a
    // notification in flight, so once the target is cleared no push of the old item can follow;
    // it forgets the announcement pending, which the new target has not seen.
    void setNotifyTarget(PointerQueue* queue, void* item);
    // The reader, before it reads the ring until it is empty: the announcement it answers now.
    void takeAnnouncement() { announced_.exchange(0, std::memory_order_acq_rel); }

    size_t capacity() const { return capacity_; }
    // The reader sleeping on an announcement is woken once its ring holds this many bytes.
    size_t wakeBytes() const { return capacity_ / 4; }
    // True when a record of n bytes could ever fit (the ring never fills completely).
    bool canHold(size_t n) const { return n + RecordHeader::kSize < capacity_; }

    // Writes a record when there is room now; false (nothing written) otherwise.
    bool tryWrite(const RecordHeader& header, const uint8_t* data);
    int writeRecord(const uint8_t* data, uint32_t n, uint16_t pid);
    int writeRecordWithPcr(const uint8_t* data, uint32_t n, uint16_t pid, uint32_t pcrBaseHigh,
                           uint8_t pcrBaseLowBit, uint16_t pcrExtension, uint16_t delayMs);

    enum class WaitResult { Written, Closed, TooLarge, Stopped };
    // Writes a record, waiting for room as long as it takes: the reader wakes the wait, and a
    // periodic re-check (the record-ring retry time) also looks at stop. Never called with the
    // router lock held.
    WaitResult writeWaiting(const RecordHeader& header, const uint8_t* data, const std::atomic<bool>* stop);

    // Reads one record: 0 when its bytes were copied into buffer; -1 when the ring is empty, or
    // when the record is longer than capacity (then it is skipped and length is 0).
    int read(RecordHeader& header, uint8_t* buffer, size_t capacity, uint32_t& length);

    bool empty() const;
    // Records ever written (the writer counts them).
    uint64_t recordsWritten() const { return written_.load(std::memory_order_acquire); }
    // Drops every pending record; only while the writer is idle.
    void reset();
    // No record is accepted any more; a waiting writer gives up.
    void close();
    // Wakes a waiting writer so that it looks at its stop flag now.
    void wakeWriter();
    bool closed() const { return closed_.load(std::memory_order_acquire); }

    // Records that could not be delivered (ring closed or record larger than the ring).
    uint64_t droppedRecords() const { return dropped_.load(std::memory_order_relaxed); }
    void countDropped() { dropped_.fetch_add(1, std::memory_order_relaxed); }

private:
    size_t freeSpace(uint64_t readPos) const { return capacity_ - size_t(write_.load(std::memory_order_relaxed) - readPos); }
    void copyIn(uint64_t pos, const uint8_t* src, size_t n);
    // After a record was published (the write position is now writePos).
    void announce(uint64_t writePos);
    void copyOut(uint64_t pos, uint8_t* dst, size_t n) const;

    const size_t capacity_;
    std::unique_ptr<uint8_t[]> data_;
    std::atomic<uint64_t> write_{0};  // bytes ever written
    std::atomic<uint64_t> read_{0};   // bytes ever read
    std::atomic<uint64_t> written_{0};  // records ever written
    std::mutex notifyMutex_;
    PointerQueue* notifyQueue_ = nullptr;
    void* notifyItem_ = nullptr;
    // kAnnounced: an announcement waits for the reader; kBatchWoken: and the reader was woken for
    // a batch since.
    static constexpr uint8_t kAnnounced = 1;
    static constexpr uint8_t kBatchWoken = 2;
    std::atomic<uint8_t> announced_{0};
    std::atomic<bool> closed_{false};
    std::atomic<bool> writerWaiting_{false};
    std::atomic<size_t> writerNeeds_{0};  // free bytes the waiting writer needs (more than)
    std::mutex waitMutex_;
    std::condition_variable roomMade_;
    std::atomic<uint64_t> dropped_{0};
    std::mutex waitingMutex_;
    RecordRing* waitingOn_ = nullptr;  // the ring flush writes to now (kept alive by its entry)
};

// Records that found their ring full while the router lock was held. The assembler leaves them
// here (in order) and the demux read thread writes them, waiting for room, once it has released
// the lock; while any record is pending, later records queue behind it so the order per ring is
// kept. Memory grows only as far as the longest burst ever deferred.
class PendingRecords {
public:
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    void add(const std::shared_ptr<RecordRing>& ring, const RecordHeader& header, const uint8_t* data);
    // Writes every pending record in order (waiting for room) and empties the list.
    void flush(const std::atomic<bool>* stop);
    // From another thread: wakes the flush's current wait (after its stop flag was set).
    void wakeFlush();
    // Records that waited here, and records lost all the same (ring closed or released while
    // they waited, record larger than its ring, demultiplexer stopping).
    uint64_t deferredTotal() const { return deferred_; }
    uint64_t droppedTotal() const { return dropped_.load(std::memory_order_relaxed); }
    void countDropped() { dropped_.fetch_add(1, std::memory_order_relaxed); }

private:
    struct Entry {
        std::shared_ptr<RecordRing> ring;
        RecordHeader header;
        size_t offset;
    };
    std::vector<Entry> entries_;
    std::vector<uint8_t> bytes_;
    uint64_t deferred_ = 0;
    std::atomic<uint64_t> dropped_{0};
    std::mutex waitingMutex_;
    RecordRing* waitingOn_ = nullptr;  // the ring flush writes to now (kept alive by its entry)
};

// Delivers a record to a ring from under the router lock: written at once when the ring has room
// and nothing is pending before it, otherwise deferred (or counted as dropped without a pending
// list).
void deliverRecord(const std::shared_ptr<RecordRing>& ring, PendingRecords* pending, const RecordHeader& header,
                   const uint8_t* data);

} // namespace orv
