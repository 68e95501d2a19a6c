#pragma once

// The demultiplexer: owns the demux read thread, the one thread that sees every transport packet
// of the input. It takes packets one at a time from its packet source and routes them (a batch of
// them under one hold of the router mutex, never waiting while it holds it), and it makes the
// building blocks that the PID filter manager combines per PID: PID channels, demux buffers and
// filter handles.

#include "engine/core/demux/DemuxBuffer.h"
#include "engine/core/demux/DemuxFilterRegistry.h"
#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/demux/FilterHandle.h"
#include "engine/core/demux/LastPcrStore.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/PacketSource.h"
#include "engine/core/demux/PidChannel.h"
#include "engine/core/demux/SectionPump.h"
#include "engine/core/runtime/PointerQueue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace orv {

class PidStatistics;
class WorkGate;

class TsDemux final : private PacketKeeper {
public:
    // Packets routed in one hold of the router mutex at most.
    static constexpr int kBatch = 64;

    // The demultiplexer over source with its read thread running; null without a source. The
    // other arguments may be null.
    static std::unique_ptr<TsDemux> create(PacketSource* source, PidStatistics* pidStatistics,
                                           PcrAnalyserPort* pcrAnalyser, TableRepetitionMonitorPort* monitor);

    // Without a read thread until start() (tests route packets themselves through router()).
    TsDemux(PacketSource* source, PidStatistics* pidStatistics, PcrAnalyserPort* pcrAnalyser,
            TableRepetitionMonitorPort* monitor);
    ~TsDemux() override;  // stops the read thread
    TsDemux(const TsDemux&) = delete;
    TsDemux& operator=(const TsDemux&) = delete;

    // A detached channel with a new handler of that kind (null for an unknown kind).
    std::unique_ptr<PidChannel> newPidChannel(uint32_t kind);
    // A buffer of the section kind whose record ring holds size + 188 bytes.
    std::unique_ptr<DemuxBuffer> newSectionBuffer(size_t size);
    std::unique_ptr<DemuxBuffer> newPlainBuffer(size_t size);
    // A queue that buffers push themselves into after each record (one per dispatch thread).
    std::unique_ptr<PointerQueue> newPointerQueue() { return std::make_unique<PointerQueue>(); }
    // A handle owning a new filter spec of that kind; null when no spec id is free.
    std::unique_ptr<FilterHandle> newFilterHandle(uint32_t kind);
    void setTapSink(PcrTapSink* sink) { registry_->setTapSink(sink); }
    void clearTapSink() { registry_->clearTapSink(); }

    // Sections are handed on by the pump after each packet that completed any (null: by the
    // dispatch threads, at their own pace). Set while no packet is routed.
    // Returns once the read thread no longer uses the previous pump.
    void setSectionPump(SectionPump* pump);

    // Work that routing a packet hands to another thread and that must be done before the next
    // packet is routed (the hidden-PID tracker making the dumper of a PID it was just told of),
    // counted in gate; after such a packet the read thread waits, outside the router lock, until
    // the gate is clear (stop ends the wait; the table hand-off limit is its safety net). Null: no
    // gate. Returns once the read thread no longer uses the previous gate.
    void setHoldBack(WorkGate* gate);

    // Starts the read thread (once); false without a source.
    bool start();
    // When running: ends the read thread (a pending record wait gives up) and joins it.
    void stop();
    // Returns once the read thread is between two passes: the packets it was routing when this
    // was called, and everything they set going on that thread (sections handed on, records
    // waiting for room, taps, held-back work), are done. Never called on the read thread.
    void waitBetweenPasses();
    bool running() const { return running_; }

    PacketRouter& router() { return *router_; }
    DemuxFilterRegistry& registry() { return *registry_; }
    LastPcrStore& lastPcr() { return *lastPcr_; }
    PacketSource* source() const { return source_; }

private:
    // The source is about to reuse the bytes of the packets routed (on the read thread, which
    // holds the router mutex while it takes packets).
    void releasePackets() override { router_->releasePackets(); }
    void readLoop();
    // The pump's hand-on, with the source told that the thread is busy, not stuck.
    void pumpSections(SectionPump& pump);
    // Waits until the hold-back gate is clear, with the source told that the thread is busy.
    void waitHeldBack(WorkGate& gate);

    PacketSource* source_;
    std::unique_ptr<LastPcrStore> lastPcr_;
    std::unique_ptr<PacketRouter> router_;
    std::unique_ptr<DemuxFilterRegistry> registry_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex pumpMutex_;  // held by the read thread while it routes and pumps
    std::atomic<SectionPump*> pump_{nullptr};
    std::atomic<WorkGate*> holdBack_{nullptr};
    bool running_ = false;
};

} // namespace orv
