/*
 * Keeps a table of relaxed atomic counters and sticky flags, one entry per PID, that the packet
 * path updates and reports copy out. Each accepted packet goes to the error counters first, then
 * sets flags and counts, and last goes to the listener if its PID is still watched. The flags stay
 * set until reset(), while the watch is controlled separately by the expected-PID calls and by the
 * listener's answer.
 */
#include "engine/core/demux/PidStatistics.h"

#include "engine/core/demux/TsPacketView.h"

namespace orv {

// pids_ is bound to the heap table, so table_ must stay declared before it.
PidStatistics::PidStatistics()
    : errors_(std::make_unique<PacketErrorCounters>()),
      table_(std::make_unique<std::array<PerPid, 8192>>()),
      pids_(*table_)
{
}

void PidStatistics::reset()
{
    errors_->reset();
    for (PerPid& s : pids_) {
        s.packets.store(0, std::memory_order_relaxed);
        s.scrambled.store(0, std::memory_order_relaxed);
        s.adaptationField.store(0, std::memory_order_relaxed);
        s.emptyAdaptationFlags.store(0, std::memory_order_relaxed);
    }
    totalPackets_.store(0, std::memory_order_relaxed);
}

void PidStatistics::countPacket(uint16_t pid, const uint8_t* packet, uint32_t length)
{
    // Six bytes reach as far as the adaptation field's flags byte at index 5.
    if (packet == nullptr || pid >= 8192 || length < 6)
        return;
    errors_->onPacket(pid, packet, length);
    PerPid& s = pids_[pid];
    if (packet[3] & 0x20) {
        // Testing before storing spares a write to shared memory on each later packet once the
        // flag is set.
        if (!s.adaptationField.load(std::memory_order_relaxed))
            s.adaptationField.store(1, std::memory_order_relaxed);
        if (packetAdaptationFlagsEmpty(packet) && !s.emptyAdaptationFlags.load(std::memory_order_relaxed))
            s.emptyAdaptationFlags.store(1, std::memory_order_relaxed);
    }
    if ((packet[3] & 0xC0) && !s.scrambled.load(std::memory_order_relaxed))
        s.scrambled.store(1, std::memory_order_relaxed);
    bumpCounter(s.packets);
    bumpCounter(totalPackets_);
    if (s.watch.load(std::memory_order_relaxed)) {
        UnexpectedPidListener* listener = listener_.load(std::memory_order_acquire);
        if (listener && listener->onUnexpectedPid(pid, packet, length))
            s.watch.store(0, std::memory_order_relaxed);
    }
}

void PidStatistics::setExpectedPids(const uint16_t* pids, size_t count, UnexpectedPidListener* listener)
{
    // The listener is withdrawn while the flags are rebuilt and published last with release order,
    // so a packet that finds it also finds the finished watch list. With null pids, every PID
    // stays watched.
    listener_.store(nullptr, std::memory_order_release);
    for (PerPid& s : pids_)
        s.watch.store(1, std::memory_order_relaxed);
    for (size_t i = 0; pids != nullptr && i < count; ++i)
        if (pids[i] < 8192)
            pids_[pids[i]].watch.store(0, std::memory_order_relaxed);
    listener_.store(listener, std::memory_order_release);
}

void PidStatistics::clearExpected()
{
    listener_.store(nullptr, std::memory_order_release);
    for (PerPid& s : pids_)
        s.watch.store(0, std::memory_order_relaxed);
}

PidStatsRecord PidStatistics::getPidRecord(uint16_t pid) const
{
    PidStatsRecord r;
    r.pid = pid;
    if (pid >= 8192)
        return r;
    const PerPid& s = pids_[pid];
    const uint64_t packets = s.packets.load(std::memory_order_relaxed);
    if (packets == 0)
        return r;
    const uint64_t total = totalPackets_.load(std::memory_order_relaxed);
    r.present = 1;
    // Integer division rounds down: 3 of 8 packets give 30000 / 8 = 3750, or 37.50 %, and 1 of
    // 20000 gives 0 although present is 1. The test covers a total that still reads 0.
    r.share = uint16_t(total ? packets * 10000 / total : 0);
    r.scrambled = s.scrambled.load(std::memory_order_relaxed);
    r.adaptationField = s.adaptationField.load(std::memory_order_relaxed);
    r.emptyAdaptationFlags = s.emptyAdaptationFlags.load(std::memory_order_relaxed);
    r.ccErrors = errors_->getCcErrors(pid);
    r.transportErrors = errors_->getTransportErrors(pid);
    r.duplicates = errors_->getDuplicates(pid);
    r.adaptationFieldErrors = errors_->getAdaptationFieldErrors(pid);
    if (pid == 0x1FFF)
        r.nullPusiCount = errors_->getNullPusiCount();
    return r;
}

uint32_t PidStatistics::scrambledPidCount() const
{
    uint32_t n = 0;
    for (const PerPid& s : pids_)
        n += s.scrambled.load(std::memory_order_relaxed) ? 1 : 0;
    return n;
}

} // namespace orv
