#pragma once

// A file-backed packet source for the benchmark: a reader thread reads the file in blocks of
// 256 KiB (a whole number of packets) into a small ring of blocks, and the demux read thread
// takes the packets out of the blocks one at a time. The reader waits when every block is full,
// the demultiplexer when every block is empty: no polling, no copy per packet.

#include "engine/core/demux/PacketSource.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::bench {

class FileBlockSource : public PacketSource {
public:
    static constexpr size_t kBlocks = 8;
    static constexpr size_t kPacketsPerBlock = 1394;  // 262,072 bytes: the data is still in cache when routed
    static constexpr size_t kBlockBytes = kPacketsPerBlock * 188;

    explicit FileBlockSource(const std::string& path);
    ~FileBlockSource() override;

    bool open();   // starts the reader thread; false when the file cannot be opened
    void join();   // waits for the reader thread

    int getNextPacket(const uint8_t** packet, uint8_t* length) override;
    void waitForPacket(uint32_t timeoutMs) override;
    void wake() override;

    // Waits until the whole file went through the demultiplexer.
    void waitUntilDrained();
    uint64_t bytesRead() const { return bytesRead_.load(); }

private:
    struct Block {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0;
    };
    void readLoop();

    std::string path_;
    int fd_ = -1;
    std::thread reader_;
    std::vector<Block> blocks_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t filled_ = 0;        // blocks ready for the consumer
    size_t writeIndex_ = 0;    // next block the reader fills
    size_t readIndex_ = 0;     // block the consumer reads
    bool holding_ = false;     // the consumer holds block readIndex_
    size_t offset_ = 0;        // next packet in the held block
    bool endOfFile_ = false;
    bool drained_ = false;
    bool woken_ = false;
    std::atomic<uint64_t> bytesRead_{0};
};

} // namespace orv::bench
