#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/model/violations/ViolationSink.h"

namespace orv {

// A violation sink whose rows wait, for rows that come from any thread at any time (the files the
// engine could not write): listed as they come they would follow the timing of the threads and
// change order from one run to the next. Reported here, each finding is counted at once (the scan
// progress shows it live) and its row is kept; the owner hands the rows on, ordered by rule id and
// text, at a point of the scan that comes in the same order on every run. Handing over while
// reports still come keeps the later ones for the next.
//
// It keeps every row (which rows a bound kept would follow the timing of the threads); the rows
// handed over pass the log's bound of their rule. The rows of the stream handlers, which each
// report from one thread in stream order, wait in a HeldRowStore instead.
class HeldViolationSink final : public ViolationSink {
public:
    // target: where the rows go (borrowed; null drops them).
    explicit HeldViolationSink(ViolationSink* target);

    // One more scanned item, at once.
    void countItem() override;
    // Counted at once; the row is kept.
    void vreport(const char* ruleId, int32_t severity, const char* format, va_list args) override;

    // Lists every row held, ordered by rule id and text, and forgets it.
    void handOverSorted();

    // Rows held now.
    size_t heldRows() const;

private:
    struct Row {
        std::string ruleId;
        int32_t severity;
        std::string text;
    };

    ViolationSink* target_;
    mutable std::mutex mutex_;
    std::vector<Row> rows_;
};

}  // namespace orv
