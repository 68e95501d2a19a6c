#pragma once

// How much of the work at the end of an input is still done once the scan is aborted. That work
// grows with what the input carried (tables fed to the model, transport streams and services built
// and checked, list rows, elements of the exports), so each of its loops asks before every item
// whether to go on: until the scan is aborted, always; after it, while the items done since the
// abort stay within the allowance. Stop then returns promptly whatever the input, while the end of
// a broadcast's input (the developers' captures need at most about a thousand items) is still done
// whole after an abort during the read.
//
// The first item refused stops its loop, and every later step of the end of the input is left out:
// a list not filled says so in one row (none that says it found nothing), a document cut short is
// not put in place, and no sum or absence is claimed from work that was not done.
//
// The health check and the PID list come first: they are done within an allowance of their own
// (kFirstListItems), so whatever the rules of the tables after the abort and the rest of the end
// of the input took, a stopped scan still says how its stream fared and what its PIDs carried.
//
// The tables the part read completed and the searcher hands on after the abort (those still on
// their way, the PMTs of the programs the Stop kept the engine from asking for) are
// taken within an allowance of their own too (kTableItems, each table weighing tableItems of its
// bytes and elementary streams): what it does not reach is never taken, and is said to have been
// read (a PMT) or keeps the findings from being called complete. So however many tables the part
// read completed, the end of the input still has its own allowance for what was taken.
//
// Used by the one thread that ends the input ("ScanRunner"); the abort may come from any thread.

#include <cstdint>
#include <functional>
#include <utility>

namespace orv {

class TableObject;

class WorkAfterAbort {
public:
    // Items the end of an input still does after an abort: far more than a broadcast's end of input
    // takes in all, and at most some hundreds of milliseconds of work (a service of the model with
    // its events weighs some tens of microseconds).
    static constexpr uint64_t kItems = 10000;
    // Items of the health check and the PID list after an abort, apart from kItems: the PID usage
    // of the PAT and of the PMT of every program a PAT can list (a few tens of milliseconds), and a
    // row for every PID and every PID the tables name.
    static constexpr uint64_t kFirstListItems = 2 * 65536 + 2 * 8192;
    // Items of the tables handed on after an abort (some tens of milliseconds): some tens of PMTs,
    // or a few SDTs of hundreds of services.
    static constexpr uint64_t kTableItems = 2000;
    // What a table weighs: one item, one for every kTableBytesPerItem bytes of its sections (its
    // rules, the store and the SI tree walk its loops and descriptors), and kStreamItems for every
    // elementary stream of a PMT (a program component each, which may start a stream handler with
    // its thread, filter and files: a millisecond or two).
    static constexpr uint64_t kTableBytesPerItem = 64;
    static constexpr uint64_t kStreamItems = 80;
    static constexpr uint64_t tableItems(uint64_t bytes, uint64_t streams = 0)
    {
        return 1 + bytes / kTableBytesPerItem + streams * kStreamItems;
    }

    // Never stops.
    WorkAfterAbort() = default;
    // aborted: whether the scan is aborted (asked before each item while it is not).
    WorkAfterAbort(std::function<bool()> aborted, uint64_t items)
        : aborted_(std::move(aborted)), allowance_(items), left_(items)
    {
    }

    // Whether the next item, which weighs `items`, is done; after the abort it counts against the
    // allowance. Once false, false for good.
    bool next(uint64_t items = 1)
    {
        if (stopped_ || !isCounting())
            return !stopped_;
        if (items > left_) {
            stopped_ = true;
            return false;
        }
        left_ -= items;
        return true;
    }
    // Counts what an item done weighed beyond what next() was told, where that is known only once
    // it is done (a transport stream, by the services it turned out to have).
    void count(uint64_t items)
    {
        if (!stopped_ && isCounting())
            left_ -= items < left_ ? items : left_;
    }
    // What is left needed work that was cut short (the PID usage the lists read): it is left out.
    void leaveOutTheRest() { stopped_ = true; }
    // An item was refused: the rest of the end of the input is left out.
    bool stopped() const { return stopped_; }
    // What the items done since the abort weighed.
    uint64_t itemsAfterAbort() const { return allowance_ - left_; }
    // What the allowance has left (all of it until the abort; nothing once an item was refused).
    uint64_t itemsLeft() const { return stopped_ ? 0 : left_; }
    // The whole allowance (as made; it never changes).
    uint64_t allowance() const { return allowance_; }

private:
    bool isCounting()
    {
        if (!counting_ && aborted_ && aborted_())
            counting_ = true;
        return counting_;
    }

    std::function<bool()> aborted_;
    uint64_t allowance_ = 0;
    uint64_t left_ = 0;
    bool counting_ = false;
    bool stopped_ = false;
};

// What a table weighs of the allowance of the tables handed on after an abort
// (WorkAfterAbort::tableItems of its sections' bytes and, of a PMT, its elementary streams).
uint64_t tableItems(const TableObject& table);

// A loop's question when it may be given no allowance (null: never stops).
inline bool nextItem(WorkAfterAbort* work, uint64_t items = 1)
{
    return work == nullptr || work->next(items);
}

inline void countItems(WorkAfterAbort* work, uint64_t items)
{
    if (work != nullptr)
        work->count(items);
}

inline bool workStopped(const WorkAfterAbort* work)
{
    return work != nullptr && work->stopped();
}

}  // namespace orv
