#include "engine/core/sicache/SectionPacer.h"

#include <chrono>

#include "engine/core/demux/TsDemux.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/runtime/WakeBatching.h"
#include "engine/core/sicache/SICache.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

SectionPacer::SectionPacer(TsDemux& demux, PidFilterManager& manager, SICache& cache)
    : demux_(demux), manager_(manager), cache_(cache)
{
    manager_.setSectionsInline(true);
    cache_.setSectionsInline(true);
    demux_.setSectionPump(this);
}

SectionPacer::~SectionPacer()
{
    tableWork_.wake();
    demux_.setSectionPump(nullptr);
    cache_.setSectionsInline(false);
    manager_.setSectionsInline(false);
}

bool SectionPacer::sectionsWaiting()
{
    // The filters' sections, and those the router read for the SI cache itself (the PMTs).
    return manager_.sectionsWaiting() || cache_.routerSectionsWaiting();
}

void SectionPacer::pumpSections(const std::atomic<bool>& stop)
{
    manager_.dispatchSections();
    cache_.pumpSections();
    // The PMT sections that came before the input's first PAT go to the SI cache once the PAT's
    // consumer has asked for its programs' PMTs, as if they had come right after it; the tables
    // they complete are handled before the next packet, like any other.
    if (waitForTables(stop) && cache_.handOnEarlyPmts() > 0)
        waitForTables(stop);
}

bool SectionPacer::waitForTables(const std::atomic<bool>& stop)
{
    if (tableWork_.outstanding() == 0)
        return true;
    // The dispatch threads go on with what this thread announced; whatever the tables' handling
    // waits for, no consumer sleeps on records this thread handed on for longer than the wake
    // delay limit.
    wakes::payOwedWakes(wakes::kDispatchNotices);
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(timing::tableHandOffLimit.duration());
    const bool cleared = wakes::waitPayingDue(limit, [&](std::chrono::milliseconds slice) {
        return tableWork_.waitClear(stop, slice) || stop.load(std::memory_order_acquire);
    });
    if (!cleared)
        timeouts_.fetch_add(1, std::memory_order_relaxed);
    return tableWork_.outstanding() == 0;
}

}  // namespace orv
