#include "engine/core/filters/FilterRing.h"

#include "engine/core/filters/FilterTiming.h"
#include "engine/core/runtime/WakeBatching.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace orv {

namespace {

// Rings from this size on are reserved from the system rather than taken from the heap, so that
// their untouched pages are never resident and their pages go back when the ring goes.
constexpr size_t kReservedFrom = size_t{256} << 10;

}  // namespace

FilterRing::Storage::Storage(size_t size) : size_(size > 0 ? size : 1)
{
#if defined(__linux__)
    if (size_ >= kReservedFrom) {
        void* bytes = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (bytes != MAP_FAILED) {
            bytes_ = static_cast<uint8_t*>(bytes);
            mapped_ = true;
            return;
        }
    }
#endif
    bytes_ = static_cast<uint8_t*>(std::malloc(size_));
}

FilterRing::Storage::~Storage()
{
#if defined(__linux__)
    if (mapped_) {
        ::munmap(bytes_, size_);
        return;
    }
#endif
    std::free(bytes_);
}

FilterRing::FilterRing(size_t capacity, size_t headerSize, size_t lengthBytes, size_t linearCopyLimit)
    : capacity_(capacity),
      batchBytes_(std::min(capacity / 2, std::clamp(capacity / 4, kBatchBytes, kLargeBatchBytes))),
      headerSize_(std::clamp<size_t>(headerSize, 8, kMaxHeader)),
      lengthBytes_(lengthBytes == 2 ? 2 : 4),
      linearCopyLimit_(linearCopyLimit),
      data_(capacity),
      restartAt_(std::min(kFirstRestart, capacity))
{
}

uint64_t FilterRing::givenBack() const
{
    const uint64_t given = recordStart_.load(std::memory_order_acquire);
    return given == writerSkipFrom_ ? writerSkipTo_ : given;
}

size_t FilterRing::freeSpace() const
{
    const uint64_t used = write_.load(std::memory_order_relaxed) - givenBack();
    return capacity_ - size_t(used);
}

bool FilterRing::hasRoomFor(size_t n)
{
    if (freeSpace() > n + headerSize_)
        return true;
    // No room only because the reader has not passed the last skip yet (it stalled on the record
    // before it): from now on the writer starts again further in, where the reader falls behind
    // with more room.
    if (givenBack() < writerSkipFrom_ && capacity_ - usedBytes() > n + headerSize_ &&
        widenedAtSkip_ != writerSkipFrom_) {
        widenedAtSkip_ = writerSkipFrom_;
        restartAt_ = std::min(capacity_, restartAt_ * 2);
    }
    return false;
}

size_t FilterRing::usedBytes() const
{
    const uint64_t given = givenBack();
    uint64_t used = write_.load(std::memory_order_relaxed) - given;
    if (given < writerSkipFrom_)
        used -= writerSkipTo_ - writerSkipFrom_;  // the stretch skipped holds nothing
    return size_t(used);
}

uint64_t FilterRing::writePosition(size_t n)
{
    const uint64_t pos = write_.load(std::memory_order_relaxed);
    const size_t at = size_t(pos % capacity_);
    if (at < restartAt_)
        return pos;
    // What the reader holds lies in this lap, after the bytes the record needs at the beginning.
    const uint64_t held = pos - givenBack();
    if (held > restartAt_ / 2 || at - held <= headerSize_ + n)
        return pos;
    // The reader learns of the skip before it can see the record.
    writerSkipFrom_ = pos;
    writerSkipTo_ = pos - at + capacity_;
    skipTo_.store(writerSkipTo_, std::memory_order_relaxed);
    skipFrom_.store(writerSkipFrom_, std::memory_order_release);
    return writerSkipTo_;
}

void FilterRing::copyIn(uint64_t pos, const uint8_t* src, size_t n)
{
    const size_t at = size_t(pos % capacity_);
    const size_t first = std::min(n, capacity_ - at);
    std::memcpy(data_.get() + at, src, first);
    if (n > first)
        std::memcpy(data_.get(), src + first, n - first);
}

void FilterRing::copyOut(uint64_t pos, uint8_t* dst, size_t n) const
{
    const size_t at = size_t(pos % capacity_);
    const size_t first = std::min(n, capacity_ - at);
    std::memcpy(dst, data_.get() + at, first);
    if (n > first)
        std::memcpy(dst + first, data_.get(), n - first);
}

size_t FilterRing::decodeLength(const uint8_t* header) const
{
    size_t n = size_t(header[4]) | (size_t(header[5]) << 8);
    if (lengthBytes_ == 4)
        n |= (size_t(header[6]) << 16) | (size_t(header[7]) << 24);
    return n;
}

void FilterRing::write(uint8_t* header, const uint8_t* data, size_t n)
{
    header[0] = 'm';
    header[1] = 'e';
    header[2] = 't';
    header[3] = 'a';
    header[4] = uint8_t(n);
    header[5] = uint8_t(n >> 8);
    if (lengthBytes_ == 4) {
        header[6] = uint8_t(n >> 16);
        header[7] = uint8_t(n >> 24);
    }
    const uint64_t pos = writePosition(n);
    copyIn(pos, header, headerSize_);
    if (n > 0)
        copyIn(pos + headerSize_, data, n);
    const size_t end = std::min(capacity_, size_t(pos % capacity_) + headerSize_ + n);
    if (end > reach_.load(std::memory_order_relaxed))
        reach_.store(end, std::memory_order_relaxed);
    write_.store(pos + headerSize_ + n, std::memory_order_release);
}

FilterRing::WaitResult FilterRing::waitForRoom(size_t n)
{
    if (hasRoomFor(n))
        return WaitResult::Room;
    if (stalled())
        return WaitResult::Stalled;
    std::unique_lock lock(waitMutex_);
    for (;;) {
        if (cancelled_.load(std::memory_order_acquire))
            return WaitResult::Cancelled;
        const uint64_t seen = recordStart_.load(std::memory_order_seq_cst);
        writerWaiting_.store(true, std::memory_order_seq_cst);
        // The predicate reads the reader's position after the waiting flag is up: a reader that
        // moved before saw no waiter, and this check sees its move. Other consumers this thread
        // owes a wake-up get it when it falls due.
        const bool woken = wakes::waitPayingDue(timing::filterStallLimit.duration(), [&](std::chrono::milliseconds slice) {
            return readerMoved_.wait_for(lock, slice, [&] {
                return cancelled_.load(std::memory_order_acquire) || hasRoomFor(n) ||
                       recordStart_.load(std::memory_order_seq_cst) != seen;
            });
        });
        writerWaiting_.store(false, std::memory_order_relaxed);
        if (!woken) {
            markStalled();
            return WaitResult::Stalled;
        }
        if (hasRoomFor(n))
            return WaitResult::Room;
    }
}

bool FilterRing::waitForReader(std::chrono::microseconds timeout)
{
    std::unique_lock lock(waitMutex_);
    const uint64_t seen = recordStart_.load(std::memory_order_seq_cst);
    writerWaiting_.store(true, std::memory_order_seq_cst);
    readerMoved_.wait_for(lock, timeout, [&] {
        return cancelled_.load(std::memory_order_acquire) || recordStart_.load(std::memory_order_seq_cst) != seen;
    });
    writerWaiting_.store(false, std::memory_order_relaxed);
    return !cancelled_.load(std::memory_order_acquire);
}

void FilterRing::cancelWriter()
{
    cancelled_.store(true, std::memory_order_release);
    std::lock_guard lock(waitMutex_);
    readerMoved_.notify_all();
}

void FilterRing::allowWriter()
{
    cancelled_.store(false, std::memory_order_release);
    stalled_.store(false, std::memory_order_release);
}

void FilterRing::giveBack(uint64_t position)
{
    if (recordStart_.load(std::memory_order_relaxed) != position) {
        recordStart_.store(position, std::memory_order_seq_cst);
        if (writerWaiting_.load(std::memory_order_seq_cst)) {
            std::lock_guard lock(waitMutex_);
            readerMoved_.notify_all();
        }
    }
}

bool FilterRing::next(Record& record)
{
    giveBack(nextRead_);
    const uint64_t end = write_.load(std::memory_order_acquire);
    while (nextRead_ != end) {
        if (nextRead_ == skipFrom_.load(std::memory_order_acquire)) {
            // The writer started again at the beginning; what it skipped was never written.
            nextRead_ = skipTo_.load(std::memory_order_relaxed);
            continue;
        }
        copyOut(nextRead_, headerCopy_, headerSize_);
        const size_t n = decodeLength(headerCopy_);
        const uint64_t dataPos = nextRead_ + headerSize_;
        if (n > end - std::min(end, dataPos)) {
            // Cannot happen with one writer; never read past what was written.
            nextRead_ = end;
            break;
        }
        nextRead_ = dataPos + n;
        const size_t at = size_t(dataPos % capacity_);
        if (at + n <= capacity_) {
            record.data = data_.get() + at;
        } else if (n <= linearCopyLimit_) {
            if (linearCopy_.size() < n)
                linearCopy_.resize(linearCopyLimit_);
            copyOut(dataPos, linearCopy_.data(), n);
            record.data = linearCopy_.data();
        } else {
            skipped_.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        record.header = headerCopy_;
        record.length = n;
        recordsRead_.fetch_add(1, std::memory_order_release);
        if (stalled_.load(std::memory_order_relaxed))
            stalled_.store(false, std::memory_order_release);
        return true;
    }
    record = Record{};
    return false;
}

void FilterRing::flush()
{
    nextRead_ = write_.load(std::memory_order_acquire);
    giveBack(nextRead_);
}

bool FilterRing::empty() const
{
    return nextRead_ == write_.load(std::memory_order_acquire);
}

} // namespace orv
