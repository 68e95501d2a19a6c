/*
 * Sends each packet through a fixed chain under one mutex: the stream clock gives it a position,
 * then come the PID's handler or the fallback, a finishing fallback, the router's own section
 * assembler, the packet taps, the statistics and, for a packet with a PCR, the PCR consumers.
 * Changes to the handler, assembler and tap tables take the same mutex, so they fall between two
 * packets. Work that may wait, writing pending records and flushing taps, is left until the mutex
 * is free. A caller that batches with routeLocked has to do both steps itself after unlocking.
 */
#include "engine/core/demux/PacketRouter.h"

#include "engine/core/demux/LastPcrStore.h"
#include "engine/core/demux/PacketTap.h"
#include "engine/core/demux/PidHandler.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/core/demux/SectionAssembler.h"
#include "engine/core/demux/TsPacketView.h"

#include <algorithm>

namespace orv {

PacketRouter::PacketRouter(PidStatistics* pidStatistics, PcrAnalyserPort* pcrAnalyser, LastPcrStore* lastPcr)
    : pidStatistics_(pidStatistics), pcrAnalyser_(pcrAnalyser), lastPcr_(lastPcr)
{
}

PacketRouter::~PacketRouter() = default;

int PacketRouter::route(const uint8_t* packet, uint32_t length)
{
    // The inner scope lets the mutex go before the two flushes below: pending_.flush may wait for
    // room in a ring, and flushTaps takes the same non-recursive mutex again.
    int result;
    {
        std::lock_guard lock(mutex_);
        result = routeLocked(packet, length);
    }
    if (!pending_.empty())
        pending_.flush(nullptr);
    if (tapsDue())
        flushTaps();
    return result;
}

int PacketRouter::routeLocked(const uint8_t* packet, uint32_t length)
{
    // Counted ahead of the length test, so a rejected packet still takes up its 188 bytes: if the
    // second of three packets is too short, the third is still at 564.
    const uint64_t position = clock_.countPacket();
    if (packet == nullptr || length < 188)
        return -1;
    const uint16_t pid = packetPid(packet);
    const Route& route = routes_[pid];
    // A handler's return value is ignored here, while a 1 from the fallback takes it off. The
    // fallback sees a packet only when the PID has no handler.
    if (route.handler != nullptr)
        route.handler->onPacket(position, pid, packet, length);
    else if (fallback_ != nullptr && fallback_->onPacket(position, pid, packet, length) == 1)
        fallback_ = nullptr;
    // Runs for handled PIDs too, after their handler, so a packet can reach both.
    if (finishing_ != nullptr && finishing_->onPacket(position, pid, packet, length) == 1)
        finishing_ = nullptr;
    if (route.timing != nullptr)
        route.timing->onPacket(position, pid, packet, length);
    // The per-PID count spares untapped PIDs the walk through the whole tap list.
    if (packetTapCount_[pid] != 0) {
        for (const auto& [tapPid, tap] : packetTaps_) {
            if (tapPid != pid)
                continue;
            tap->onTapPacket(packet);
            // A batch under one lock can bring many packets for the same tap; it is listed once,
            // so the flush calls it once.
            if (std::find(dueTaps_.begin(), dueTaps_.end(), tap) == dueTaps_.end())
                dueTaps_.push_back(tap);
            // Atomic so that tapsDue() can be asked without the mutex.
            tapsDue_.store(true, std::memory_order_release);
        }
    }
    if (pidStatistics_)
        pidStatistics_->countPacket(pid, packet, length);
    // Only an adaptation field long enough to hold the PCR, and no longer than the packet, counts:
    // a PCR_flag in a field of fewer than 7 bytes, or in a field whose length is damaged, would
    // have the analyser read bytes that are not a PCR.
    if (packetCarriesPcr(packet)) {
        if (pcrAnalyser_)
            pcrAnalyser_->onPacket(position, pid, packet, length);
        if (lastPcr_)
            lastPcr_->onPcrPacket(position, pid, packet, length);
        // Reaches the clock after countPacket gave this packet its position, so the PCR is tied to
        // the packet that carried it.
        clock_.onPcrPacket(position, pid, packet);
    }
    return 0;
}

void PacketRouter::setPacketsStay(bool stay)
{
    std::lock_guard lock(mutex_);
    if (pidStatistics_)
        pidStatistics_->setPacketsStay(stay);
}

void PacketRouter::releasePackets()
{
    // Takes no lock: the caller already holds mutex_, and locking it a second time on the same
    // thread would deadlock.
    if (pidStatistics_)
        pidStatistics_->releasePackets();
}

int PacketRouter::setHandler(uint16_t pid, PidHandler* handler)
{
    if (pid >= 8192)
        return -1;
    std::lock_guard lock(mutex_);
    // A handler being replaced is told to do its own timing again, since rejoinLocked speaks only
    // to the one now in the table. Setting the same handler again skips this.
    if (routes_[pid].handler != nullptr && routes_[pid].handler != handler)
        routes_[pid].handler->setTimedElsewhere(false);
    routes_[pid].handler = handler;
    rejoinLocked(pid);
    return 0;
}

int PacketRouter::setTap(uint16_t pid, PidHandler* handler)
{
    if (pid >= 8192)
        return -1;
    std::lock_guard lock(mutex_);
    taps_[pid] = handler;
    return 0;
}

int PacketRouter::removeHandler(uint16_t pid, PidHandler* handler)
{
    if (pid >= 8192 || handler == nullptr)
        return 0;
    std::lock_guard lock(mutex_);
    // A late removal by a former owner changes nothing once another handler has taken the PID.
    if (routes_[pid].handler == handler) {
        handler->setTimedElsewhere(false);
        routes_[pid].handler = nullptr;
        rejoinLocked(pid);
    }
    return 0;
}

int PacketRouter::clearTap(uint16_t pid)
{
    if (pid >= 8192)
        return 0;
    std::lock_guard lock(mutex_);
    taps_[pid] = nullptr;
    return 0;
}

PidHandler* PacketRouter::handlerOf(uint16_t pid)
{
    if (pid >= 8192)
        return nullptr;
    std::lock_guard lock(mutex_);
    return routes_[pid].handler;
}

// Has to follow each change to routes_[pid].handler or timed_[pid]: it copies the assembler
// pointer into the route and tells the handler whether the router times the PID, so that a section
// is not timed twice.
void PacketRouter::rejoinLocked(uint16_t pid)
{
    Route& route = routes_[pid];
    // A PID the router assembles carries a PMT the PAT lists: its sections are read whatever else
    // takes its packets (a stream handler of another program that lists the PID as a stream, say).
    route.timing = timed_[pid].get();
    if (route.handler != nullptr)
        route.handler->setTimedElsewhere(route.timing != nullptr);
}

void PacketRouter::setMonitor(TableRepetitionMonitorPort* monitor)
{
    std::lock_guard lock(mutex_);
    monitor_ = monitor;
}

void PacketRouter::setSectionSink(RouterSectionSink* sink)
{
    std::lock_guard lock(mutex_);
    sink_ = sink;
}

void PacketRouter::assembleSectionsOf(std::span<const uint16_t> pids)
{
    // Built before the lock to keep the hold short; a PID listed twice simply sets the same flag
    // again.
    std::array<bool, 8192> wanted{};
    for (const uint16_t pid : pids)
        if (pid < 0x1FFF)
            wanted[pid] = true;
    std::lock_guard lock(mutex_);
    for (uint16_t pid = 0; pid < 0x1FFF; ++pid) {
        // With neither monitor nor sink no PID is wanted, so the loop removes the assemblers that
        // exist.
        const bool want = wanted[pid] && (monitor_ != nullptr || sink_ != nullptr);
        // Only differences are acted on. Going from PIDs 256 and 257 to 257 and 258 deletes the
        // first assembler, leaves that of 257 with its partial section, and creates one for 258;
        // timedCount_ stays 2.
        if (want == (timed_[pid] != nullptr))
            continue;
        if (want) {
            // Gets the monitor and sink set at this moment; setMonitor and setSectionSink only
            // store their pointers and do not touch assemblers already built.
            timed_[pid] = std::make_unique<SectionAssembler>(monitor_, nullptr, true, sink_);
            ++timedCount_;
        } else {
            // The route still points at the deleted assembler until rejoinLocked below; the mutex
            // keeps a packet from being routed in between.
            timed_[pid].reset();
            --timedCount_;
        }
        rejoinLocked(pid);
    }
}

size_t PacketRouter::assembledPidCount() const
{
    std::lock_guard lock(mutex_);
    return timedCount_;
}

bool PacketRouter::assemblesSectionsOf(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    return pid < timed_.size() && timed_[pid] != nullptr;
}

void PacketRouter::setFallback(PidHandler* handler)
{
    std::lock_guard lock(mutex_);
    fallback_ = handler;
}

void PacketRouter::removeFallback(PidHandler* handler)
{
    std::lock_guard lock(mutex_);
    // Both slots are checked because finishFallback may have moved the handler from one to the
    // other.
    if (fallback_ == handler)
        fallback_ = nullptr;
    if (finishing_ == handler)
        finishing_ = nullptr;
}

void PacketRouter::finishFallback(PidHandler* handler)
{
    std::lock_guard lock(mutex_);
    // The null test matters when no fallback is set: a null handler would then match.
    if (fallback_ != handler || handler == nullptr)
        return;
    fallback_ = nullptr;
    finishing_ = handler;
}

int PacketRouter::addPacketTap(uint16_t pid, PacketTap* tap)
{
    if (tap == nullptr || pid >= 0x1FFF)
        return -1;
    std::lock_guard lock(mutex_);
    // Only the same pair is refused; one tap may be on several PIDs, and one PID may have several
    // taps.
    for (const auto& [tapPid, held] : packetTaps_)
        if (tapPid == pid && held == tap)
            return -1;
    packetTaps_.emplace_back(pid, tap);
    ++packetTapCount_[pid];
    return 0;
}

void PacketRouter::removePacketTap(PacketTap* tap)
{
    if (tap == nullptr)
        return;
    {
        std::lock_guard lock(mutex_);
        for (auto it = packetTaps_.begin(); it != packetTaps_.end();) {
            if (it->second == tap) {
                // The count has to fall with each erased entry, or routeLocked would go on
                // searching the list for a PID without taps.
                --packetTapCount_[it->first];
                it = packetTaps_.erase(it);
            } else {
                ++it;
            }
        }
        // Without this the next flushTaps would call a tap its owner may already have destroyed.
        dueTaps_.erase(std::remove(dueTaps_.begin(), dueTaps_.end(), tap), dueTaps_.end());
        // Recomputed rather than cleared, since other taps may still have packets to write.
        tapsDue_.store(!dueTaps_.empty(), std::memory_order_release);
    }
    // A flush that took the tap before it was removed ends before this returns.
    std::lock_guard waitForFlush(tapFlushMutex_);
}

void PacketRouter::flushTaps()
{
    // Lock order is tapFlushMutex_, then mutex_. removePacketTap lets mutex_ go before it waits
    // here, so the two cannot block each other.
    std::lock_guard flushing(tapFlushMutex_);
    {
        std::lock_guard lock(mutex_);
        // flushingTaps_ is empty at this point, so the swap leaves dueTaps_ empty for packets
        // routed during the writing and reuses the storage of both vectors.
        flushingTaps_.swap(dueTaps_);
        tapsDue_.store(false, std::memory_order_release);
    }
    // Runs without mutex_, so a slow tap does not hold up threads that change handlers.
    for (PacketTap* tap : flushingTaps_)
        tap->flushTap();
    flushingTaps_.clear();
}

void PacketRouter::setPacketCount(uint64_t count)
{
    std::lock_guard lock(mutex_);
    // A count of 1000 sets the position to 188000, and the next packet is at 188188.
    clock_.setPosition(count * StreamClock::kPacketBytes);
}

} // namespace orv
