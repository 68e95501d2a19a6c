#pragma once

// What the DVB subtitle handlers of one scan may take together. A stream decides how many regions
// a page has (up to 256, each up to 1920 x 1080) and how often they are drawn: a few kilobytes of
// input could otherwise fill a disk with region bitmaps and hold gigabytes of region buffers.
//
// - Region bitmaps: at most 512 MiB and 50,000 files per scan, over every handler. A bitmap that
//   would pass either is not written.
// - Segment dumps ("SubtitleSegments.xml", one per handler): at most 512 MiB per scan, over every
//   handler, besides the bitmaps (a long capture's dump never takes the room of its bitmaps). A
//   segment whose element would pass it is not dumped, nor is any later one of its handler: the
//   dump ends there, a complete document of the segments before.
// - Region buffers: memory is taken only for a region that is drawn into (2-bit and 4-bit
//   regions; 8-bit regions keep no pixels), at most 8 MiB for the regions of one page (four
//   full-HD displays of 8-bit pixels) and 32 MiB for those of every page of the scan. A region
//   refused its buffer is not drawn until it is configured again.
//
// Each handler counts what it refused (the SUBTITLES row says so), and the first refusal of each
// kind in a scan is reported as one "VIOLATIONS" row. Shared by every subtitle handler of an
// engine and reset as each scan starts; every operation may be called from any worker.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/core/common/OutputBudget.h"

namespace orv {

// The engine's limits (above); tests reach smaller ones faster.
struct SubtitleLimits {
    uint64_t bitmapBytes = uint64_t(512) << 20;
    uint32_t bitmapFiles = 50000;
    uint64_t segmentDumpBytes = uint64_t(512) << 20;
    size_t pageRegionBytes = size_t(8) << 20;
    size_t regionBytes = size_t(32) << 20;
};

class SubtitleBudget {
public:
    using Limits = SubtitleLimits;

    explicit SubtitleBudget(const Limits& limits = {})
        : limits_(limits),
          bitmaps_({limits.bitmapBytes, limits.bitmapFiles}),
          dumps_({limits.segmentDumpBytes, std::numeric_limits<uint32_t>::max()})
    {
    }

    // What a refusal tells its caller.
    enum class Refusal {
        None,   // taken
        First,  // refused, the first refusal of this kind in the scan (to be reported)
        Again,  // refused
    };

    // Starts a scan: nothing written or refused yet. Region memory still held is kept (every
    // handler of the last scan has given its regions back by then).
    void reset();

    // A bitmap file of bytes bytes about to be written.
    Refusal takeBitmap(uint64_t bytes);
    // Bytes about to go into a segment dump (its file is not counted: there is one per handler).
    Refusal takeSegmentDump(uint64_t bytes);
    // Region buffer memory about to be allocated (the page checks its own share first), and given
    // back when the buffer goes.
    Refusal takeRegionMemory(size_t bytes);
    void giveRegionMemory(size_t bytes);
    // A refusal by a page's own share, counted as the scan's.
    Refusal refusePageMemory();

    const Limits& limits() const { return limits_; }
    uint64_t bitmapBytes() const { return bitmaps_.bytes(); }
    uint32_t bitmapFiles() const { return bitmaps_.files(); }
    uint64_t segmentDumpBytes() const { return dumps_.bytes(); }
    size_t regionBytes() const { return regionBytes_.load(std::memory_order_relaxed); }

private:
    Refusal refused(std::atomic<bool>& reported);

    const Limits limits_;
    OutputBudget bitmaps_;
    OutputBudget dumps_;
    std::atomic<size_t> regionBytes_{0};
    std::atomic<bool> bitmapRefused_{false};
    std::atomic<bool> dumpRefused_{false};
    std::atomic<bool> memoryRefused_{false};
};

}  // namespace orv
