#include "engine/core/scan/PacketRingBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/runtime/Timing.h"

namespace orv {

namespace {

constexpr uint8_t kSync = 0x47;
constexpr int kTsPacket = 188;
// The longest stride: with fewer bytes than this known, the reader loads the write total again.
constexpr uint64_t kLongestStride = 204;
// Strides tried, in order, when the present one does not fit after a lost sync.
constexpr int kStrides[] = {188, 204, 192};
// The header before the sync byte of each packet of a 192-byte stream.
constexpr uint64_t kHeaderBytes192 = 4;
// Upper bound of one blocking wait: the waits end on their events; this only guards against a
// wake-up that never comes.
constexpr auto kSafetyWait = std::chrono::milliseconds(100);

}  // namespace

PacketRingBuffer::PacketRingBuffer(TableRepetitionMonitorPort* monitor)
    : monitor_(monitor), buffer_(new uint8_t[kCapacity]())
{
    if (monitor_ != nullptr)
        monitor_->setPacketSize(kTsPacket);
}

PacketRingBuffer::~PacketRingBuffer() = default;

// --- Writer side ---

void PacketRingBuffer::reset()
{
    const uint64_t target = write_.load(std::memory_order_acquire);
    resetTarget_.store(target, std::memory_order_release);
    resetSeq_.fetch_add(1, std::memory_order_acq_rel);
    bytesWritten_.store(0, std::memory_order_relaxed);
    inputEnded_.store(false, std::memory_order_release);
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

int PacketRingBuffer::write(const uint8_t* data, int32_t n)
{
    if (n < 0 || (n > 0 && data == nullptr))
        return -1;
    if (free() <= n)
        return -1;
    const uint64_t w = write_.load(std::memory_order_relaxed);
    const size_t index = static_cast<size_t>(w % kCapacity);
    const size_t first = std::min<size_t>(static_cast<size_t>(n), kCapacity - index);
    std::memcpy(buffer_.get() + index, data, first);
    std::memcpy(buffer_.get(), data + first, static_cast<size_t>(n) - first);
    publishWrite(w + static_cast<uint64_t>(n), n);
    return 0;
}

void PacketRingBuffer::publishWrite(uint64_t total, int32_t n)
{
    write_.store(total, std::memory_order_seq_cst);
    bytesWritten_.fetch_add(n, std::memory_order_relaxed);
    if (readerWaiting_.load(std::memory_order_seq_cst) && readerWakeDue(total)) {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
}

bool PacketRingBuffer::waitForRoom(int32_t n, const std::atomic<bool>& stop)
{
    // Woken only once half the ring is free (or n fits, when larger): the writer then writes
    // several blocks in a row instead of one per wake-up.
    const int32_t wakeAt = std::max(n, kCapacity / 2);
    while (free() <= n) {
        std::unique_lock lock(mutex_);
        writerWakeAt_.store(wakeAt, std::memory_order_relaxed);
        writerWaiting_.store(true, std::memory_order_seq_cst);
        // Looked at again under the lock: a reader that moved on after the last look either sees
        // writerWaiting_ and notifies under this mutex once the mark is passed, or moved before
        // and free() shows it.
        if (free() <= n) {
            changed_.wait_for(lock, kSafetyWait,
                              [&] { return stop.load(std::memory_order_acquire) || free() > wakeAt; });
        }
        writerWaiting_.store(false, std::memory_order_relaxed);
        if (stop.load(std::memory_order_acquire))
            return false;
    }
    return !stop.load(std::memory_order_acquire);
}

int PacketRingBuffer::writeWaiting(const uint8_t* data, int32_t n, const std::atomic<bool>& stop)
{
    if (n > kMaxWaitingWrite)
        return -1;
    while (write(data, n) != 0) {
        if (!waitForRoom(n, stop))
            return -1;
    }
    return 0;
}

int32_t PacketRingBuffer::beginWrite(uint8_t** at, int32_t want, const std::atomic<bool>& stop)
{
    if (at == nullptr || want <= 0 || want > kMaxWaitingWrite)
        return -1;
    if (!waitForRoom(want, stop))
        return -1;
    // More than want bytes are free: the room runs from the write position to want bytes on, or
    // to the end of the ring memory.
    const uint64_t w = write_.load(std::memory_order_relaxed);
    const size_t index = static_cast<size_t>(w % kCapacity);
    *at = buffer_.get() + index;
    return static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(want), kCapacity - index));
}

void PacketRingBuffer::commitWrite(int32_t n)
{
    if (n <= 0)
        return;
    publishWrite(write_.load(std::memory_order_relaxed) + static_cast<uint64_t>(n), n);
}

bool PacketRingBuffer::waitDrained(const std::atomic<bool>& stop)
{
    const uint64_t target = write_.load(std::memory_order_acquire);
    const bool ended = inputEnded_.load(std::memory_order_acquire);
    auto isDrained = [&] {
        return drainedAt_.load(std::memory_order_acquire) >= target &&
               (!ended || drainedAfterEnd_.load(std::memory_order_acquire));
    };
    auto drained = [&] {
        return isDrained() || stop.load(std::memory_order_acquire);
    };
    // The safety net: the first wait, then up to kReaderDrainSteps steps in which the reader made
    // no progress at all and was not held by its consumers. A reader that keeps consuming, or
    // waits for a slow consumer, is waited for as long as it takes, so a slow consumer never loses
    // the end of the input.
    int idleSteps = 0;
    const TimingSetting* step = &timing::readerDrainFirst;
    // Progress is counted in packets: the read total moves only in steps.
    int64_t lastRead = packetsDelivered_.load(std::memory_order_relaxed);
    std::unique_lock lock(mutex_);
    drainWaiting_.store(true, std::memory_order_seq_cst);
    // A reader waiting for its wake mark takes the last bytes now.
    changed_.notify_all();
    while (!drained()) {
        changed_.wait_for(lock, step->duration(), drained);
        if (drained())
            break;
        const int64_t nowRead = packetsDelivered_.load(std::memory_order_relaxed);
        const bool busy = nowRead != lastRead || consumerHeld_.load(std::memory_order_acquire);
        if (!busy && ++idleSteps > timing::kReaderDrainSteps)
            break;
        if (busy)
            idleSteps = 0;
        lastRead = nowRead;
        step = &timing::readerDrainStep;
    }
    drainWaiting_.store(false, std::memory_order_relaxed);
    return isDrained() && !stop.load(std::memory_order_acquire);
}

bool PacketRingBuffer::waitResetTaken(std::chrono::milliseconds limit)
{
    const uint32_t seq = resetSeq_.load(std::memory_order_seq_cst);
    resetWaiting_.store(true, std::memory_order_seq_cst);
    std::unique_lock lock(mutex_);
    // A reader waiting for bytes looks at the reset at once.
    changed_.notify_all();
    const bool taken = changed_.wait_for(lock, limit, [&] {
        return !readerBusy_.load(std::memory_order_seq_cst) ||
               appliedResetSeq_.load(std::memory_order_acquire) - seq < (1u << 31);
    });
    resetWaiting_.store(false, std::memory_order_relaxed);
    return taken;
}

void PacketRingBuffer::wakeWriter()
{
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

void PacketRingBuffer::markInputEnded()
{
    inputEnded_.store(true, std::memory_order_release);
    if (readerWaiting_.load(std::memory_order_seq_cst)) {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
}

int32_t PacketRingBuffer::pending() const
{
    const uint64_t w = write_.load(std::memory_order_acquire);
    const bool resetPending =
        resetSeq_.load(std::memory_order_acquire) != appliedResetSeq_.load(std::memory_order_acquire);
    const uint64_t r = resetPending ? resetTarget_.load(std::memory_order_acquire)
                                    : read_.load(std::memory_order_acquire);
    return w > r ? static_cast<int32_t>(w - r) : 0;
}

int32_t PacketRingBuffer::free() const
{
    const uint64_t w = write_.load(std::memory_order_acquire);
    const uint64_t r = read_.load(std::memory_order_acquire);
    return kCapacity - static_cast<int32_t>(w - r);
}

// --- Reader side ---

bool PacketRingBuffer::readerWakeDue(uint64_t writeTotal) const
{
    return writeTotal - read_.load(std::memory_order_seq_cst) >= static_cast<uint64_t>(kReaderWakeMark);
}

void PacketRingBuffer::publishRead(uint64_t total)
{
    if (keeper_ != nullptr && total != published_)
        keeper_->releasePackets();
    published_ = total;
    read_.store(total, std::memory_order_seq_cst);
    if (!writerWaiting_.load(std::memory_order_seq_cst))
        return;
    // The writer is not writing while it waits, so the write total is exact here.
    const uint64_t used = write_.load(std::memory_order_acquire) - total;
    if (static_cast<int64_t>(kCapacity) - static_cast<int64_t>(used) > writerWakeAt_.load(std::memory_order_relaxed)) {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
}

void PacketRingBuffer::applyPendingReset()
{
    const uint32_t seq = resetSeq_.load(std::memory_order_acquire);
    if (seq == seenResetSeq_)
        return;
    seenResetSeq_ = seq;
    // What the writer wrote and this thread did not hand out is dropped: a stopped input ends at
    // the last packet routed, and nothing read ahead of it counts (see StopCut).
    current_ = resetTarget_.load(std::memory_order_acquire);
    seenWrite_ = current_;
    seenEnded_ = false;
    publishRead(current_);
    bytesDelivered_ = 0;
    emptyAt_ = current_;
    emptyAfterEnd_ = false;
    // The next input finds its own stride; until then nothing of this one's is assumed.
    firstPacket_ = true;
    searching_ = false;
    searchSkipped_ = 0;
    packetsInRow_ = 0;
    inputPackets_ = 0;
    inputBytesWithoutSync_ = 0;
    streamFound_ = false;
    stride_.store(kTsPacket, std::memory_order_relaxed);
    drainedAfterEnd_.store(false, std::memory_order_release);
    drainedAt_.store(current_, std::memory_order_release);
    appliedResetSeq_.store(seq, std::memory_order_release);
    if (resetWaiting_.load(std::memory_order_seq_cst)) {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
}

uint64_t PacketRingBuffer::distanceToSync(uint64_t position, uint64_t count) const
{
    // A wide scan (memchr) over the one or two stretches of ring memory, not a byte-by-byte loop:
    // data that is no transport stream (gigabytes of zeros) is crossed at memory speed.
    uint64_t done = 0;
    while (done < count) {
        const size_t index = static_cast<size_t>((position + done) % kCapacity);
        const size_t stretch = static_cast<size_t>(std::min<uint64_t>(count - done, kCapacity - index));
        const void* found = std::memchr(buffer_.get() + index, kSync, stretch);
        if (found != nullptr)
            return done + static_cast<uint64_t>(static_cast<const uint8_t*>(found) - (buffer_.get() + index));
        done += stretch;
    }
    return count;
}

bool PacketRingBuffer::strideFits(uint64_t position, uint64_t left, int stride, int unverifiedAtEnd) const
{
    int verified = 0;
    for (int k = 1; k <= 3; ++k) {
        const uint64_t offset = static_cast<uint64_t>(stride) * static_cast<uint64_t>(k);
        if (offset >= left)
            break;
        if (at(position + offset) != kSync)
            return false;
        ++verified;
    }
    return verified == 3 || (left >= static_cast<uint64_t>(kTsPacket) && verified >= 3 - unverifiedAtEnd);
}

int PacketRingBuffer::strideAt(uint64_t position, uint64_t left, int unverifiedAtEnd, int first) const
{
    if (strideFits(position, left, first, unverifiedAtEnd))
        return first;
    for (int candidate : kStrides)
        if (candidate != first && strideFits(position, left, candidate, unverifiedAtEnd))
            return candidate;
    return 0;
}

void PacketRingBuffer::setStride(int found)
{
    if (found == stride_.load(std::memory_order_relaxed))
        return;
    stride_.store(static_cast<uint8_t>(found), std::memory_order_relaxed);
    if (monitor_ != nullptr)
        monitor_->setPacketSize(static_cast<uint8_t>(found));
}

void PacketRingBuffer::loadWriteTotal()
{
    // The end first: the writer marks it after its last write.
    seenEnded_ = inputEnded_.load(std::memory_order_acquire);
    seenWrite_ = write_.load(std::memory_order_acquire);
}

void PacketRingBuffer::countWithoutSync(uint64_t bytes)
{
    if (bytes == 0)
        return;
    bytesWithoutSync_.store(bytesWithoutSync_.load(std::memory_order_relaxed) + static_cast<int64_t>(bytes),
                            std::memory_order_relaxed);
    inputBytesWithoutSync_ += bytes;
    if (monitor_ != nullptr)
        monitor_->countBytesWithoutSync(bytes);
}

uint64_t PacketRingBuffer::findPacketStart()
{
    loadWriteTotal();
    const bool ended = seenEnded_;
    uint64_t position = current_;
    uint64_t left = seenWrite_ - current_;
    int found = 0;
    while (left > 0) {
        const uint64_t skip = distanceToSync(position, left);
        position += skip;
        left -= skip;
        if (left == 0)
            break;
        // Three packets of the longest stride decide; fewer bytes decide only once the input has
        // ended (then the packets it still has must fit). Until then the reader waits here.
        if (left < static_cast<uint64_t>(kVerifyBytes) && !ended)
            break;
        // At the end of the input the packets it still has must fit; the first packet of an input
        // that starts with it needs none after it (an input of one packet), any other at least one,
        // so that a lone 0x47 among the last bytes of damaged data is no packet.
        const uint64_t before = searchSkipped_ + (position - current_);
        const bool atStart = firstPacket_ && before <= kHeaderBytes192;
        // An input whose first sync byte follows a 192-byte stream's header is tried as one first:
        // an input of one packet has nothing else to tell its stride by.
        const int first = firstPacket_ && before == kHeaderBytes192 ? 192 : stride_.load(std::memory_order_relaxed);
        found = strideAt(position, left, !ended ? 0 : atStart ? 3 : 2, first);
        if (found != 0)
            break;
        ++position;
        --left;
    }
    searchSkipped_ += position - current_;
    current_ = position;
    publishRead(current_);
    if (found == 0) {
        // Bytes that never led to a packet start: counted once nothing can follow them.
        if (ended && left == 0) {
            countWithoutSync(searchSkipped_);
            searchSkipped_ = 0;
        }
        return 0;
    }

    uint64_t skipped = searchSkipped_;
    searchSkipped_ = 0;
    if (firstPacket_) {
        // The 4-byte header that starts every packet of a 192-byte stream is no lost sync.
        if (found == 192)
            skipped -= std::min<uint64_t>(skipped, kHeaderBytes192);
        if (skipped > 0) {
            syncLosses_.fetch_add(1, std::memory_order_relaxed);
            if (monitor_ != nullptr)
                monitor_->countSyncLoss();
        }
        // Every input tells the monitor its stride, also when it is the one before.
        stride_.store(static_cast<uint8_t>(found), std::memory_order_relaxed);
        if (monitor_ != nullptr)
            monitor_->setPacketSize(static_cast<uint8_t>(found));
        firstPacket_ = false;
    } else {
        setStride(found);
        // The sync is back, verified.
        if (monitor_ != nullptr)
            monitor_->countSyncLoss();
    }
    countWithoutSync(skipped);
    searching_ = false;
    packetsInRow_ = 0;
    // A start the three packets after it confirm is three packets in a row, all of them in the
    // ring: the input holds a transport stream from its first packet on, so that a Stop after the
    // first packets routed never finds it undecided (a start taken on fewer at the end of the input
    // waits for the packets themselves).
    if (!streamFound_ && strideFits(position, left, found))
        markStreamFound();
    return left;
}

void PacketRingBuffer::noPacket(uint64_t writeTotal)
{
    emptyAt_ = writeTotal;
    emptyAfterEnd_ = seenEnded_;
    // An input shorter than three packets is a transport stream when every byte of it came out in
    // packets.
    if (emptyAfterEnd_ && !streamFound_ && inputPackets_ > 0 && inputBytesWithoutSync_ == 0 && !searching_ &&
        !firstPacket_)
        markStreamFound();
    // Every packet handed out before has been routed.
    busy_ = false;
    readerBusy_.store(false, std::memory_order_seq_cst);
    if (resetWaiting_.load(std::memory_order_seq_cst)) {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
}

void PacketRingBuffer::markStreamFound()
{
    streamFound_ = true;
    if (monitor_ != nullptr)
        monitor_->markTransportStreamFound();
}

void PacketRingBuffer::markReaderBusy()
{
    busy_ = true;
    // Before the reset is looked at: a reset made after this waits for the packet about to be
    // handed out; one made before is applied first.
    readerBusy_.store(true, std::memory_order_seq_cst);
}

int PacketRingBuffer::getNextPacket(const uint8_t** packet, uint8_t* length)
{
    if (!busy_)
        markReaderBusy();
    if (resetSeq_.load(std::memory_order_seq_cst) != seenResetSeq_)
        applyPendingReset();
    // The packet handed out by the previous call may be overwritten from now on; the bytes are
    // given back to the writer in steps.
    if (current_ - published_ >= static_cast<uint64_t>(kPublishStep))
        publishRead(current_);

    uint64_t available = seenWrite_ - current_;
    if (available < kLongestStride) {
        loadWriteTotal();
        available = seenWrite_ - current_;
    }
    if (available == 0) {
        publishRead(current_);
        noPacket(seenWrite_);
        return 0;
    }
    if (!firstPacket_ && !searching_ && at(current_) != kSync) {
        // Sync lost where a packet should start: one loss, however long the search takes.
        syncLosses_.fetch_add(1, std::memory_order_relaxed);
        searching_ = true;
    }
    if (firstPacket_ || searching_) {
        available = findPacketStart();
        if (available == 0) {
            noPacket(seenWrite_);
            return 0;
        }
    }
    const int stride = stride_.load(std::memory_order_relaxed);
    uint64_t advance = static_cast<uint64_t>(stride);
    if (available < advance) {
        // The last packet of an input may lack the tail of its stride.
        if (!seenEnded_ || available < static_cast<uint64_t>(kTsPacket)) {
            publishRead(current_);
            noPacket(seenWrite_);
            return 0;
        }
        advance = available;
    }

    const size_t index = static_cast<size_t>(current_ % kCapacity);
    __builtin_prefetch(buffer_.get() + (index + 8 * 188) % kCapacity);
    if (index + kTsPacket > static_cast<size_t>(kCapacity)) {
        const size_t first = kCapacity - index;
        if (keeper_ != nullptr)
            keeper_->releasePackets();
        std::memcpy(scratch_, buffer_.get() + index, first);
        std::memcpy(scratch_ + first, buffer_.get(), kTsPacket - first);
        *packet = scratch_;
    } else {
        *packet = buffer_.get() + index;
    }
    *length = kTsPacket;
    bytesDelivered_ += static_cast<int64_t>(advance);
    // One writer: a plain increment, no locked instruction per packet.
    packetsDelivered_.store(packetsDelivered_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    ++inputPackets_;
    if (packetsInRow_ < kPacketsInRowFound && ++packetsInRow_ == kPacketsInRowFound && !streamFound_)
        markStreamFound();
    current_ += advance;
    return stride;
}

void PacketRingBuffer::waitForPacket(uint32_t timeoutMs)
{
    // Every packet handed out before this call has been routed: the reader is drained up to the
    // write total it last looked at completely.
    drainedAfterEnd_.store(emptyAfterEnd_, std::memory_order_release);
    drainedAt_.store(emptyAt_, std::memory_order_release);
    std::unique_lock lock(mutex_);
    if (drainWaiting_.load(std::memory_order_seq_cst))
        changed_.notify_all();
    readerWaiting_.store(true, std::memory_order_seq_cst);
    auto ready = [&] {
        const uint64_t w = write_.load(std::memory_order_acquire);
        return woken_ || (w != emptyAt_ && (readerWakeDue(w) || drainWaiting_.load(std::memory_order_seq_cst))) ||
               resetSeq_.load(std::memory_order_acquire) != appliedResetSeq_.load(std::memory_order_relaxed) ||
               (inputEnded_.load(std::memory_order_acquire) && !emptyAfterEnd_);
    };
    const auto limit = std::max(std::chrono::milliseconds(timeoutMs), kSafetyWait);
    changed_.wait_for(lock, limit, ready);
    readerWaiting_.store(false, std::memory_order_relaxed);
    woken_ = false;
}

void PacketRingBuffer::wake()
{
    std::lock_guard lock(mutex_);
    woken_ = true;
    changed_.notify_all();
}

int64_t PacketRingBuffer::getBytesDelivered()
{
    applyPendingReset();
    return bytesDelivered_;
}

}  // namespace orv
