#pragma once

#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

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
class HeldViolationSink final : public ViolationSink {
public:
    // target: where the rows go (borrowed; null drops them).
    explicit HeldViolationSink(ViolationSink* target);

    // One more scanned item, at once.
    void countItem() override;
    // Counted at once; the row is kept.
    void vreport(const char* ruleId, int32_t severity, const char* format, va_list args) override;

    // Lists every row held, and forgets it: in the order reported, or ordered by rule id and text.
    void handOver();
    void handOverSorted();

private:
    struct Row {
        std::string ruleId;
        int32_t severity;
        std::string text;
    };
    std::vector<Row> take();

    ViolationSink* target_;
    std::mutex mutex_;
    std::vector<Row> rows_;
};

}  // namespace orv
