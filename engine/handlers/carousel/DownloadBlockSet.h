#pragma once

// The DownloadDataBlocks of one carousel seen so far, by (downloadId, moduleId, moduleVersion,
// blockNumber): a carousel repeats every block each cycle, and a record of each block that is
// written once per cycle would grow with the length of the input. One bit per block number up to
// the highest seen, per (download, module, version).
//
// Memory is bounded: once the set holds its budget (or the carousel's memory account cannot give
// more), a block it has not recorded is refused (counted) rather than taken as new, so a hostile
// stream that names endless module versions and block numbers cannot make it grow.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/handlers/carousel/CarouselMemory.h"

namespace orv {

class DownloadBlockSet {
public:
    static constexpr uint64_t kDefaultBudgetBytes = 16ull << 20;
    // What one (download, module, version) costs besides its bits (the map's node and vector).
    static constexpr uint64_t kEntryOverheadBytes = 64;

    explicit DownloadBlockSet(uint64_t budgetBytes = kDefaultBudgetBytes) : budget_(budgetBytes) {}
    DownloadBlockSet(const DownloadBlockSet&) = delete;
    DownloadBlockSet& operator=(const DownloadBlockSet&) = delete;

    // The account the set's memory is taken from as well, set before the first block. What the
    // set took stays taken until the account goes with its carousel handler: the set is dropped
    // when the carousel's documents close, while other carousels of the scan may still work.
    void setMemory(CarouselMemoryAccount* memory) { memory_ = memory; }

    // True the first time the block is seen (it is recorded); false for a block seen before and
    // for one the budget cannot record.
    bool insert(uint32_t downloadId, uint16_t moduleId, uint8_t moduleVersion, uint16_t blockNumber);

    // Bytes the set holds by its own count.
    uint64_t heldBytes() const { return held_; }
    uint32_t refusedCount() const { return refused_; }

private:
    uint64_t budget_;
    CarouselMemoryAccount* memory_ = nullptr;
    uint64_t held_ = 0;
    uint32_t refused_ = 0;
    // (downloadId << 24 | moduleId << 8 | moduleVersion) -> one bit per block number.
    std::unordered_map<uint64_t, std::vector<uint64_t>> blocks_;
};

}  // namespace orv
