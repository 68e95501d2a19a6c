#pragma once

// Hands every transport packet to the handler of its PID, the PID statistics, the PCR analyser,
// the latest-PCR store and the stream clock it owns, under one mutex that also guards the handler tables, so no packet
// reaches a handler while another thread replaces it. Nothing waits while the mutex is held:
// records that find their ring full are left in the pending list and written, waiting for room,
// by the routing thread once it has let the mutex go.
//
// Byte positions are the clock's: 188 bytes per routed packet (whatever the stride of the input),
// 64-bit; the n-th packet routed (counting from 1) is at n x 188.
//
// The router assembles the sections of the PIDs given to assembleSectionsOf itself, whatever filters
// are on them (the SI cache gives it the PMT PIDs the PAT lists): each such PID has a section
// assembler of the router's own that hands every section to the repetition monitor and to the
// section sink, beside the PID's handler, whose section assembler then leaves the monitor to it.
// So the PMT of every listed program is read and timed without taking a section filter id from the
// stream handlers. Other PIDs pay nothing for it: the assembler is looked up beside the handler.
//
// Packet taps take the whole packets of a PID besides its handler: a tap added under the lock
// receives every packet routed after the one in whose hold it was added. What a tap copied under
// the lock is written out by flushTaps, which the routing thread calls after every hold.

#include "engine/core/common/StreamClock.h"
#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/demux/RecordRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace orv {

class LastPcrStore;
class PacketTap;
class PidHandler;
class PidStatistics;

class PacketRouter {
public:
    PacketRouter(PidStatistics* pidStatistics, PcrAnalyserPort* pcrAnalyser, LastPcrStore* lastPcr);
    ~PacketRouter();

    // Takes the mutex, routes, lets it go, then writes any pending record. 0, or -1 for a packet
    // shorter than 188 bytes (counted, but reaching nothing).
    int route(const uint8_t* packet, uint32_t length);
    // The same with the mutex already held by the caller (a batch of packets under one lock);
    // the caller writes the pending records after unlocking (flushPending).
    int routeLocked(const uint8_t* packet, uint32_t length);
    void flushPending(const std::atomic<bool>* stop = nullptr) { pending_.flush(stop); }
    bool hasPending() const { return !pending_.empty(); }
    PendingRecords* pending() { return &pending_; }
    // Sections and PES packets that never reached their ring (kept for the reports).
    uint64_t droppedRecords() const { return pending_.droppedTotal(); }

    // Whether the packets routed stay where they are until releasePackets() is called (their
    // source keeps them in place): what refers to the last packets of the PIDs does so in place
    // rather than copying each. Takes the mutex.
    void setPacketsStay(bool stay);
    // With the mutex held: the packets routed so far may change once this returns.
    void releasePackets();

    // 0, or -1 when pid >= 8192.
    int setHandler(uint16_t pid, PidHandler* handler);
    int setTap(uint16_t pid, PidHandler* handler);
    // Clears the PID's handler when it is the one given (a null handler clears nothing).
    int removeHandler(uint16_t pid, PidHandler* handler);
    int clearTap(uint16_t pid);
    PidHandler* handlerOf(uint16_t pid);
    // Where the sections the router assembles itself are timed (null: nowhere).
    void setMonitor(TableRepetitionMonitorPort* monitor);
    // Where they are handed on (null: nowhere). Set before assembleSectionsOf.
    void setSectionSink(RouterSectionSink* sink);
    // From the next packet on, the router assembles the sections of exactly these PIDs (below
    // 0x1FFF; others are skipped) itself, whatever filters are on them, while it has a monitor or
    // a sink; a PID that stays keeps its assembler and what it holds of a section. Not on the
    // routing thread while it holds the mutex.
    void assembleSectionsOf(std::span<const uint16_t> pids);
    // PIDs assembled so far, and whether one is (tests).
    size_t assembledPidCount() const;
    bool assemblesSectionsOf(uint16_t pid) const;
    // The handler of the packets of every PID that has none of its own (null: none). A fallback
    // whose onPacket returns 1 is done with them and is taken off.
    void setFallback(PidHandler* handler);
    // Takes the fallback off when it is this handler, and off finishing; once this returns it is
    // never called again.
    void removeFallback(PidHandler* handler);
    // Takes the fallback off the PIDs without a handler, when it is this handler, and gives it every
    // packet (whatever handler its PID has) until its onPacket returns 1: what it has under way it
    // finishes, while others now read those PIDs from the next section on.
    void finishFallback(PidHandler* handler);

    // Taps the packets of a PID below 0x1FFF: 0, or -1 for a null tap, another PID, or a tap already
    // on that PID.
    int addPacketTap(uint16_t pid, PacketTap* tap);
    // Takes the tap off every PID. Once this returns, the router never calls the tap again (a
    // flush of it running on the routing thread has ended); what the tap holds unwritten is its
    // own to write. Never call it from inside a tap.
    void removePacketTap(PacketTap* tap);
    // Taps in place, over every PID.
    size_t packetTapCount() const
    {
        std::lock_guard lock(mutex_);
        return packetTaps_.size();
    }
    // Whether a tap took packets that are not written out yet (cheap).
    bool tapsDue() const { return tapsDue_.load(std::memory_order_acquire); }
    // Outside the lock, on the routing thread: has every tap that took packets write them out.
    void flushTaps();

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    std::mutex& mutex() { return mutex_; }

    // Packets routed so far (the position of the last one is this x 188).
    uint64_t getPacketCount() const { return clock_.position() / StreamClock::kPacketBytes; }
    // Sets the count the next positions continue from.
    void setPacketCount(uint64_t count);
    // The stream's time, from the positions of the packets routed and the PCRs they carry.
    StreamClock& clock() { return clock_; }

private:
    // The handler of a PID and, when the router assembles its sections, the router's own assembler:
    // both in one place, so that routing a packet reads one.
    struct Route {
        PidHandler* handler = nullptr;
        PidHandler* timing = nullptr;
    };
    // Under mutex_: whether the route assembles the PID's sections, and whether its handler leaves
    // the monitor to the route.
    void rejoinLocked(uint16_t pid);

    PidStatistics* pidStatistics_;
    PcrAnalyserPort* pcrAnalyser_;
    LastPcrStore* lastPcr_;
    TableRepetitionMonitorPort* monitor_ = nullptr;
    RouterSectionSink* sink_ = nullptr;
    mutable std::mutex mutex_;
    StreamClock clock_;
    std::array<Route, 8192> routes_{};
    // The router's own assemblers, by PID (under mutex_).
    std::array<std::unique_ptr<PidHandler>, 8192> timed_;
    size_t timedCount_ = 0;
    std::array<PidHandler*, 8192> taps_{};  // kept for PCR tap channels; route does not feed them
    PidHandler* fallback_ = nullptr;
    PidHandler* finishing_ = nullptr;  // a fallback finishing what it has under way
    PendingRecords pending_;

    // Packet taps, under mutex_: the number on each PID (the routing test) and the (PID, tap) list.
    std::array<uint8_t, 8192> packetTapCount_{};
    std::vector<std::pair<uint16_t, PacketTap*>> packetTaps_;
    std::vector<PacketTap*> dueTaps_;  // took packets since the last flush
    std::atomic<bool> tapsDue_{false};
    std::mutex tapFlushMutex_;  // held by flushTaps while taps write, so a removal can wait for it
    std::vector<PacketTap*> flushingTaps_;  // under tapFlushMutex_
};

} // namespace orv
