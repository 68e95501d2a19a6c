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
// What it holds is bounded (RuleRowBound) by the one bound of the rows of a rule, the log's: of
// one rule it keeps as many rows as the log lists of one rule (more could never be listed), so
// that a stream that repeats a finding without end (a carousel whose every new DII names taps that
// lead nowhere) takes neither memory nor listing time in proportion to its length. A finding past
// them is still counted at once, as every other. The rows handed over pass the log's bound of
// their rule, which all sinks and the rules share, and the findings not kept are added to the
// count of the one row at the end of the scan that says how many more there were ("and 12345 more
// of this rule, not listed").
class HeldViolationSink final : public ViolationSink {
public:
    // What a sink keeps of one rule until the next hand-over.
    enum class Hold {
        AsListed,  // as many rows as the target lists of one rule (its rowsPerRule)
        Every,     // every row: a sink whose rows the hand-over sorts (which rows a bound kept
                   // would follow the timing of the threads)
    };

    // target: where the rows go (borrowed; null drops them).
    explicit HeldViolationSink(ViolationSink* target, Hold hold = Hold::AsListed);

    // One more scanned item, at once.
    void countItem() override;
    // Counted at once; the row is kept while its rule has fewer rows held than the sink holds.
    void vreport(const char* ruleId, int32_t severity, const char* format, va_list args) override;

    // Lists every row held, and forgets it: in the order reported, or ordered by rule id and text;
    // then adds each rule's findings not kept to its count of findings not listed.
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
    // Hands the rows on in their order, then the findings past them.
    void list(const Held& held);

    ViolationSink* target_;
    mutable std::mutex mutex_;
    Held held_;
};

}  // namespace orv
