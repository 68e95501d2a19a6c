/*
 * Serves packets from a growing byte vector, with one condition variable signalling appended
 * bytes, a wake-up and a drained source. The reader alternates getNextPacket and waitForPacket. A
 * read that finds less than a stride left sets drained_, which releases waitUntilConsumed.
 */
#include "MemoryPacketSource.h"

#include <chrono>

namespace orv::test {

MemoryPacketSource::MemoryPacketSource(std::vector<uint8_t> bytes, size_t stride)
    : bytes_(std::move(bytes)), stride_(stride), current_(188)
{
}

void MemoryPacketSource::append(const std::vector<uint8_t>& bytes)
{
    {
        std::lock_guard lock(mutex_);
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        // Makes a later waitUntilConsumed wait for the reader to get past the new bytes.
        drained_ = false;
    }
    changed_.notify_all();
}

int MemoryPacketSource::getNextPacket(const uint8_t** packet, uint8_t* length)
{
    std::unique_lock lock(mutex_);
    // A partial stride stays until an append completes it: at stride 204, 400 bytes give one
    // packet and leave 196.
    if (offset_ + stride_ > bytes_.size()) {
        if (!drained_) {
            drained_ = true;
            lock.unlock();
            changed_.notify_all();
        }
        return 0;
    }
    // Stride 192 puts 4 bytes before the packet; 204 has its 16 extra bytes after it.
    const size_t sync = stride_ == 192 ? 4 : 0;
    // A copy, so a later append that moves the vector cannot pull the packet from under the reader.
    std::copy(bytes_.begin() + long(offset_ + sync), bytes_.begin() + long(offset_ + sync + 188), current_.begin());
    offset_ += stride_;
    ++handedOut_;
    *packet = current_.data();
    *length = 188;
    return int(stride_);
}

void MemoryPacketSource::waitForPacket(uint32_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [this] { return woken_ || offset_ + stride_ <= bytes_.size(); });
    // Cleared only here, so a wake() that precedes the wait still ends it at once.
    woken_ = false;
}

void MemoryPacketSource::wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

bool MemoryPacketSource::waitUntilConsumed(uint32_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return drained_; });
}

size_t MemoryPacketSource::packetsHandedOut() const
{
    std::lock_guard lock(mutex_);
    return handedOut_;
}

} // namespace orv::test
