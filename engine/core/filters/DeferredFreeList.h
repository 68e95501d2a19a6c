#pragma once

// Blocks that a consumer may still reach after their owner let them go (a released section or PES
// filter, named by a message its consumer has already taken, or by an accessor still being read)
// are kept here until nothing can reach them any more. One list for the process, made on first
// use and never freed. It takes its own lock (filters are released on any thread while the scan
// thread may free the list).
//
// A block given with the progress of the queue its messages went to is freed during the scan, as
// soon as that queue's consumer has begun a pop after the block was let go: it has then finished
// with every message it took that could name the block. Every addition frees the blocks that have
// come out of reach, so a scan that closes filter after filter holds only those its consumers have
// not moved past. A block given without a progress is kept to the end of the scan.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orv {

class ConsumerProgress;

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
    // Keeps the block until consumer has begun more pops than it had when this is called (the
    // caller has already made sure that no message the consumer takes from now on names the
    // block), or until the next freeAllDeferred. A null consumer keeps it to the end of the scan.
    void addDeferredFree(std::shared_ptr<void> block, std::shared_ptr<const ConsumerProgress> consumer);
    // Frees the blocks whose consumer has moved past (every addition does this too).
    void freeOutOfReach();
    // Lets go of every block held (destroyed outside the lock, in the order they were added).
    void freeAllDeferred();
    size_t count() const;

private:
    struct Entry {
        std::shared_ptr<void> block;
        std::shared_ptr<const ConsumerProgress> consumer;  // null: to the end of the scan
        uint64_t popsAtRelease = 0;
    };
    // Adds the entry and takes out those whose consumer has moved past (to be destroyed by the
    // caller, outside the lock).
    std::vector<Entry> addAndCollect(Entry entry);

    mutable std::mutex mutex_;
    std::vector<Entry> blocks_;
};

// Frees every block deferred so far on the process-wide list; the scan driver calls it at the end
// of every scan.
void freeDeferredAllocations();

} // namespace orv
