/*
 * Keeps the byte budget of one kind of document over a whole scan. The first piece refused sets a
 * flag that only reset clears, so a smaller piece arriving later is refused too, even if it would
 * fit.
 */
#include "engine/reports/DocumentBudget.h"

#include "engine/model/violations/ViolationSink.h"

namespace orv {

void DocumentBudget::reset() {
    bytes_.reset();
    reached_ = false;
    notWritten_ = 0;
    notWrittenOfInput_ = 0;
}

void DocumentBudget::leaveOut() {
    ++notWritten_;
    ++notWrittenOfInput_;
}

bool DocumentBudget::admits() {
    if (!reached_) return true;
    leaveOut();
    return false;
}

bool DocumentBudget::take(uint64_t bytes) {
    if (!reached_ && bytes_.take(bytes, 0)) return true;
    reached_ = true;
    leaveOut();
    return false;
}

// Unlike take, a refusal here counts nothing as left out, since a frame is no piece.
bool DocumentBudget::reserve(uint64_t bytes) {
    if (!reached_ && bytes_.take(bytes, 0)) return true;
    reached_ = true;
    return false;
}

void DocumentBudget::endInput(ViolationSink* sink, const std::string& inputName) {
    // The shift turns bytes into KiB: 67108864 bytes read as 65536.
    if (notWrittenOfInput_ > 0 && sink != nullptr)
        sink->report(row_.ruleId, 1, "%s of %s: %u %s not written, the scan's %s limit (%llu KiB) was reached",
                     row_.what, inputName.c_str(), unsigned(notWrittenOfInput_), row_.pieces, row_.limitName,
                     static_cast<unsigned long long>(limit() >> 10));
    notWrittenOfInput_ = 0;
}

}  // namespace orv
