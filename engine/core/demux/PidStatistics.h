#pragma once

// Counts every routed transport packet per PID and keeps, per PID, whether it was seen
// scrambled, whether it carried an adaptation field and whether one of those had an empty flags
// byte (of a field that fits in its packet); owns the packet error counters; can watch for PIDs
// outside an expected list and report the packets of each until its listener has learnt what it
// needs. Fed on the demux read thread under the router lock; read from any thread without a lock
// (a count may be a packet stale).

#include "engine/core/demux/PacketErrorCounters.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace orv {

// Told, on the demux read thread, of the packets of a PID outside the expected list, from its
// first one on, until it returns true: the PID is settled and no more of its packets are told.
// The packet's bytes are valid during the call only.
class UnexpectedPidListener {
public:
    virtual ~UnexpectedPidListener() = default;
    virtual bool onUnexpectedPid(uint16_t pid, const uint8_t* packet, uint32_t length) = 0;
};

// What the reports read of one PID (a copy: it does not change under its reader).
struct PidStatsRecord {
    uint16_t pid = 0;
    uint8_t present = 0;
    uint16_t share = 0;  // packets of the PID x 10000 / all packets: 1/100 %
    uint8_t scrambled = 0;
    uint8_t adaptationField = 0;
    uint8_t emptyAdaptationFlags = 0;
    uint32_t ccErrors = 0;
    uint32_t transportErrors = 0;
    uint32_t duplicates = 0;
    uint32_t adaptationFieldErrors = 0;  // adaptation fields longer than the packet
    uint32_t nullPusiCount = 0;  // PID 0x1FFF only

    uint16_t getPid() const { return pid; }
    bool isPresent() const { return present != 0; }
    uint16_t getShare() const { return share; }
    bool hasAdaptationField() const { return adaptationField != 0; }
    bool hasEmptyAdaptationFlags() const { return emptyAdaptationFlags != 0; }
    bool isScrambled() const { return scrambled != 0; }
    uint32_t getCcErrors() const { return ccErrors; }
    uint32_t getTransportErrors() const { return transportErrors; }
    uint32_t getNullPusiCount() const { return nullPusiCount; }
    uint32_t getDuplicates() const { return duplicates; }
    uint32_t getAdaptationFieldErrors() const { return adaptationFieldErrors; }
};

class PidStatistics {
public:
    PidStatistics();

    // Zeroes the counts and flags and the error counters; the watch stays.
    void reset();
    // One routed packet (ignored for a null packet or pid >= 8192).
    void countPacket(uint16_t pid, const uint8_t* packet, uint32_t length);
    // Whether the packets counted stay where they are until releasePackets() (the error
    // counters' duplicate test then refers to them in place; see PacketErrorCounters).
    void setPacketsStay(bool stay) { errors_->setPacketsStay(stay); }
    void releasePackets() { errors_->releasePackets(); }
    // Watches every PID except the count listed (values >= 8192 ignored); the listener hears of
    // the packets of each watched PID until it settles the PID, or until the next call.
    void setExpectedPids(const uint16_t* pids, size_t count, UnexpectedPidListener* listener);
    void clearExpected();

    PidStatsRecord getPidRecord(uint16_t pid) const;
    uint32_t scrambledPidCount() const;
    uint64_t getTotalPackets() const { return totalPackets_.load(std::memory_order_relaxed); }
    uint32_t getCcErrorsTotal() const { return errors_->getCcErrorsTotal(); }
    uint32_t getTransportErrorsTotal() const { return errors_->getTransportErrorsTotal(); }
    uint32_t getDuplicatesTotal() const { return errors_->getDuplicatesTotal(); }
    uint32_t getAdaptationFieldErrorsTotal() const { return errors_->getAdaptationFieldErrorsTotal(); }
    uint32_t getNullPusiCount() const { return errors_->getNullPusiCount(); }
    bool hasPackets(uint16_t pid) const { return pid < 8192 && pids_[pid].packets.load(std::memory_order_relaxed) > 0; }
    bool isScrambled(uint16_t pid) const { return pid < 8192 && pids_[pid].scrambled.load(std::memory_order_relaxed) != 0; }
    uint64_t getPackets(uint16_t pid) const { return pid < 8192 ? pids_[pid].packets.load(std::memory_order_relaxed) : 0; }

    const PacketErrorCounters& errors() const { return *errors_; }

private:
    struct PerPid {
        std::atomic<uint64_t> packets{0};
        std::atomic<uint8_t> scrambled{0};
        std::atomic<uint8_t> adaptationField{0};
        std::atomic<uint8_t> emptyAdaptationFlags{0};
        std::atomic<uint8_t> watch{0};
    };
    std::unique_ptr<PacketErrorCounters> errors_;
    std::unique_ptr<std::array<PerPid, 8192>> table_;
    std::array<PerPid, 8192>& pids_;
    std::atomic<uint64_t> totalPackets_{0};
    std::atomic<UnexpectedPidListener*> listener_{nullptr};
};

} // namespace orv
