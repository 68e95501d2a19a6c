#pragma once

// What one carousel may hold. A DII only announces modules: memory is taken when blocks really
// arrive, and what a hostile or broken carousel announces can never make the handler take more
// than these limits; all the carousels of a scan together hold no more than their memory budget
// (CarouselMemory.h). Whatever a limit refuses is counted at the carousel's output sink.

#include <cstddef>
#include <cstdint>

namespace orv {

struct CarouselLimits {
    // Largest module (moduleSize) and largest inflated module (original_size) assembled.
    uint32_t maxModuleSize = 64u << 20;
    // More blocks than a 16-bit blockNumber can name: the module can never be whole.
    uint32_t maxBlockCount = 65535;
    // DownloadDataBlocks that arrive before the first DII of their download are held (this many
    // message bytes at most) and assembled once that DII arrives: a capture that starts in the
    // middle of a carousel cycle still gives the modules whose blocks it holds.
    uint64_t earlyBlockBudget = 16ull << 20;
    // downloadIds with module registries, and module assemblers over all of them.
    uint32_t maxDownloads = 256;
    uint32_t maxAssemblers = 65536;
    // Objects of the object tree and the file content bytes they hold.
    uint32_t maxObjects = 1000000;
    uint64_t contentBudget = 512ull << 20;
    // Entries (folders, files, stream objects) one export writes at most.
    uint32_t maxExportEntries = 100000;
};

}  // namespace orv
