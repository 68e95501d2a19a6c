#include "engine/core/demux/PacketRouter.h"

#include "engine/core/demux/LastPcrStore.h"
#include "engine/core/demux/PidHandler.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/core/demux/TsPacketView.h"

namespace orv {

PacketRouter::PacketRouter(PidStatistics* pidStatistics, PcrAnalyserPort* pcrAnalyser, LastPcrStore* lastPcr)
    : pidStatistics_(pidStatistics), pcrAnalyser_(pcrAnalyser), lastPcr_(lastPcr)
{
}

int PacketRouter::route(const uint8_t* packet, uint32_t length)
{
    int result;
    {
        std::lock_guard lock(mutex_);
        result = routeLocked(packet, length);
    }
    if (!pending_.empty())
        pending_.flush(nullptr);
    return result;
}

int PacketRouter::routeLocked(const uint8_t* packet, uint32_t length)
{
    const uint64_t count = packetCounter_.load(std::memory_order_relaxed) + 1;
    packetCounter_.store(count, std::memory_order_relaxed);
    if (packet == nullptr || length < 188)
        return -1;
    const uint16_t pid = packetPid(packet);
    const uint64_t position = count * 188;
    if (PidHandler* handler = handlers_[pid])
        handler->onPacket(position, pid, packet, length);
    if (pidStatistics_)
        pidStatistics_->countPacket(pid, packet, length);
    // Only an adaptation field long enough to hold the PCR counts: a PCR_flag in a field of
    // fewer than 7 bytes would have the analyser read bytes that are not a PCR.
    if (packetCarriesPcr(packet)) {
        if (pcrAnalyser_)
            pcrAnalyser_->onPacket(position, pid, packet, length);
        if (lastPcr_)
            lastPcr_->onPcrPacket(position, pid, packet, length);
    }
    return 0;
}

int PacketRouter::setHandler(uint16_t pid, PidHandler* handler)
{
    if (pid >= 8192)
        return -1;
    std::lock_guard lock(mutex_);
    handlers_[pid] = handler;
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
    if (handlers_[pid] == handler)
        handlers_[pid] = nullptr;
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
    return handlers_[pid];
}

void PacketRouter::setPacketCount(uint64_t count)
{
    std::lock_guard lock(mutex_);
    packetCounter_.store(count, std::memory_order_relaxed);
}

} // namespace orv
