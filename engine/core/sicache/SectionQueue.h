#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace orv {

// The sections the packet router assembled for the SI cache (the PMT PIDs of the listed programs),
// from the demux read thread, where they come under the router lock, to whoever routes them into
// the collectors under the cache lock (the demux read thread's pump, or the "SICache" thread). Its
// own lock is held only to add a section or to take them all, never with another lock taken in it;
// one flag says, without the lock, whether any wait.
class SectionQueue {
public:
    struct Section {
        uint16_t pid = 0;
        uint8_t crcOk = 0;
        std::span<const uint8_t> bytes;
    };

    // What was taken at once, in the order the sections came; valid until the next take into it.
    class Batch {
    public:
        size_t size() const { return entries_.size(); }
        Section operator[](size_t i) const
        {
            const Entry& entry = entries_[i];
            return {entry.pid, entry.crcOk, {bytes_.data() + entry.offset, entry.length}};
        }

    private:
        friend class SectionQueue;
        struct Entry {
            uint16_t pid = 0;
            uint8_t crcOk = 0;
            uint32_t offset = 0;
            uint32_t length = 0;
        };
        std::vector<Entry> entries_;
        std::vector<uint8_t> bytes_;
    };

    // Copies the section in; true when the queue was empty before (whoever routes them is to be
    // woken), false when others wait already.
    bool push(uint16_t pid, std::span<const uint8_t> section, uint8_t crcOk);
    // Every section waiting, into batch (what batch held before is dropped); the queue is empty
    // after. Nothing, at once, when none waits.
    void takeInto(Batch& batch);
    // Drops every section waiting.
    void clear();
    // Whether sections wait (cheap: no lock).
    bool waiting() const { return waiting_.load(std::memory_order_acquire); }

private:
    std::mutex mutex_;
    Batch queued_;
    std::atomic<bool> waiting_{false};
};

}  // namespace orv
