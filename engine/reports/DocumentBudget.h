#pragma once
// What one kind of document of the SI tree report may take of a scan. A piece (a table, a whole
// schedule document) is weighed before it is written (MeteredTreeDoc) and written only when it
// fits what is left; once one does not, it and every later piece of the scan are left out, so the
// documents stay within the limit and end well-formed. The pieces left out are counted for the
// scan and for the input, and the end of an input that left any out says so in one "VIOLATIONS"
// row.

#include <cstdint>
#include <string>

#include "engine/core/common/OutputBudget.h"

namespace orv {

class ViolationSink;

class DocumentBudget {
public:
    // The row's words: "<what> of <input>: <n> <pieces> not written, the scan's <limitName> limit
    // (<KiB> KiB) was reached".
    struct Row {
        const char* ruleId;
        const char* what;
        const char* pieces;
        const char* limitName;
    };

    DocumentBudget(uint64_t bytes, const Row& row) : bytes_(OutputLimits{bytes, 0}), row_(row) {}
    DocumentBudget(const DocumentBudget&) = delete;
    DocumentBudget& operator=(const DocumentBudget&) = delete;

    // A scan starts: nothing taken, nothing left out.
    void reset();
    // An input starts: none of its pieces left out yet.
    void startInput() { notWrittenOfInput_ = 0; }
    // Whether a piece may still be weighed: false, the piece counted as left out, once one did not
    // fit.
    bool admits();
    // Takes a weighed piece: false, the piece counted as left out and every later one refused,
    // when it does not fit what is left.
    bool take(uint64_t bytes);
    // Takes what every document of an input holds however many pieces it gets (its frame): false,
    // every piece refused, when it does not fit.
    bool reserve(uint64_t bytes);
    // Gives back a piece taken and then not written.
    void give(uint64_t bytes) { bytes_.give(bytes); }
    // The row of the input, when it left pieces out (sink: none, no row); the next input counts
    // afresh.
    void endInput(ViolationSink* sink, const std::string& inputName);

    uint64_t limit() const { return bytes_.limits().bytes; }
    // Taken in this scan, and the pieces left out of it.
    uint64_t bytes() const { return bytes_.bytes(); }
    uint32_t notWritten() const { return notWritten_; }

private:
    void leaveOut();

    OutputBudget bytes_;
    Row row_;
    bool reached_ = false;
    uint32_t notWritten_ = 0;         // in this scan
    uint32_t notWrittenOfInput_ = 0;  // of the input now open
};

}  // namespace orv
