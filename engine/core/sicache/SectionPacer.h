#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/demux/SectionPump.h"
#include "engine/core/runtime/WorkGate.h"

namespace orv {

class PidFilterManager;
class SICache;
class TsDemux;

// Keeps a file scan the same on every run: the demux read thread hands each section it completes
// through the PID filters and the SI cache at once, and before it routes the next packet it waits
// until the tables those sections completed have been handled by their consumer (the searcher,
// which counts them in tableWork()), so that every filter the tables open or close takes effect at
// the packet after the one that completed them, and the tables reach the listeners in the order of
// the stream. The PMT sections kept from before the first PAT are handed on right after the
// consumer has handled that PAT, in the same way. A consumer that is slow only slows the input
// down.
class SectionPacer final : public SectionPump {
public:
    // Puts the filters and the SI cache in step with the demultiplexer, which it joins.
    SectionPacer(TsDemux& demux, PidFilterManager& manager, SICache& cache);
    // Leaves the demultiplexer and hands the sections back to the dispatch threads.
    ~SectionPacer() override;
    SectionPacer(const SectionPacer&) = delete;
    SectionPacer& operator=(const SectionPacer&) = delete;

    // The tables handed to the consumer and not yet handled.
    WorkGate& tableWork() { return tableWork_; }
    // Times the consumer took longer than the safety limit and the input went on without it.
    uint64_t handOffTimeouts() const { return timeouts_.load(std::memory_order_relaxed); }

    bool sectionsWaiting() override;
    void pumpSections(const std::atomic<bool>& stop) override;
    void wake() override { tableWork_.wake(); }

private:
    // Waits until the consumer has handled every table handed to it, or the safety limit passed,
    // or the input stops; true when it has.
    bool waitForTables(const std::atomic<bool>& stop);

    TsDemux& demux_;
    PidFilterManager& manager_;
    SICache& cache_;
    WorkGate tableWork_;
    std::atomic<uint64_t> timeouts_{0};
};

}  // namespace orv
