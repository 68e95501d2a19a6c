#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/model/violations/ViolationSink.h"

namespace orv {

// Where the rows of the stream handlers of the components wait until their handlers have stopped.
// Handlers report from threads of their own (their workers, the scan's carousel thread), so rows
// listed as they come would follow the timing of the threads. Each handler reports through a Sink
// of its own, which counts each finding at once (the scan progress shows it live); its rows wait
// here and are listed once it is handed over (its handler stopped): each handler's rows together
// and in the order it reported them, the handlers in the order their sinks were made (their rank;
// the components are made on one thread, in stream order). A sink handed over while one made
// before it has not been waits for it: the rows are listed in rank order only.
//
// What waits is bounded by what the log can still list, whatever number of handlers report: of
// each rule the store holds at most the room the log has left for it (its bound of a rule's rows
// less the rows of that rule listed already), and of the findings reported it keeps those that come
// first in rank order (lowest rank, then earliest report of the sink), so that which rows it holds
// never depends on which thread reported first. A stream whose hundreds of handlers repeat one
// finding without end (carousels whose every DII names taps that lead nowhere) holds one bound of
// rows, not one per handler. The findings not kept are added, when their sink's rows are listed,
// to their rule's count in the log: one row at the end of the scan says how many more there were.
//
// Any thread may report; sinks are made on one thread. Lock order: the store, then the log.
class HeldRowStore {
public:
    class Sink;

    // target: where the rows go (borrowed; null: no sink is made).
    explicit HeldRowStore(ViolationSink* target);
    HeldRowStore(const HeldRowStore&) = delete;
    HeldRowStore& operator=(const HeldRowStore&) = delete;

    // The sink of the next handler, ranked after every sink made before it; null without a target.
    // It must not outlive the store.
    std::unique_ptr<Sink> newSink();

    // Rows held now, and the most held at once since the store was made (what its memory follows).
    size_t heldRows() const;
    size_t peakHeldRows() const;

private:
    // A finding's place: the rank of its sink, then the order of the report.
    using Key = std::pair<uint64_t, uint64_t>;
    struct Row {
        int32_t severity;
        std::string text;
    };
    // The findings of one rank that are not held: how many, and the severity of the first of them
    // in the order reported (the severity the log's count row takes when they are the first past
    // its rows).
    struct Dropped {
        uint64_t findings = 0;
        uint64_t first = UINT64_MAX;
        int32_t severity = 0;
    };
    struct Rule {
        std::map<Key, Row> held;
        std::map<uint64_t, Dropped> dropped;  // by rank
    };

    void report(uint64_t rank, const char* ruleId, int32_t severity, const char* format, va_list args);
    void handOver(uint64_t rank);
    // With the lock held: the finding at `key` is not held.
    static void drop(Rule& rule, const Key& key, int32_t severity);
    // With the lock held: the rule holds no more than `room` rows, its last ones dropped.
    void trim(Rule& rule, size_t room);
    // With the lock held: lists the rows of the rank in the order reported, then adds its findings
    // not held to their rules' counts.
    void list(uint64_t rank);

    ViolationSink* target_;
    mutable std::mutex mutex_;
    uint64_t nextRank_ = 0;    // of the next sink made
    uint64_t nextListed_ = 0;  // the lowest rank whose rows are not listed yet
    std::set<uint64_t> waiting_;  // ranks handed over whose rows wait for a lower rank
    uint64_t reports_ = 0;        // the order of the next report
    std::map<std::string, Rule, std::less<>> rules_;
    size_t held_ = 0;
    size_t peak_ = 0;
};

// The sink of one handler: each report is counted at once and its row waits in the store.
class HeldRowStore::Sink final : public ViolationSink {
public:
    // Hands over when it was not.
    ~Sink() override;

    // One more scanned item, at once.
    void countItem() override;
    void vreport(const char* ruleId, int32_t severity, const char* format, va_list args) override;

    // The handler reports no more: its rows are listed as soon as those of every sink made before
    // it are. Once only; a finding reported later is counted as one not listed.
    void handOver();

private:
    friend class HeldRowStore;
    Sink(HeldRowStore& store, uint64_t rank) : ViolationSink(nullptr, nullptr), store_(store), rank_(rank) {}

    HeldRowStore& store_;
    uint64_t rank_;
};

}  // namespace orv
