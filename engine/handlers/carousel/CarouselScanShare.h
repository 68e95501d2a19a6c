#pragma once

// What every carousel handler of one scan shares: the dispatch thread on which they all process
// their sections, in stream order, with its one section filter per carousel PID whichever programs
// list it, and the memory budget they all draw on. The engine's handler
// makers hold one for the engine's scans (one scan runs at a time, and every handler of an input
// goes before the next input begins); a handler made without one has its own.

#include <cstdint>
#include <memory>

#include "engine/handlers/carousel/CarouselDispatch.h"
#include "engine/handlers/carousel/CarouselMemory.h"

namespace orv {

struct CarouselScanShare {
    explicit CarouselScanShare(uint64_t memoryBytes = CarouselMemoryBudget::kScanBytes) : memory(memoryBytes) {}

    CarouselMemoryBudget memory;
    std::shared_ptr<CarouselDispatch> dispatch = std::make_shared<CarouselDispatch>();
};

}  // namespace orv
