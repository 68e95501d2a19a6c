/*
 * Counts transport, adaptation field and continuity errors and duplicates, per PID and in total.
 * To recognise a duplicate, onPacket compares each payload packet with the one kept for its PID,
 * held either as a copy or, when packets stay in memory, as a pointer into the caller's buffer. In
 * pointer mode, releasePackets must run before that memory is reused or freed, as it turns the
 * pointers into copies.
 */
#include "engine/core/demux/PacketErrorCounters.h"

#include "engine/core/demux/DuplicatePacket.h"
#include "engine/core/demux/TsPacketView.h"

#include <cstring>

namespace orv {

void PacketErrorCounters::onPacket(uint16_t pid, const uint8_t* packet, uint32_t length)
{
    if (packet == nullptr || pid >= 8192 || length < kTransportPacketBytes)
        return;
    PerPid& s = pids_[pid];
    if (packetTransportError(packet)) {
        bumpCounter(s.transportErrors);
        bumpCounter(transportErrorsTotal_);
    }
    if (packetAdaptationFieldTooLong(packet)) {
        bumpCounter(s.adaptationFieldErrors);
        bumpCounter(adaptationFieldErrorsTotal_);
    }
    // Null packets leave before the continuity test; only their payload_unit_start_indicator is
    // counted.
    if (pid == 0x1FFF) {
        if (packetPusi(packet))
            bumpCounter(nullPusiCount_);
        return;
    }
    if (!packetHasPayload(packet))
        return;
    const uint8_t counter = packetContinuityCounter(packet);
    bool duplicate = false;
    if (!s.seen) {
        s.seen = 1;
    } else if (counter == ((s.lastCounter + 1) & 0x0F)) {
        // The mask wraps the counter, so 0 follows 15. A packet in sequence also allows one repeat
        // again.
        s.duplicateSeen = 0;
    } else if (counter == s.lastCounter &&
               repeatsKeptPacket(s.keptInPlace != nullptr ? s.keptInPlace : s.kept, packet)) {
        duplicate = true;
        bumpCounter(s.duplicates);
        bumpCounter(duplicatesTotal_);
        // Three identical packets in a row count two duplicates and one continuity error.
        if (s.duplicateSeen) {
            // Only one repeat in a row is allowed.
            bumpCounter(s.ccErrors);
            bumpCounter(ccErrorsTotal_);
        }
        s.duplicateSeen = 1;
    } else {
        // A jump, or the same counter on other content: packets were lost (over 15 lost ones the
        // counter comes round to the value it had).
        bumpCounter(s.ccErrors);
        bumpCounter(ccErrorsTotal_);
        s.duplicateSeen = 0;
    }
    s.lastCounter = counter;
    if (duplicate)
        return;
    if (!packetsStay_) {
        keepForDuplicateTest(s.kept, packet);
        return;
    }
    // A PID enters the list only when its pointer was null, so it is listed once and the list
    // never outgrows the reserved size.
    if (s.keptInPlace == nullptr)
        inPlace_.push_back(pid);
    s.keptInPlace = packet + 1;
}

void PacketErrorCounters::setPacketsStay(bool stay)
{
    // Runs before the mode changes, while the packets pointed to must still be readable;
    // afterwards every PID compares against its own copy.
    releasePackets();
    packetsStay_ = stay;
    if (stay)
        inPlace_.reserve(pids_.size());
}

void PacketErrorCounters::releasePackets()
{
    for (const uint16_t pid : inPlace_) {
        PerPid& s = pids_[pid];
        std::memcpy(s.kept, s.keptInPlace, kDuplicateKeptBytes);
        s.keptInPlace = nullptr;
    }
    inPlace_.clear();
}

void PacketErrorCounters::reset()
{
    for (PerPid& s : pids_) {
        s.transportErrors.store(0, std::memory_order_relaxed);
        s.ccErrors.store(0, std::memory_order_relaxed);
        s.duplicates.store(0, std::memory_order_relaxed);
        s.adaptationFieldErrors.store(0, std::memory_order_relaxed);
        s.lastCounter = 0;
        s.seen = 0;
        s.duplicateSeen = 0;
        // The pointers are dropped without reading the packets, unlike in releasePackets. The old
        // copies may remain, since seen at 0 keeps the next packet from being compared with them.
        s.keptInPlace = nullptr;
    }
    inPlace_.clear();
    ccErrorsTotal_.store(0, std::memory_order_relaxed);
    transportErrorsTotal_.store(0, std::memory_order_relaxed);
    duplicatesTotal_.store(0, std::memory_order_relaxed);
    adaptationFieldErrorsTotal_.store(0, std::memory_order_relaxed);
    nullPusiCount_.store(0, std::memory_order_relaxed);
}

} // namespace orv
