#pragma once

// Stops a scan from the routing thread at a count of the packets routed on the PIDs it taps (every
// packet, or only those that start a section or a PES packet), once the sections of the packets
// before have been handed on: a Stop at an event of the scan, never at a moment of the clock.

#include <atomic>
#include <cstdint>

#include "engine/app/Engine.h"
#include "engine/core/demux/PacketTap.h"

namespace orv::test {

class StopAtPacket final : public PacketTap {
public:
    enum class Count { Packets, Starts };

    // stopAt 0: never stops.
    StopAtPacket(Engine& engine, int stopAt, Count count = Count::Packets)
        : engine_(engine), stopAt_(stopAt), count_(count)
    {
    }
    void onTapPacket(const uint8_t* packet) override
    {
        if (count_ == Count::Packets || (packet[1] & 0x40) != 0)
            ++counted_;
    }
    void flushTap() override
    {
        if (stopAt_ != 0 && !stopped_.load() && counted_.load() >= stopAt_)
            stopped_ = engine_.abort() == 0;
    }
    bool stopped() const { return stopped_.load(); }

private:
    Engine& engine_;
    const int stopAt_;
    const Count count_;
    std::atomic<int> counted_{0};
    std::atomic<bool> stopped_{false};
};

}  // namespace orv::test
