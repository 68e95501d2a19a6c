#pragma once

// The byte ring of a section or PES filter: the PID filter manager's dispatch thread (the only
// writer) stores each section or PES packet as one record, a fixed header followed by the bytes,
// and the consumer's worker (the only reader) takes them one at a time. The header starts with
// "meta" and the length of the bytes at offset 4 (little-endian, 2 or 4 bytes); the rest of it
// belongs to the filter.
//
// No lock on the data path: the writer moves only the write position, the reader only the read
// positions, each published with release (or stronger) ordering. The space of the record read
// last is given back only at the next read, so what the reader was handed stays valid until then.
// A record whose bytes wrap around the end of the ring is handed out from a linear copy.
//
// A writer that finds no room can wait for the reader: the reader wakes it when it frees space,
// cancelWriter() ends the wait at once, and a reader that takes nothing for the stall limit ends
// it as "stalled"; from then on the writer does not wait again until the reader takes a record.
//
// Memory follows use, not capacity: a large ring's bytes are reserved, not touched, and once the
// writer is some way in (kFirstRestart bytes at first) while the reader holds at most half as
// much, the next record starts at the beginning of the ring again, where the pages are resident
// already; the reader skips the stretch after what it holds. A reader that keeps up therefore keeps
// the ring in its first pages, and the ring reaches further only while the records it holds need
// the room. Until the reader has passed the skip, the stretch counts against the room, so the
// writer never writes over what the reader still holds: a writer that finds no room for that
// reason starts again twice as far in from then on (up to the capacity), so that a PID whose
// reader stalls gets the room it needs.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orv {

class FilterRing {
public:
    static constexpr size_t kMaxHeader = 32;
    // How far in the writer first starts again at the beginning (see above).
    static constexpr size_t kFirstRestart = size_t{128} << 10;
    // The reader's consumer is woken once the ring holds a quarter of its capacity, at least
    // kBatchBytes (or half the capacity of a smaller ring) and at most kLargeBatchBytes: a larger
    // ring (a PES filter's, a carousel's) lets a consumer that is quick per record sleep and wake
    // less often, and the bytes that wait for it stay small beside the ring.
    static constexpr size_t kBatchBytes = 32768;
    static constexpr size_t kLargeBatchBytes = 262144;

    // A ring of capacity bytes whose records have headers of headerSize bytes with a length field
    // of lengthBytes (2 or 4); records up to linearCopyLimit bytes are handed out whole when they
    // wrap.
    FilterRing(size_t capacity, size_t headerSize, size_t lengthBytes, size_t linearCopyLimit);
    FilterRing(const FilterRing&) = delete;
    FilterRing& operator=(const FilterRing&) = delete;

    size_t capacity() const { return capacity_; }
    size_t headerSize() const { return headerSize_; }

    // --- Writer side (one thread) ---
    // Bytes free: the read record start less the write position, plus the capacity when that is
    // 0 or negative.
    size_t freeSpace() const;
    // A record of n bytes is written only when the free space is greater than n plus the header,
    // so the ring never fills completely.
    bool hasRoomFor(size_t n);
    bool canEverHold(size_t n) const { return capacity_ > n + headerSize_; }
    // Writes header (headerSize bytes; its length field is filled in here) and n bytes of data.
    // The caller made sure there is room.
    void write(uint8_t* header, const uint8_t* data, size_t n);
    // Bytes of records the reader has not given back yet.
    size_t usedBytes() const;
    // The ring holds a batch for its reader: enough bytes that its consumer should take them now.
    bool holdsBatch() const { return usedBytes() >= batchBytes_; }
    // How far into the ring records were ever written: the bytes it has touched.
    size_t reach() const { return reach_.load(std::memory_order_relaxed); }
    // How far in the writer starts again at the beginning now.
    size_t restartOffset() const { return restartAt_; }

    enum class WaitResult { Room, Cancelled, Stalled };
    // Waits until a record of n bytes fits (see above). Never call it for a record the ring can
    // never hold.
    WaitResult waitForRoom(size_t n);
    // Waits at most timeout for the reader to take something or for a cancel; false when
    // cancelled.
    bool waitForReader(std::chrono::microseconds timeout);
    // Ends every wait of the writer, now and until allowWriter().
    void cancelWriter();
    void allowWriter();
    bool writerCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // The reader took nothing for the stall limit; cleared by the reader's next read.
    bool stalled() const { return stalled_.load(std::memory_order_acquire); }
    // A writer is waiting for room or for the reader now.
    bool writerWaiting() const { return writerWaiting_.load(std::memory_order_acquire); }
    void markStalled() { stalled_.store(true, std::memory_order_release); }

    // --- Reader side (one thread) ---
    struct Record {
        const uint8_t* header = nullptr;  // headerSize bytes, valid until the next read
        const uint8_t* data = nullptr;    // into the ring or the linear copy
        size_t length = 0;
    };
    // Gives back the space of the record read last, then hands out the next record; false when
    // nothing is pending. Records too long for the linear copy that wrap are skipped (counted).
    bool next(Record& record);
    // Drops every pending record (and gives back the one read last).
    void flush();
    // Nothing pending for the reader.
    bool empty() const;
    // Records read so far; moves whenever the reader makes progress.
    uint64_t recordsRead() const { return recordsRead_.load(std::memory_order_acquire); }
    uint64_t skippedRecords() const { return skipped_.load(std::memory_order_relaxed); }

private:
    void copyIn(uint64_t pos, const uint8_t* src, size_t n);
    void copyOut(uint64_t pos, uint8_t* dst, size_t n) const;
    void giveBack(uint64_t position);
    size_t decodeLength(const uint8_t* header) const;
    // The reader's position, past the bytes the writer skipped to start again at the beginning.
    uint64_t givenBack() const;
    // Writer: where a record of n bytes starts, at the beginning again when the reader holds little.
    uint64_t writePosition(size_t n);

    const size_t capacity_;
    const size_t batchBytes_;
    const size_t headerSize_;
    const size_t lengthBytes_;
    const size_t linearCopyLimit_;
    // The ring's bytes: reserved by the system for a large ring (pages become resident as they are
    // written), from the heap for a small one.
    class Storage {
    public:
        explicit Storage(size_t size);
        ~Storage();
        Storage(const Storage&) = delete;
        Storage& operator=(const Storage&) = delete;
        uint8_t* get() const { return bytes_; }

    private:
        size_t size_;
        bool mapped_ = false;
        uint8_t* bytes_ = nullptr;
    };

    Storage data_;
    std::vector<uint8_t> linearCopy_;  // grown on the first wrapped record
    uint8_t headerCopy_[kMaxHeader] = {};

    // Positions count bytes since the ring was made; a position's byte is at position % capacity.
    std::atomic<uint64_t> write_{0};        // where the next record is written
    std::atomic<uint64_t> recordStart_{0};  // up to where the reader gave the bytes back
    uint64_t nextRead_ = 0;                 // reader only: where the next record starts
    // The writer's last restart: the reader, at skipFrom_, goes on at skipTo_ (the beginning of the
    // ring); the bytes between were never written. The writer's own copies beside them.
    std::atomic<uint64_t> skipFrom_{UINT64_MAX};
    std::atomic<uint64_t> skipTo_{UINT64_MAX};
    uint64_t writerSkipFrom_ = 0;
    uint64_t writerSkipTo_ = 0;
    size_t restartAt_;              // writer only
    uint64_t widenedAtSkip_ = 0;    // writer only: the skip after which restartAt_ last doubled
    std::atomic<size_t> reach_{0};  // written by the writer only
    std::atomic<uint64_t> recordsRead_{0};
    std::atomic<uint64_t> skipped_{0};

    std::mutex waitMutex_;
    std::condition_variable readerMoved_;
    std::atomic<bool> writerWaiting_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> stalled_{false};
};

} // namespace orv
