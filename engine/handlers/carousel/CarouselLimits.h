#pragma once

// What one carousel may hold in memory. A DII only announces modules: memory is taken when blocks
// really arrive, and what a hostile or broken carousel announces can never make the handler take
// more than these limits. Whatever a limit refuses is counted at the carousel's output sink.

#include <cstddef>
#include <cstdint>

namespace orv {

struct CarouselLimits {
    // Largest module (moduleSize) and largest inflated module (original_size) assembled.
    uint32_t maxModuleSize = 64u << 20;
    // More blocks than a 16-bit blockNumber can name: the module can never be whole.
    uint32_t maxBlockCount = 65535;
    // Bytes held by all modules in assembly of the carousel at once (module buffers and block
    // flags). A module whose first block would pass it waits until other modules are done.
    uint64_t assemblyBudget = 256ull << 20;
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

// Bytes reserved by the modules in assembly of one carousel (worker thread only).
class AssemblyBudget {
public:
    explicit AssemblyBudget(uint64_t limit) : limit_(limit) {}

    bool reserve(uint64_t bytes)
    {
        if (bytes > limit_ - used_)
            return false;
        used_ += bytes;
        return true;
    }
    void release(uint64_t bytes) { used_ -= bytes < used_ ? bytes : used_; }
    uint64_t used() const { return used_; }
    uint64_t limit() const { return limit_; }

private:
    uint64_t limit_;
    uint64_t used_ = 0;
};

}  // namespace orv
