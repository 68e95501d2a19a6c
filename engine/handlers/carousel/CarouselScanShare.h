#pragma once

// What every carousel handler of one scan shares: the dispatch thread on which they all process
// their sections, in stream order, with its one section filter per carousel PID whichever programs
// list it, the memory budget they all draw on, the output budget of the files they all write and
// the byte budget of their XML documents. The engine holds one for its scans (one scan runs at a
// time, and every handler of an input goes before the next input begins) and starts its output
// budgets afresh as each scan starts (startScan); a handler made without one has its own.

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

    // What the carousels' documents ("UserNetworkMessages.xml", "StreamEvents.xml") write at most
    // together in a scan, besides their files: as much as the subtitle segment dumps may. A
    // carousel of a real capture writes some megabytes of them; a stream that changes its DIIs
    // every cycle would write about 15 bytes of XML per byte of input.
    static constexpr uint64_t kDocumentBytes = uint64_t(512) << 20;

    explicit CarouselScanShare(uint64_t memoryBytes = CarouselMemoryBudget::kScanBytes,
                               const OutputLimits& outputLimits = kOutputLimits,
                               uint64_t documentBytes = kDocumentBytes)
        : memory(memoryBytes), output(outputLimits), documents({documentBytes, 0})
    {
    }

    // A scan starts: nothing written yet.
    void startScan()
    {
        output.reset();
        documents.reset();
    }

    CarouselMemoryBudget memory;
    OutputBudget output;
    // Bytes only: the documents take no files of the budget.
    OutputBudget documents;
    std::shared_ptr<CarouselDispatch> dispatch = std::make_shared<CarouselDispatch>();
};

}  // namespace orv
