#include "engine/core/demux/PacketErrorCounters.h"

#include "engine/core/demux/DuplicatePacket.h"
#include "engine/core/demux/TsPacketView.h"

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
        s.duplicateSeen = 0;
    } else if (counter == s.lastCounter && repeatsKeptPacket(s.kept, packet)) {
        duplicate = true;
        bumpCounter(s.duplicates);
        bumpCounter(duplicatesTotal_);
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
    if (!duplicate)
        keepForDuplicateTest(s.kept, packet);
}

void PacketErrorCounters::reset()
{
    for (PerPid& s : pids_) {
        s.transportErrors.store(0, std::memory_order_relaxed);
        s.ccErrors.store(0, std::memory_order_relaxed);
        s.duplicates.store(0, std::memory_order_relaxed);
        s.lastCounter = 0;
        s.seen = 0;
        s.duplicateSeen = 0;
    }
    ccErrorsTotal_.store(0, std::memory_order_relaxed);
    transportErrorsTotal_.store(0, std::memory_order_relaxed);
    duplicatesTotal_.store(0, std::memory_order_relaxed);
    nullPusiCount_.store(0, std::memory_order_relaxed);
}

} // namespace orv
