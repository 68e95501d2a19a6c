#pragma once

// Keeps the files of many writers going while only a bounded number of them is open at once. A
// damaged stream with bit-flipped PIDs and random table_ids can ask for tens of thousands of dump
// files; opening them all would exhaust the process's file descriptors and make unrelated outputs
// fail. Each writer that holds an OutputFile is a member: before its file is opened (or opened
// again) it reserves a place, and when every place is taken the budget suspends the member used
// least recently (OutputFile::suspend: buffer written out, descriptor closed, buffer freed); that
// member's next write opens its file again to append.
//
// Locking: every member guards its file with its own mutex, which it holds while it writes and
// while it reserves. The budget takes a victim's mutex only with try_lock, so no thread ever waits
// for another member while it holds the budget; a member busy writing is passed over. The victim's
// file is suspended (its buffer written out) after the budget's mutex is let go. When every other
// open member is busy at that instant, the reservation goes through over the limit, by at most the
// number of threads reserving at that moment, and the next reservation brings the count back down.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace orv {

class OutputFile;

class OpenFileBudget {
public:
    // A writer whose file the budget may close to make room.
    class Member {
    public:
        Member() = default;
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

    protected:
        ~Member() = default;
        // The mutex under which the member uses its file (held around every reserve and write).
        std::mutex& fileMutex() { return fileMutex_; }

    private:
        friend class OpenFileBudget;
        // Called by the budget with fileMutex() held by the budget: the file to suspend, or null
        // when the member holds none.
        virtual OutputFile* openFile() = 0;

        std::mutex fileMutex_;
        std::atomic<uint64_t> lastUse_{0};
        bool open_ = false;  // under the budget's mutex
    };

    // The budget of the engine's section dump files.
    static constexpr size_t kDumpFileLimit = 256;
    static OpenFileBudget& dumpFiles();

    explicit OpenFileBudget(size_t limit) : limit_(limit == 0 ? 1 : limit) {}
    OpenFileBudget(const OpenFileBudget&) = delete;
    OpenFileBudget& operator=(const OpenFileBudget&) = delete;

    // The member (holding its own mutex) is about to open its file: suspends the least recently used
    // others while the limit is reached, then counts the member as open. Nothing when it is open.
    void reserve(Member& member);
    // The member (holding its own mutex) closed, committed, suspended or lost its file.
    void release(Member& member);
    // The member used its file now (cheap: no lock).
    void touch(Member& member) { member.lastUse_.store(clock_.fetch_add(1, std::memory_order_relaxed) + 1,
                                                       std::memory_order_relaxed); }

    size_t limit() const { return limit_; }
    size_t openCount() const;
    // The most members open at once since the budget was made (or since resetPeak).
    size_t peakOpen() const;
    void resetPeak();

private:
    // A member taken out of the open ones, its mutex held.
    struct Taken {
        Member* member = nullptr;
        std::unique_lock<std::mutex> lock;
    };
    // Under mutex_: the least recently used open member other than keep whose mutex is free, taken
    // out of the open ones; none when every other one is busy.
    Taken takeOldest(Member& keep);

    const size_t limit_;
    mutable std::mutex mutex_;
    std::vector<Member*> open_;
    size_t peak_ = 0;
    std::atomic<uint64_t> clock_{0};
};

}  // namespace orv
