/*
 * Passes findings on to the violation log and counts of scanned items to the scan progress,
 * dropping the call when the target is null. The variadic report goes through the virtual vreport,
 * so a subclass that overrides vreport gets those findings too. The held calls hand over text
 * already formatted, without formatting it here.
 */
#include "engine/model/violations/ViolationSink.h"

#include "engine/core/engine/ScanProgress.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/model/violations/ViolationText.h"

namespace orv {

void ViolationSink::countItem()
{
    if (scanProgress_ != nullptr)
        scanProgress_->addItem();
}

void ViolationSink::vreport(const char* ruleId, int32_t severity, const char* format, va_list args)
{
    if (log_ == nullptr || ruleId == nullptr || format == nullptr)
        return;
    char text[kViolationTextMax + 1];
    formatViolationText(text, sizeof text, format, args);
    // The finished text goes in as an argument of "%s", because a percent sign in it would
    // otherwise be read as a conversion.
    log_->reportViolation(nullptr, ruleId, severity, "%s", text);
}

void ViolationSink::countHeld(int32_t severity)
{
    if (log_ != nullptr)
        log_->countHeld(severity);
}

void ViolationSink::listHeld(const char* ruleId, int32_t severity, const char* text)
{
    if (log_ != nullptr)
        log_->listHeld(ruleId, severity, text);
}

void ViolationSink::countNotListed(const char* ruleId, int32_t severity, uint64_t findings)
{
    if (log_ != nullptr)
        log_->countNotListed(ruleId, severity, findings);
}

size_t ViolationSink::roomFor(const char* ruleId) const
{
    // Without a log no rows need to wait, so the answer is 0.
    return log_ != nullptr ? log_->roomFor(ruleId) : 0;
}

void ViolationSink::report(const char* ruleId, int32_t severity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vreport(ruleId, severity, format, args);
    va_end(args);
}

std::unique_ptr<ViolationSink> newViolationSink(ViolationLog* log, ScanProgress* scanProgress)
{
    return std::make_unique<ViolationSink>(log, scanProgress);
}

}  // namespace orv
