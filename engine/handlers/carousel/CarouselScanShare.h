#pragma once

// What every carousel handler of one scan shares: the dispatch thread on which they all process
// their sections, in stream order, with its one section filter per carousel PID whichever programs
// list it, the memory budget they all draw on, and the output budget of the files they all write.
// The engine holds one for its scans (one scan runs at a time, and every handler of an input goes
// before the next input begins) and starts its output budget afresh as each scan starts; a
// handler made without one has its own.

#include <cstdint>
#include <memory>

#include "engine/core/common/OutputBudget.h"
#include "engine/handlers/carousel/CarouselDispatch.h"
#include "engine/handlers/carousel/CarouselMemory.h"

namespace orv {

struct CarouselScanShare {
    // What the carousels of a scan write at most together: module files, object carousel files,
    // stream objects' text files and the decoded forms of files (MHEG-5 text trees, TV-Anytime
    // fragments). A file that does not fit what is left is not written; its carousel counts it.
    // Far above what a carousel of a real capture writes (a few thousand files, some tens of
    // megabytes, for every program that lists it), so that only a stream made to fill the drive
    // meets it.
    static constexpr OutputLimits kOutputLimits{uint64_t(1) << 30, 100000};

    explicit CarouselScanShare(uint64_t memoryBytes = CarouselMemoryBudget::kScanBytes,
                               const OutputLimits& outputLimits = kOutputLimits)
        : memory(memoryBytes), output(outputLimits)
    {
    }

    CarouselMemoryBudget memory;
    OutputBudget output;
    std::shared_ptr<CarouselDispatch> dispatch = std::make_shared<CarouselDispatch>();
};

}  // namespace orv
