#pragma once

// A packet source over bytes in memory, for feeding the demultiplexer in tests: it hands out the
// 188-byte packets of a stream at a fixed stride (188, 192 or 204) and lets a test wait until the
// demux read thread has routed all of them.

#include "engine/core/demux/PacketSource.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace orv::test {

class MemoryPacketSource : public PacketSource {
public:
    explicit MemoryPacketSource(std::vector<uint8_t> bytes = {}, size_t stride = 188);

    // Appends more bytes (any thread).
    void append(const std::vector<uint8_t>& bytes);

    int getNextPacket(const uint8_t** packet, uint8_t* length) override;
    void waitForPacket(uint32_t timeoutMs) override;
    void wake() override;

    // True once every packet appended so far was handed out and the reader came back for more
    // (so the last one has been routed completely). Waits at most timeoutMs.
    bool waitUntilConsumed(uint32_t timeoutMs);
    size_t packetsHandedOut() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint8_t> bytes_;
    size_t stride_;
    size_t offset_ = 0;   // next packet's stride start
    size_t handedOut_ = 0;
    bool drained_ = false;
    bool woken_ = false;
    std::vector<uint8_t> current_;
};

} // namespace orv::test
