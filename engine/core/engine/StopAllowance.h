#pragma once

// The one allowance of the work a scan still does once it is stopped, so that a Stop returns
// promptly whatever the input carried and whatever the part read completed, while the end of a
// broadcast's input (the developers' captures need at most about a thousand items) is still done
// whole after a Stop during the read. Every step after the Stop is charged by what it does: a table
// by its bytes and elementary streams, a PAT by its programs, a PMT described for the lists by its
// components, a list by its rows. What the allowance does not reach is left out, and each list
// left out or cut short says so in a row (WorkAfterAbort).
//
// Where it is kept: one per engine, in the SI report coordinator, its shares made once with it. It is
// "ScanRunner"'s: begun afresh for each input by the coordinator's onInput, and spent at the end of
// the input by its onEnd; the other threads charge or ask only the share named for them. The
// shares, in the order the work comes; none is charged for another, so one spent never empties
// the next:
// - tables(): the tables still handed on after the Stop (those on their way, the PMTs of programs
//   a Stop kept the engine from asking for). Charged only by the "Searcher" thread, as it takes
//   each table (Searcher::takes); the SI cache's offer of the PMTs not asked for only asks what it
//   has left, so that it hands on no more than the searcher can take. The PAT and the CAT are
//   always taken.
// - endOfInput(): the rules of the tables taken after the Stop (on "Searcher"), then the checks of
//   the services and the exports at the end of the input (on "ScanRunner", once "Searcher" has
//   been joined).
// - model(): made anew for each model a list reads that grows with the programs or services (the
//   program list's, the network list's), as it is built ("ScanRunner").
// - list(): made anew for each list that grows with the programs, components or services, as it is
//   written ("ScanRunner"); one cut short says what it leaves out.
// Not charged at all, as they are bounded by the 8,192 PIDs: the PID usage (each PID's uses
// described once each), the PID list, the PCR list and the health check, written whole after
// every Stop.
// A share is charged by one thread at a time; another thread only asks it (itemsLeft), so the
// shares need no lock.

#include <cstdint>
#include <functional>

#include "engine/core/engine/WorkAfterAbort.h"

namespace orv {

class PmtTable;
class TableObject;

class StopAllowance {
public:
    // Items of the tables handed on after a Stop: some tens of PMTs, or a few SDTs of hundreds of
    // services.
    static constexpr uint64_t kTableItems = 2000;
    // Items of the rules of the tables after a Stop and of the checks and exports at the end of
    // the input: far more than a broadcast's end of input takes in all (a service of the model
    // with its events weighs some tens of microseconds).
    static constexpr uint64_t kEndOfInputItems = 10000;
    // Items of the model one list reads (a program with its components, a transport stream with
    // its services), and of the rows of one list: the programs of 20,000 PMTs with 120,000
    // components in all, and their rows, each.
    static constexpr uint64_t kModelItems = 150000;
    static constexpr uint64_t kListItems = 150000;
    // What a table weighs of the tables' share: one item, one for every kTableBytesPerItem bytes of
    // its sections (its rules, the store and the SI tree walk its loops and descriptors), and
    // kStreamItems for every elementary stream of a PMT (a program component each, which may start
    // a stream handler with its thread, filter and files: a millisecond or two).
    static constexpr uint64_t kTableBytesPerItem = 64;
    static constexpr uint64_t kStreamItems = 80;
    static constexpr uint64_t tableItems(uint64_t bytes, uint64_t streams = 0)
    {
        return 1 + bytes / kTableBytesPerItem + streams * kStreamItems;
    }
    static uint64_t tableItems(const TableObject& table);
    // What describing a PMT for the program list weighs: one item, and one for each of its
    // components.
    static constexpr uint64_t describedPmtItems(uint64_t streams) { return 1 + streams; }
    static uint64_t describedPmtItems(const PmtTable& pmt);

    struct Shares {
        uint64_t tables = kTableItems;
        uint64_t endOfInput = kEndOfInputItems;
        uint64_t model = kModelItems;
        uint64_t list = kListItems;
    };

    // Never stops (until begin).
    StopAllowance() = default;
    StopAllowance(const StopAllowance&) = delete;
    StopAllowance& operator=(const StopAllowance&) = delete;

    // A new input: every share whole, nothing counted until aborted() says the scan is stopped.
    // On "ScanRunner", before the input's first table.
    void begin(std::function<bool()> aborted, const Shares& shares);

    WorkAfterAbort& tables() { return tables_; }
    WorkAfterAbort& endOfInput() { return endOfInput_; }
    const WorkAfterAbort& tables() const { return tables_; }
    const WorkAfterAbort& endOfInput() const { return endOfInput_; }
    // The share of the next model, or of the next list, whole again.
    WorkAfterAbort& nextModel();
    WorkAfterAbort& nextList();
    // The last model's, or list's, share as it was left.
    const WorkAfterAbort& lastModel() const { return model_; }
    const WorkAfterAbort& lastList() const { return list_; }

private:
    std::function<bool()> aborted_;
    Shares shares_;
    WorkAfterAbort tables_;
    WorkAfterAbort endOfInput_;
    WorkAfterAbort model_;
    WorkAfterAbort list_;
};

}  // namespace orv
