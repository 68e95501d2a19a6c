#include "engine/core/demux/TsDemux.h"

#include "engine/core/runtime/Timing.h"
#include "engine/core/runtime/WakeBatching.h"
#include "engine/core/runtime/WorkGate.h"

#include <chrono>
#include <mutex>

namespace orv {

std::unique_ptr<TsDemux> TsDemux::create(PacketSource* source, PidStatistics* pidStatistics,
                                         PcrAnalyserPort* pcrAnalyser, TableRepetitionMonitorPort* monitor)
{
    if (source == nullptr)
        return nullptr;
    auto demux = std::make_unique<TsDemux>(source, pidStatistics, pcrAnalyser, monitor);
    demux->start();
    return demux;
}

TsDemux::TsDemux(PacketSource* source, PidStatistics* pidStatistics, PcrAnalyserPort* pcrAnalyser,
                 TableRepetitionMonitorPort* monitor)
    : source_(source),
      lastPcr_(std::make_unique<LastPcrStore>()),
      router_(std::make_unique<PacketRouter>(pidStatistics, pcrAnalyser, lastPcr_.get())),
      registry_(std::make_unique<DemuxFilterRegistry>(monitor, lastPcr_.get(), &router_->clock(), router_->pending()))
{
    // The PIDs timed whatever their filters are timed there as well.
    router_->setMonitor(monitor);
}

TsDemux::~TsDemux()
{
    stop();
}

std::unique_ptr<PidChannel> TsDemux::newPidChannel(uint32_t kind)
{
    auto handler = registry_->newPidHandler(kind);
    if (!handler)
        return nullptr;
    return std::make_unique<PidChannel>(*router_, std::move(handler), kind);
}

std::unique_ptr<DemuxBuffer> TsDemux::newSectionBuffer(size_t size)
{
    return std::make_unique<DemuxBuffer>(registry_.get(), size, DemuxBuffer::Kind::Section);
}

std::unique_ptr<DemuxBuffer> TsDemux::newPlainBuffer(size_t size)
{
    return std::make_unique<DemuxBuffer>(registry_.get(), size, DemuxBuffer::Kind::Plain);
}

std::unique_ptr<FilterHandle> TsDemux::newFilterHandle(uint32_t kind)
{
    auto handle = std::make_unique<FilterHandle>(*registry_, kind);
    if (!handle->valid())
        return nullptr;
    return handle;
}

bool TsDemux::start()
{
    if (running_ || source_ == nullptr)
        return running_;
    stop_.store(false, std::memory_order_release);
    router_->setPacketsStay(source_->setPacketKeeper(this));
    thread_ = std::thread([this] { readLoop(); });
    running_ = true;
    return true;
}

void TsDemux::stop()
{
    if (!running_)
        return;
    stop_.store(true, std::memory_order_release);
    source_->wake();
    router_->pending()->wakeFlush();
    // Not under pumpMutex_: a pump waiting inside pumpSections holds it.
    if (SectionPump* pump = pump_.load(std::memory_order_acquire))
        pump->wake();
    if (WorkGate* gate = holdBack_.load(std::memory_order_acquire))
        gate->wake();
    thread_.join();
    // What the router still refers to in the source is copied before the source may go.
    router_->setPacketsStay(false);
    source_->setPacketKeeper(nullptr);
    running_ = false;
}

void TsDemux::waitBetweenPasses()
{
    // The read thread holds the pump mutex for a whole pass and lets it go before it waits for
    // more input.
    std::lock_guard lock(pumpMutex_);
}

void TsDemux::setSectionPump(SectionPump* pump)
{
    std::lock_guard lock(pumpMutex_);
    pump_.store(pump, std::memory_order_release);
}

void TsDemux::setHoldBack(WorkGate* gate)
{
    std::lock_guard lock(pumpMutex_);
    holdBack_.store(gate, std::memory_order_release);
}

void TsDemux::waitHeldBack(WorkGate& gate)
{
    source_->setConsumerHeld(true);
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(timing::tableHandOffLimit.duration());
    gate.waitClear(stop_, limit);
    source_->setConsumerHeld(false);
}

void TsDemux::pumpSections(SectionPump& pump)
{
    source_->setConsumerHeld(true);
    pump.pumpSections(stop_);
    source_->setConsumerHeld(false);
}

void TsDemux::readLoop()
{
    // The dispatch threads, and the stream handlers' workers that take the sections this thread
    // hands on inline, are woken per batch of records; this thread wakes the dispatch threads
    // before anything that can make it wait (a full ring, held-back work, no input; a pump before
    // it waits for the tables it handed on), and pays the workers' wake-ups as they fall due. The
    // SI cache takes the sections handed on inline at once: its work is on the way to the tables
    // this thread waits for.
    wakes::BatchedWakes batched(wakes::kDispatchNotices | wakes::kFilterMessages);
    while (!stop_.load(std::memory_order_acquire)) {
        wakes::payDueWakes();
        std::unique_lock pumpLock(pumpMutex_);
        SectionPump* pump = pump_.load(std::memory_order_acquire);
        WorkGate* holdBack = holdBack_.load(std::memory_order_acquire);
        int routed = 0;
        bool sections = false;
        bool held = false;
        {
            std::lock_guard lock(router_->mutex());
            while (routed < kBatch) {
                const uint8_t* packet = nullptr;
                uint8_t length = 0;
                if (source_->getNextPacket(&packet, &length) == 0)
                    break;
                router_->routeLocked(packet, length);
                ++routed;
                if (router_->hasPending())
                    break;  // a ring is full: write outside the lock before going on
                if (pump != nullptr && pump->sectionsWaiting()) {
                    sections = true;
                    break;  // hand them on before the next packet is routed
                }
                if (holdBack != nullptr && holdBack->outstanding() != 0) {
                    held = true;
                    break;  // let that work finish before the next packet is routed
                }
            }
        }
        const bool pending = router_->hasPending();
        // The dispatch threads go on with what was announced while this thread waits for room or
        // for more input; what they owe the stream handlers' workers is theirs to pay. The
        // held-back work is another worker's: everyone is woken for it.
        if (held)
            wakes::payOwedWakes();
        else if (pending || routed == 0)
            wakes::payOwedWakes(wakes::kDispatchNotices);
        if (pump != nullptr && (sections || pending))
            pumpSections(*pump);  // first, so that a full ring has room again
        if (pending) {
            router_->flushPending(&stop_);
            if (pump != nullptr)
                pumpSections(*pump);
        }
        if (router_->tapsDue()) {
            wakes::payOwedWakes();  // a slow sink may hold this thread in the flush
            router_->flushTaps();
        }
        if (held)
            waitHeldBack(*holdBack);
        pumpLock.unlock();
        if (routed == 0)
            source_->waitForPacket(timing::demuxIdlePoll.ms());
    }
}

} // namespace orv
