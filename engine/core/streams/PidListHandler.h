#pragma once

// Forwards the whole transport packets of a list of PIDs, in arrival order, to one sink, without a
// worker of its own: the program extractor makes one for the program it copies. The packets are
// taken at packet level, as the packet router routes them (a PES-level road would hand over PES
// bytes, not a transport stream): a PID tapped while the demultiplexer waits for the tables of a
// packet (the PMT that chose the program) gets every packet routed after that one, on every run.
// The routing thread writes them into the sink outside the router lock, so a slow sink holds the
// input back and nothing is lost.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/demux/PacketTap.h"
#include "engine/core/streams/StreamHandlers.h"

namespace orv {

class FilterFacility;
class PacketRouter;

// The taps of one PID-list handler on the engine's packet router.
class TsPacketFilter final : public PacketTap {
public:
    TsPacketFilter(PacketRouter& router, PacketSink* consumer);
    // Stops first.
    ~TsPacketFilter() override;
    TsPacketFilter(const TsPacketFilter&) = delete;
    TsPacketFilter& operator=(const TsPacketFilter&) = delete;

    // Taps the PID: 0, or -1 when the router refuses it (0x1FFF and above, or tapped already).
    int open(uint16_t pid);
    // Ends the delivery of every PID, writes out what was taken, then closes the sink; 0. Later
    // calls do nothing.
    int stop();
    int openCount() const { return static_cast<int>(pids_.size()); }

    void onTapPacket(const uint8_t* packet) override;
    void flushTap() override;

private:
    void writeHeld();

    PacketRouter& router_;
    PacketSink* consumer_;
    std::vector<uint16_t> pids_;
    bool stopped_ = false;
    // Packets taken under the router lock and not written yet (the routing thread's until stop
    // has taken the taps off).
    std::vector<uint8_t> held_;
    std::vector<uint8_t> writing_;
};

class PidListHandler final : public PidListHandlerPort {
public:
    static constexpr int kMaxPids = 32;

    // Null without a facility.
    static std::unique_ptr<PidListHandler> create(FilterFacility* facility, PacketSink* consumer,
                                                  uint16_t identifier, uint8_t flag);
    PidListHandler(PacketRouter& router, PacketSink* consumer, uint16_t identifier, uint8_t flag);

    uint16_t getPid() override { return identifier_; }
    int setPids(const uint16_t* pids, int count) override;
    int start() override;
    int stop() override;

    uint8_t getFlag() const { return flag_; }
    const std::vector<uint16_t>& pids() const { return pids_; }
    // PIDs tapped by start.
    int openCount() const { return filter_.openCount(); }

private:
    uint16_t identifier_;
    uint8_t flag_;
    std::vector<uint16_t> pids_;
    TsPacketFilter filter_;
};

}  // namespace orv
