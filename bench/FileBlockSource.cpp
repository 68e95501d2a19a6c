/*
 * Hands a file's packets to a consumer thread from a ring of blocks that a reader thread fills.
 * Block contents are accessed without the lock: filled_, changed under the mutex, decides which
 * side may touch a block. One condition variable signals free blocks, filled blocks, wake-ups and
 * the drained state, so each waiter checks its own condition.
 */
#include "FileBlockSource.h"

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace orv::bench {

FileBlockSource::FileBlockSource(const std::string& path) : path_(path), blocks_(kBlocks)
{
    for (Block& b : blocks_)
        b.data.reset(new uint8_t[kBlockBytes]);
}

FileBlockSource::~FileBlockSource()
{
    join();
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileBlockSource::open()
{
    fd_ = ::open(path_.c_str(), O_RDONLY);
    if (fd_ < 0)
        return false;
    reader_ = std::thread([this] { readLoop(); });
    return true;
}

// The reader ends only after a short read, so the consumer must keep releasing blocks until then.
void FileBlockSource::join()
{
    if (reader_.joinable())
        reader_.join();
}

void FileBlockSource::readLoop()
{
    for (;;) {
        size_t index;
        {
            std::unique_lock lock(mutex_);
            // filled_ counts the block the consumer holds too: it is free again once released.
            changed_.wait(lock, [this] { return filled_ < kBlocks; });
            index = writeIndex_;
        }
        Block& b = blocks_[index];
        size_t got = 0;
        // A single read may return less than asked; looping means a short block can only be the
        // end of the file or an error.
        while (got < kBlockBytes) {
            const ssize_t n = ::read(fd_, b.data.get() + got, kBlockBytes - got);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        b.size = got - got % 188;
        bytesRead_ += got;
        {
            std::lock_guard lock(mutex_);
            if (b.size > 0) {
                writeIndex_ = (writeIndex_ + 1) % kBlocks;
                ++filled_;
            }
            // Set under the same lock as the last block's count, so the consumer cannot see the
            // end without that block.
            if (got < kBlockBytes)
                endOfFile_ = true;
        }
        changed_.notify_all();
        if (got < kBlockBytes)
            return;
    }
}

int FileBlockSource::getNextPacket(const uint8_t** packet, uint8_t* length)
{
    if (holding_) {
        const Block& b = blocks_[readIndex_];
        if (offset_ + 188 <= b.size) {
            // The block was written by another core: ask for the packets a little ahead.
            __builtin_prefetch(b.data.get() + offset_ + 16 * 188);
            *packet = b.data.get() + offset_;
            *length = 188;
            offset_ += 188;
            return 188;
        }
        // The block is released on the call after its last packet, because the pointer handed out
        // before still points into it.
        std::lock_guard lock(mutex_);
        holding_ = false;
        --filled_;
        readIndex_ = (readIndex_ + 1) % kBlocks;
        changed_.notify_all();
    }
    {
        std::lock_guard lock(mutex_);
        if (filled_ == 0) {
            // Nothing is left and the consumer has come back for more, so it has finished with the
            // last packet.
            if (endOfFile_ && !drained_) {
                drained_ = true;
                changed_.notify_all();
            }
            return 0;
        }
        holding_ = true;
        offset_ = 0;
    }
    // Recurses once at most, as a published block holds at least one packet.
    return getNextPacket(packet, length);
}

void FileBlockSource::waitForPacket(uint32_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    // woken_ keeps a wake that arrives before the wait begins.
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return filled_ > 0 || woken_; });
    woken_ = false;
}

void FileBlockSource::wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

void FileBlockSource::waitUntilDrained()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return drained_; });
}

} // namespace orv::bench
