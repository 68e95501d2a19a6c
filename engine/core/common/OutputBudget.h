#pragma once

// What the files of one kind of stream handler may take of the output drive in one scan, over
// every handler of that kind: at most so many bytes and so many files. A file is taken whole before
// it is written, so one that does not fit what is left is never started; nothing is ever cut to
// fit. The files first: a file refused for their count never counts its bytes, and whichever
// thread comes first, the files and bytes taken never pass the limits. Every operation may be
// called from any thread.

#include <atomic>
#include <cstdint>

namespace orv {

struct OutputLimits {
    uint64_t bytes = 0;
    uint32_t files = 0;
};

class OutputBudget {
public:
    explicit OutputBudget(const OutputLimits& limits) : limits_(limits) {}
    OutputBudget(const OutputBudget&) = delete;
    OutputBudget& operator=(const OutputBudget&) = delete;

    // Takes bytes and files when both fit what is left; false, nothing taken, otherwise.
    bool take(uint64_t bytes, uint32_t files = 1);
    // Gives back bytes taken and not used (a writer that took room for the most it could write).
    void give(uint64_t bytes);
    // For a writer that learns only afterwards what it wrote: it took `taken` bytes before writing
    // and wrote `written`. Gives back what it did not use, or takes what it wrote past them while
    // the budget has room; false when it had none (the writer then stops: what it wrote stays).
    bool settle(uint64_t taken, uint64_t written);
    // Starts a scan: nothing taken.
    void reset();

    const OutputLimits& limits() const { return limits_; }
    uint64_t bytes() const { return bytes_.load(std::memory_order_relaxed); }
    uint32_t files() const { return files_.load(std::memory_order_relaxed); }
    // The bytes still left (a writer that learns its size only as it writes stops there).
    uint64_t bytesLeft() const { return limits_.bytes - bytes(); }

private:
    const OutputLimits limits_;
    std::atomic<uint64_t> bytes_{0};
    std::atomic<uint32_t> files_{0};
};

}  // namespace orv
