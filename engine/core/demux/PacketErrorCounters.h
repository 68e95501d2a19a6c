#pragma once

// Continuity, duplicate-packet and transport-error counts per PID (the packet errors that
// ETSI TR 101 290 names), and the adaptation fields longer than their packet. Written on the
// demux read thread only; read from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/core/demux/DuplicatePacket.h"

namespace orv {

// Counters with a single writer: a relaxed load and store, no locked read-modify-write.
template <class T>
inline void bumpCounter(std::atomic<T>& counter)
{
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

class PacketErrorCounters {
public:
    // Packets shorter than a transport packet are not counted.
    static constexpr uint32_t kTransportPacketBytes = 188;

    // A repeated continuity_counter counts as a duplicate only on a packet that repeats the one
    // before it (DuplicatePacket.h); otherwise it is a continuity error.
    void onPacket(uint16_t pid, const uint8_t* packet, uint32_t length);
    void reset();

    // With stay set, the packets given to onPacket stay where they are until releasePackets():
    // the duplicate test then refers to the last packet of each PID in place and copies it only
    // when it is released, so that a PID's packets are not each copied (most are never repeated).
    // Unset, each packet is copied during its call. Either way the test is the same.
    void setPacketsStay(bool stay);
    // The packets given so far may change once this returns: those the test refers to are copied.
    void releasePackets();

    uint32_t getNullPusiCount() const { return nullPusiCount_.load(std::memory_order_relaxed); }
    uint32_t getCcErrors(uint16_t pid) const { return pid < 8192 ? pids_[pid].ccErrors.load(std::memory_order_relaxed) : 0; }
    uint32_t getCcErrorsTotal() const { return ccErrorsTotal_.load(std::memory_order_relaxed); }
    uint32_t getDuplicates(uint16_t pid) const { return pid < 8192 ? pids_[pid].duplicates.load(std::memory_order_relaxed) : 0; }
    uint32_t getDuplicatesTotal() const { return duplicatesTotal_.load(std::memory_order_relaxed); }
    uint32_t getTransportErrors(uint16_t pid) const { return pid < 8192 ? pids_[pid].transportErrors.load(std::memory_order_relaxed) : 0; }
    uint32_t getTransportErrorsTotal() const { return transportErrorsTotal_.load(std::memory_order_relaxed); }
    // Packets whose adaptation_field_length runs past the packet (nothing is read from the field).
    uint32_t getAdaptationFieldErrors(uint16_t pid) const
    {
        return pid < 8192 ? pids_[pid].adaptationFieldErrors.load(std::memory_order_relaxed) : 0;
    }
    uint32_t getAdaptationFieldErrorsTotal() const
    {
        return adaptationFieldErrorsTotal_.load(std::memory_order_relaxed);
    }

private:
    struct PerPid {
        std::atomic<uint32_t> transportErrors{0};
        std::atomic<uint32_t> ccErrors{0};
        std::atomic<uint32_t> duplicates{0};
        std::atomic<uint32_t> adaptationFieldErrors{0};
        uint8_t lastCounter = 0;
        uint8_t seen = 0;           // a payload-carrying packet was seen
        uint8_t duplicateSeen = 0;  // the previous packet was a duplicate
        // The last packet that was no duplicate, from its byte 1 on: in place until released,
        // then in kept.
        const uint8_t* keptInPlace = nullptr;
        uint8_t kept[kDuplicateKeptBytes] = {};
    };
    std::array<PerPid, 8192> pids_{};
    bool packetsStay_ = false;
    std::vector<uint16_t> inPlace_;  // the PIDs whose kept packet is in place
    std::atomic<uint32_t> ccErrorsTotal_{0};
    std::atomic<uint32_t> transportErrorsTotal_{0};
    std::atomic<uint32_t> duplicatesTotal_{0};
    std::atomic<uint32_t> adaptationFieldErrorsTotal_{0};
    std::atomic<uint32_t> nullPusiCount_{0};
};

} // namespace orv
