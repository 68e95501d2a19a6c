#pragma once

// Makes the PID handlers and the section matches of the demultiplexer and hands out the match ids
// (1 to 255) that section records carry, so a dispatch thread can find the owners of the matches a
// section passed. Its own small lock guards the id table: ids are looked up on the dispatch
// threads while filters start and stop on others.

#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/demux/PidHandler.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace orv {

class FilterHandle;
class LastPcrStore;
class PendingRecords;
class SectionSpec;
class StreamClock;

class DemuxFilterRegistry {
public:
    static constexpr size_t kMaxSpecs = 255;

    // Every argument may be null. pending is where assemblers leave records that found their
    // ring full (the router's list).
    DemuxFilterRegistry(TableRepetitionMonitorPort* monitor, LastPcrStore* lastPcr, const StreamClock* clock,
                        PendingRecords* pending);
    ~DemuxFilterRegistry();

    // Kind 0 a section assembler, 1 a PES assembler, 2 to 4 a handler that takes nothing, 5 a
    // PCR tap; null for other kinds.
    std::unique_ptr<PidHandler> newPidHandler(uint32_t kind);
    // Kind 0: a section spec with the next free id; null when no id is free or for other kinds.
    std::unique_ptr<SectionSpec> newFilterSpec(uint32_t kind, FilterHandle* owner);
    // Called by a spec that goes away: the id becomes free again (after the others).
    void releaseId(uint8_t id);
    SectionSpec* getById(uint8_t id) const;
    // Ids free now.
    size_t freeIdCount() const;
    // Owners (filter handles) of the ids still known, in order, at most maxOwners; their number.
    size_t ownersOf(const uint8_t* ids, size_t count, FilterHandle** ownersOut, size_t maxOwners) const;

    void setTapSink(PcrTapSink* sink) { tapSink_.store(sink, std::memory_order_release); }
    void clearTapSink() { tapSink_.store(nullptr, std::memory_order_release); }
    PcrTapSink* tapSink() const { return tapSink_.load(std::memory_order_acquire); }
    // Where the assemblers' sections are timed (null: nowhere).
    TableRepetitionMonitorPort* monitor() const { return monitor_; }

private:
    TableRepetitionMonitorPort* monitor_;
    LastPcrStore* lastPcr_;
    const StreamClock* clock_;
    PendingRecords* pending_;
    std::atomic<PcrTapSink*> tapSink_{nullptr};

    mutable std::mutex mutex_;
    std::array<SectionSpec*, kMaxSpecs + 1> specs_{};  // by id; [0] unused
    std::array<uint8_t, kMaxSpecs> freeIds_{};         // FIFO of free ids
    size_t freeHead_ = 0;
    size_t freeCount_ = 0;
};

} // namespace orv
