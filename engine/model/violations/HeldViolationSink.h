#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/model/violations/RuleRowBound.h"
#include "engine/model/violations/ViolationSink.h"

namespace orv {

// A violation sink whose rows wait. Stream handlers report from threads of their own (their
// workers, the scan's carousel thread), so rows listed as they come would follow the timing of the
// threads and change order from one run to the next. Reported here, each finding is counted at
// once (the scan progress shows it live) and its row is kept; the owner hands the rows on at a
// point of the scan that comes in the same order on every run:
// - handOver: in the order reported (the sink of one handler, whose rows come from one thread at
//   a time and in stream order; its owner hands them on once the handler has stopped);
// - handOverSorted: ordered by rule id and text (rows that come from any thread).
// Any thread may report; handing over while reports still come keeps the later ones for the next.
//
// What it holds is bounded (RuleRowBound): of one rule it keeps the first rowsPerRule rows, so that
// a stream that repeats a finding without end (a carousel whose every new DII names taps that lead
// nowhere) takes neither memory nor listing time in proportion to its length. A finding past them
// is still counted at once, as every other, and the rows handed over end with one row per such
// rule that says how many more there were ("and 12345 more of this rule, not listed").
class HeldViolationSink final : public ViolationSink {
public:
    // Rows of one rule a stream handler's sink keeps: far more than a real stream gives of one rule.
    static constexpr size_t kRowsPerRule = 100;
    // Keeps every row.
    static constexpr size_t kEveryRow = RuleRowBound::kEveryRow;

    // target: where the rows go (borrowed; null drops them). rowsPerRule: rows of one rule kept
    // until the next hand-over; kEveryRow for a sink whose rows the hand-over sorts (which rows a
    // bound keeps would follow the timing of the threads).
    explicit HeldViolationSink(ViolationSink* target, size_t rowsPerRule = kRowsPerRule);

    // One more scanned item, at once.
    void countItem() override;
    // Counted at once; the row is kept while its rule has fewer than rowsPerRule rows held.
    void vreport(const char* ruleId, int32_t severity, const char* format, va_list args) override;

    // Lists every row held, and forgets it: in the order reported, or ordered by rule id and text;
    // then the count of each rule's findings not kept.
    void handOver();
    void handOverSorted();

    // Rows held now (what the sink's memory follows).
    size_t heldRows() const;

private:
    struct Row {
        std::string ruleId;
        int32_t severity;
        std::string text;
    };
    struct Held {
        std::vector<Row> rows;
        RuleRowBound rules;  // the findings of each rule since the last hand-over
    };
    Held take();
    // Lists the "and N more" rows of the rules that had findings past their rows.
    void listMore(const std::vector<RuleRowBound::Rule>& rules);

    ViolationSink* target_;
    mutable std::mutex mutex_;
    Held held_;
};

}  // namespace orv
