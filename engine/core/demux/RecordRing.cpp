/*
 * Moves variable-length records from one writer to one reader through a circular byte buffer. Both
 * positions only grow and are reduced modulo the capacity when bytes are copied, so their
 * difference is the number of bytes in use. A record becomes visible when the write position is
 * published, after which the reader is announced to; its room comes back when the reader publishes
 * the read position. Records that find the ring full under the router lock are parked in
 * PendingRecords and written later by flush(), which may wait.
 */
#include "engine/core/demux/RecordRing.h"

#include "engine/core/runtime/PointerQueue.h"
#include "engine/core/runtime/Timing.h"

#include <algorithm>
#include <cstring>

namespace orv {

// The length is little-endian, so 65541 (0x10005) is stored as 05 00 01 00, while the PCR and
// delay fields are big-endian. All 16 id bytes are written whatever idCount is, which keeps the
// later offsets fixed.
void RecordHeader::encode(uint8_t* out) const
{
    out[0] = 'm';
    out[1] = 'e';
    out[2] = 't';
    out[3] = 'a';
    out[4] = uint8_t(length);
    out[5] = uint8_t(length >> 8);
    out[6] = uint8_t(length >> 16);
    out[7] = uint8_t(length >> 24);
    out[8] = idCount;
    std::memcpy(out + 9, ids, kMaxIds);
    out[25] = crcOk;
    out[26] = uint8_t(pid);
    out[27] = uint8_t(pid >> 8);
    out[28] = uint8_t(pcrBaseHigh >> 24);
    out[29] = uint8_t(pcrBaseHigh >> 16);
    out[30] = uint8_t(pcrBaseHigh >> 8);
    out[31] = uint8_t(pcrBaseHigh);
    out[32] = pcrBaseLowBit;
    out[33] = uint8_t(pcrExtension >> 8);
    out[34] = uint8_t(pcrExtension);
    out[35] = uint8_t(delayMs >> 8);
    out[36] = uint8_t(delayMs);
    ptsSpacing.encode(out + 37);
}

RecordHeader RecordHeader::decode(const uint8_t* in)
{
    RecordHeader h;
    h.length = uint32_t(in[4]) | (uint32_t(in[5]) << 8) | (uint32_t(in[6]) << 16) | (uint32_t(in[7]) << 24);
    // Clamped so that a loop over ids up to idCount stays inside the array.
    h.idCount = std::min<uint8_t>(in[8], kMaxIds);
    std::memcpy(h.ids, in + 9, kMaxIds);
    h.crcOk = in[25];
    h.pid = uint16_t(in[26] | (in[27] << 8));
    h.pcrBaseHigh = (uint32_t(in[28]) << 24) | (uint32_t(in[29]) << 16) | (uint32_t(in[30]) << 8) | in[31];
    h.pcrBaseLowBit = in[32];
    h.pcrExtension = uint16_t((in[33] << 8) | in[34]);
    h.delayMs = uint16_t((in[35] << 8) | in[36]);
    h.ptsSpacing = PtsSpacing::decode(in + 37);
    return h;
}

RecordRing::RecordRing(size_t size) : capacity_(size + 188), data_(new uint8_t[size + 188]) {}

void RecordRing::setNotifyTarget(PointerQueue* queue, void* item)
{
    std::lock_guard lock(notifyMutex_);
    notifyQueue_ = queue;
    notifyItem_ = item;
    // announce() sets the flag even when there is no queue, so it must be cleared here or the
    // first record for a new target would push nothing.
    announced_.store(0, std::memory_order_release);
}

void RecordRing::announce(uint64_t writePos)
{
    // A read-modify-write on the flag: the reader's answer either comes after it (and sees the
    // record just published), or it finds the flag clear and announces.
    const uint8_t before = announced_.fetch_or(kAnnounced, std::memory_order_acq_rel);
    if ((before & kAnnounced) == 0) {
        std::lock_guard lock(notifyMutex_);
        if (notifyQueue_ != nullptr && !notifyQueue_->push(notifyItem_))
            announced_.store(0, std::memory_order_release);  // lost: the next record tries again
        return;
    }
    // One extra wake per announcement, once a quarter of the ring is in use: with a capacity of
    // 1188 that is 297 unread bytes.
    if ((before & kBatchWoken) != 0 || size_t(writePos - read_.load(std::memory_order_acquire)) < wakeBytes())
        return;
    // Marked only while this announcement is still unanswered: a mark left behind after the reader
    // answered would keep the next announcement from ever waking it for a batch.
    uint8_t expected = kAnnounced;
    if (!announced_.compare_exchange_strong(expected, kAnnounced | kBatchWoken, std::memory_order_acq_rel))
        return;
    std::lock_guard lock(notifyMutex_);
    if (notifyQueue_ != nullptr)
        notifyQueue_->wakeConsumer();
}

// Splits the copy at the end of the buffer. With a capacity of 1188, 43 bytes at position 1180 go
// as 8 bytes at the end and 35 at the start. n must not exceed the capacity.
void RecordRing::copyIn(uint64_t pos, const uint8_t* src, size_t n)
{
    const size_t at = size_t(pos % capacity_);
    const size_t first = std::min(n, capacity_ - at);
    std::memcpy(data_.get() + at, src, first);
    if (n > first)
        std::memcpy(data_.get(), src + first, n - first);
}

void RecordRing::copyOut(uint64_t pos, uint8_t* dst, size_t n) const
{
    const size_t at = size_t(pos % capacity_);
    const size_t first = std::min(n, capacity_ - at);
    std::memcpy(dst, data_.get() + at, first);
    if (n > first)
        std::memcpy(dst + first, data_.get(), n - first);
}

bool RecordRing::tryWrite(const RecordHeader& header, const uint8_t* data)
{
    if (closed_.load(std::memory_order_acquire))
        return false;
    const size_t n = header.length;
    // The acquire load pairs with the reader's store, so bytes are overwritten only after the
    // reader has copied them out. Equality counts as full: an empty ring of 1188 bytes takes at
    // most 1144 data bytes plus the 43-byte header.
    if (freeSpace(read_.load(std::memory_order_acquire)) <= n + RecordHeader::kSize)
        return false;
    uint8_t head[RecordHeader::kSize];
    header.encode(head);
    const uint64_t pos = write_.load(std::memory_order_relaxed);
    copyIn(pos, head, RecordHeader::kSize);
    if (n > 0)
        copyIn(pos + RecordHeader::kSize, data, n);
    // Published only after header and data are both in place, so the reader cannot see half a
    // record. Plain load and store suffice for both counters because there is a single writer.
    write_.store(pos + RecordHeader::kSize + n, std::memory_order_release);
    written_.store(written_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    announce(pos + RecordHeader::kSize + n);
    return true;
}

// Never waits, and a refused record is not added to the dropped count.
int RecordRing::writeRecord(const uint8_t* data, uint32_t n, uint16_t pid)
{
    RecordHeader h;
    h.length = n;
    h.pid = pid;
    return tryWrite(h, data) ? 0 : -1;
}

int RecordRing::writeRecordWithPcr(const uint8_t* data, uint32_t n, uint16_t pid, uint32_t pcrBaseHigh,
                                   uint8_t pcrBaseLowBit, uint16_t pcrExtension, uint16_t delayMs)
{
    RecordHeader h;
    h.length = n;
    h.pid = pid;
    h.pcrBaseHigh = pcrBaseHigh;
    h.pcrBaseLowBit = pcrBaseLowBit;
    h.pcrExtension = pcrExtension;
    h.delayMs = delayMs;
    return tryWrite(h, data) ? 0 : -1;
}

RecordRing::WaitResult RecordRing::writeWaiting(const RecordHeader& header, const uint8_t* data,
                                                const std::atomic<bool>* stop)
{
    // Checked before the loop, since no amount of reading would make room for such a record.
    if (!canHold(header.length)) {
        countDropped();
        return WaitResult::TooLarge;
    }
    for (;;) {
        if (closed_.load(std::memory_order_acquire)) {
            countDropped();
            return WaitResult::Closed;
        }
        if (tryWrite(header, data))
            return WaitResult::Written;
        // Looked at only after a failed write, so a record that fits is still written while
        // stopping.
        if (stop && stop->load(std::memory_order_acquire)) {
            countDropped();
            return WaitResult::Stopped;
        }
        std::unique_lock lock(waitMutex_);
        // Stored before the waiting flag, so a reader that sees the flag also sees how much room
        // is needed.
        writerNeeds_.store(header.length + RecordHeader::kSize, std::memory_order_relaxed);
        writerWaiting_.store(true, std::memory_order_seq_cst);
        // Re-check after announcing the wait: a reader that moved before it saw no waiter.
        const uint64_t seen = read_.load(std::memory_order_seq_cst);
        // The reader stores its position and then loads the waiting flag; the writer does the
        // reverse. With sequentially consistent order at least one sees the other. The mutex is
        // held from here into the wait, so a notification cannot slip in between.
        if (freeSpace(seen) <= header.length + RecordHeader::kSize && !closed_.load(std::memory_order_acquire) &&
            !(stop && stop->load(std::memory_order_acquire)))
            roomMade_.wait_for(lock, timing::recordRingRetry.duration());
        writerWaiting_.store(false, std::memory_order_relaxed);
    }
}

int RecordRing::read(RecordHeader& header, uint8_t* buffer, size_t capacity, uint32_t& length)
{
    length = 0;
    const uint64_t pos = read_.load(std::memory_order_relaxed);
    const uint64_t end = write_.load(std::memory_order_acquire);
    if (pos == end)
        return -1;
    uint8_t head[RecordHeader::kSize];
    copyOut(pos, head, RecordHeader::kSize);
    header = RecordHeader::decode(head);
    const uint64_t next = pos + RecordHeader::kSize + header.length;
    int result = -1;
    // A record that does not fit is still consumed and its header filled in, so -1 does not by
    // itself mean the ring is empty.
    if (header.length <= capacity && buffer != nullptr) {
        copyOut(pos + RecordHeader::kSize, buffer, header.length);
        length = header.length;
        result = 0;
    }
    // Moved only after the copy, because from here on the writer may reuse these bytes.
    read_.store(next, std::memory_order_seq_cst);
    if (writerWaiting_.load(std::memory_order_seq_cst) &&
        freeSpace(next) > writerNeeds_.load(std::memory_order_relaxed)) {
        std::lock_guard lock(waitMutex_);
        roomMade_.notify_all();
    }
    return result;
}

bool RecordRing::empty() const
{
    return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
}

void RecordRing::reset()
{
    read_.store(write_.load(std::memory_order_acquire), std::memory_order_seq_cst);
    if (writerWaiting_.load(std::memory_order_seq_cst)) {
        std::lock_guard lock(waitMutex_);
        roomMade_.notify_all();
    }
}

void RecordRing::wakeWriter()
{
    std::lock_guard lock(waitMutex_);
    roomMade_.notify_all();
}

void RecordRing::close()
{
    // Set before the mutex is taken: a writer either sees it in its re-check or is already waiting
    // and gets the notification.
    closed_.store(true, std::memory_order_release);
    std::lock_guard lock(waitMutex_);
    roomMade_.notify_all();
}

void PendingRecords::add(const std::shared_ptr<RecordRing>& ring, const RecordHeader& header, const uint8_t* data)
{
    // Kept as an offset because bytes_ may move when it grows. Records of 100 and 50 bytes get
    // offsets 0 and 100.
    const size_t offset = bytes_.size();
    bytes_.insert(bytes_.end(), data, data + header.length);
    entries_.push_back(Entry{ring, header, offset});
    ++deferred_;
}

void PendingRecords::flush(const std::atomic<bool>* stop)
{
    for (const Entry& e : entries_) {
        {
            // Held only to set the pointer, not during the write, so that wakeFlush() can get in
            // while the write waits.
            std::lock_guard lock(waitingMutex_);
            waitingOn_ = e.ring.get();
        }
        if (e.ring->writeWaiting(e.header, bytes_.data() + e.offset, stop) != RecordRing::WaitResult::Written)
            countDropped();
    }
    {
        // Cleared before the entries go, since they may hold the last reference to the ring.
        std::lock_guard lock(waitingMutex_);
        waitingOn_ = nullptr;
    }
    entries_.clear();
    bytes_.clear();
}

void PendingRecords::wakeFlush()
{
    // Holding the mutex across the wake keeps the ring alive, as flush() cannot release its
    // entries until it has cleared the pointer.
    std::lock_guard lock(waitingMutex_);
    if (waitingOn_ != nullptr)
        waitingOn_->wakeWriter();
}

void deliverRecord(const std::shared_ptr<RecordRing>& ring, PendingRecords* pending, const RecordHeader& header,
                   const uint8_t* data)
{
    if (!ring)
        return;
    // Anything pending, even for another ring, rules out a direct write, which could overtake an
    // earlier record.
    if ((pending == nullptr || pending->empty()) && ring->tryWrite(header, data))
        return;
    // A record too large for its ring is deferred too, and flush() then counts it as dropped.
    if (pending != nullptr && !ring->closed()) {
        pending->add(ring, header, data);
        return;
    }
    ring->countDropped();
    if (pending != nullptr)
        pending->countDropped();
}

} // namespace orv
