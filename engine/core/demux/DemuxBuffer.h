#pragma once

// Carries the completed sections or PES packets of one PID from the demux read thread to a
// dispatch thread: it owns the record ring and, after each record written, pushes itself into
// its notification queue so the dispatch thread that pops it reads exactly one record.

#include "engine/core/demux/RecordRing.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orv {

class DemuxFilterRegistry;
class FilterHandle;
class PointerQueue;

class DemuxBuffer {
public:
    enum class Kind { Section, Plain };

    // A buffer whose ring holds size + 188 bytes.
    DemuxBuffer(DemuxFilterRegistry* registry, size_t size, Kind kind);
    // Forgets its pending notifications and closes the ring (a writer still waiting gives up).
    ~DemuxBuffer();
    DemuxBuffer(const DemuxBuffer&) = delete;
    DemuxBuffer& operator=(const DemuxBuffer&) = delete;

    Kind kind() const { return kind_; }
    const std::shared_ptr<RecordRing>& ring() const { return ring_; }

    // One section record: ownersOut receives the filter handles of the specs it matched that the
    // registry still knows (at most maxOwners), count their number, crcOk the section's CRC flag
    // (1 when it checked or the section has none). 0 when a record was copied; -1 when the ring
    // was empty or the record did not fit capacity (it is skipped, length 0).
    int readSection(FilterHandle** ownersOut, size_t maxOwners, size_t& count, int& crcOk, uint16_t& pid,
                    uint8_t* buffer, size_t capacity, uint32_t& length);
    // One PES record with its PCR stamp and delay, and the spacing of the PTS values
    // that arrived on its PID up to it.
    int readPes(uint16_t& pid, uint8_t* buffer, size_t capacity, uint32_t& length, uint32_t& pcrBaseHigh,
                uint8_t& pcrBaseLowBit, uint16_t& pcrExtension, uint16_t& delayMs, PtsSpacing& ptsSpacing);

    void setNotifyQueue(PointerQueue* queue);
    void clearNotifyQueue();

private:
    DemuxFilterRegistry* registry_;
    Kind kind_;
    std::shared_ptr<RecordRing> ring_;
    std::atomic<PointerQueue*> queue_{nullptr};  // the last queue set, for the final removeValue
};

} // namespace orv
