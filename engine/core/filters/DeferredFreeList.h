#pragma once

// Blocks that a consumer may still reach after their owner let them go (a released section or PES
// filter, named by messages still queued or by an accessor still being read) are kept here until
// the end of the scan, when nothing reaches them any more. One list for the process, made on first
// use and never freed. It takes its own lock (filters are released on any thread while the scan
// thread may free the list) and grows as far as a scan needs.

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace orv {

class DeferredFreeList {
public:
    DeferredFreeList() = default;
    DeferredFreeList(const DeferredFreeList&) = delete;
    DeferredFreeList& operator=(const DeferredFreeList&) = delete;

    // The process-wide list.
    static DeferredFreeList& instance();

    // Keeps the block until the next freeAllDeferred (a null block is ignored). The block is
    // destroyed through its shared owner, so a holder that still shares it keeps it alive longer.
    void addDeferredFree(std::shared_ptr<void> block);
    // Lets go of every block held (destroyed outside the lock, in the order they were added).
    void freeAllDeferred();
    size_t count() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<void>> blocks_;
};

// Frees every block deferred so far on the process-wide list; the scan driver calls it at the end
// of every scan.
void freeDeferredAllocations();

} // namespace orv
