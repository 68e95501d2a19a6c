#pragma once

// The engine's real filter stack over a transport stream held in memory, for the stream handlers'
// end-to-end tests: a demultiplexer with its read thread over a memory packet source, the PID
// filter manager with its dispatch threads and the filter facility that handlers open their
// filters through. feed() hands the stream in and returns once every packet has been routed and
// every completed PES packet and section handed to the filters, so a handler stopped afterwards
// has seen all of its PID.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/MemoryPacketSource.h"

namespace orv {
class DeferredFreeList;
class FilterFacility;
class PidFilterManager;
class Platform;
class TsDemux;
}  // namespace orv

namespace orv::test {

// The whole file; empty when it cannot be read.
std::vector<uint8_t> readFileBytes(const std::string& path);

class CaptureFeed {
public:
    CaptureFeed();
    ~CaptureFeed();
    CaptureFeed(const CaptureFeed&) = delete;
    CaptureFeed& operator=(const CaptureFeed&) = delete;

    FilterFacility* facility() { return facility_.get(); }
    // Hands the 188-byte packets of bytes to the demultiplexer and waits until they are all
    // routed and delivered to the filters; false when that takes longer than timeoutMs.
    bool feed(const std::vector<uint8_t>& bytes, uint32_t timeoutMs = 120000);
    // Hands more packets to the demultiplexer without waiting for anything: the input goes on, or
    // pauses after them, as a live input would.
    void append(const std::vector<uint8_t>& bytes) { source_.append(bytes); }

private:
    MemoryPacketSource source_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<DeferredFreeList> deferred_;
    std::unique_ptr<TsDemux> demux_;
    std::unique_ptr<PidFilterManager> manager_;
    std::unique_ptr<FilterFacility> facility_;
};

}  // namespace orv::test
