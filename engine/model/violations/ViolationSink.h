#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orv {

class ViolationLog;
class ScanProgress;

// How code without a rule location (stream handler workers, list reports, end-of-input checks)
// reports findings and counts scanned items. Each report formats its message in storage of its
// own call, so any number of threads may report at once; the log serialises the rows.
class ViolationSink {
public:
    // Both borrowed; either may be null (the operation concerned then does nothing).
    ViolationSink(ViolationLog* log, ScanProgress* scanProgress) : log_(log), scanProgress_(scanProgress) {}
    virtual ~ViolationSink() = default;
    ViolationSink(const ViolationSink&) = delete;
    ViolationSink& operator=(const ViolationSink&) = delete;

    // One more scanned item in the scan progress.
    virtual void countItem();
    // Formats the message (cut to 509 bytes) and lists it in "VIOLATIONS" without a location.
    virtual void report(const char* ruleId, int32_t severity, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    virtual void vreport(const char* ruleId, int32_t severity, const char* format, va_list args);
    // A report in two halves, for rows that wait before they are listed (HeldRowStore,
    // HeldViolationSink): counted when it is made, listed (text formatted already) without being
    // counted again, or, when it was not kept, added to its rule's findings not listed. roomFor:
    // the rows of the rule the log can still list (0 without a log), all that needs to wait of it.
    virtual void countHeld(int32_t severity);
    virtual void listHeld(const char* ruleId, int32_t severity, const char* text);
    virtual void countNotListed(const char* ruleId, int32_t severity, uint64_t findings);
    virtual size_t roomFor(const char* ruleId) const;

private:
    ViolationLog* log_;
    ScanProgress* scanProgress_;
};

std::unique_ptr<ViolationSink> newViolationSink(ViolationLog* log, ScanProgress* scanProgress);

}  // namespace orv
