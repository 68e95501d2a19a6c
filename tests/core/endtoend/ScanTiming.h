#pragma once

// The engine's waits for a test scan: every poll shortened a thousandfold, so that a whole scan of
// a capture takes milliseconds, but the waits after which the engine goes on without a slow part
// of the pipeline (the hand-off of a section's tables to the searcher, the drain of the packet ring
// at the end of the file, the demultiplexer's letting go of a stopped input and the filter
// manager's drain before the stream handlers stop) keep their production lengths: giving up there
// early would change what is delivered, which is what these tests look at.

#include <chrono>
#include <vector>

#include "engine/core/runtime/Timing.h"

namespace orv::test {

class FastScanTiming {
public:
    FastScanTiming()
    {
        keep(timing::tableHandOffLimit);
        keep(timing::readerDrainFirst);
        keep(timing::readerDrainStep);
        keep(timing::readerStopLimit);
        keep(timing::filterDrainLimit);
    }
    ~FastScanTiming()
    {
        for (TimingSetting* setting : kept_)
            setting->restore();
    }
    FastScanTiming(const FastScanTiming&) = delete;
    FastScanTiming& operator=(const FastScanTiming&) = delete;

private:
    void keep(TimingSetting& setting)
    {
        setting.set(std::chrono::milliseconds(setting.defaultMs()));
        kept_.push_back(&setting);
    }

    timing::ScopedScale scale_{0.001};
    std::vector<TimingSetting*> kept_;
};

}  // namespace orv::test
