/*
 * Writes findings to two list views, violations and dynamic changes, each with its own count and
 * its own bound on rows per rule. A direct report counts and lists in one step, while held
 * findings are counted first by countHeld and later reach listHeld or countNotListed, which leave
 * the count alone. finish adds the closing rows and saves the views, so held rows have to be
 * handed over before it. One lock covers the views, counts, bounds and the shared text buffer;
 * private helpers that use the buffer expect it to be held.
 */
#include "engine/model/violations/ViolationLog.h"

#include <cstring>
#include <string>

#include "engine/core/engine/ListViewSet.h"
#include "engine/core/engine/ScanProgress.h"
#include "engine/model/ScanCoverage.h"
#include "orvane/Views.h"

namespace orv {

namespace {

constexpr const char* kColumnRule = "Rule";
constexpr const char* kColumnDescription = "Description";

void addColumns(SIListView* view)
{
    if (view == nullptr)
        return;
    view->addColumn(kColumnRule);
    view->addColumn(kColumnDescription);
}

// The rule id as a row shows it: at most 511 bytes, cut on a character boundary.
std::string cutRuleId(const char* ruleId)
{
    // Looking one byte past the limit tells an id that just fits from one that is too long,
    // without scanning the rest of it.
    size_t length = ::strnlen(ruleId, kRuleIdMax + 1);
    if (length <= kRuleIdMax)
        return std::string(ruleId, length);
    std::string id(ruleId, kRuleIdMax);
    trimPartialUtf8(id.data(), id.size());
    // Ends the string at its first zero byte, so that its size agrees with the text left after
    // trimming.
    id.resize(std::strlen(id.c_str()));
    return id;
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
void formatInto(char* out, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));

void formatInto(char* out, size_t capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    formatViolationText(out, capacity, format, args);
    va_end(args);
}

void addPlaceholder(SIListView* view, const char* text)
{
    if (view == nullptr)
        return;
    SIListViewItem* row = view->newItem("");
    if (row == nullptr)
        return;
    // The text goes where a finding shows its rule id, and the description stays empty.
    row->add(text);
    row->add("");
    view->add(row);
}

}  // namespace

ViolationLog::ViolationLog(ScanProgress* scanProgress, const ListViewSet& listViewSet, size_t rowsPerRule)
    : scanProgress_(scanProgress),
      violationsView_(listViewSet.getViolations()),
      dynamicChangesView_(listViewSet.getDynamicChanges()),
      violationRows_(rowsPerRule),
      dynamicChangeRows_(rowsPerRule)
{
    // Either view may be null; addColumns skips it, and the later uses check again.
    addColumns(violationsView_);
    addColumns(dynamicChangesView_);
}

int ViolationLog::clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (violationsView_ != nullptr)
        violationsView_->clear();
    if (dynamicChangesView_ != nullptr)
        dynamicChangesView_->clear();
    violationCount_ = 0;
    dynamicChangeCount_ = 0;
    // The bounds are reset along with the views; otherwise rows from before the clear would still
    // use up the room of their rules.
    violationRows_.clear();
    dynamicChangeRows_.clear();
    return 0;
}

int ViolationLog::setStreamName(const char*)
{
    return 0;
}

int ViolationLog::report(List list, const char* ruleId, int32_t severity, const char* format, va_list args)
{
    if (ruleId == nullptr || format == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(lock_);
    SIListView* view = list == List::Violations ? violationsView_ : dynamicChangesView_;
    if (list == List::Violations)
        ++violationCount_;
    else
        ++dynamicChangeCount_;
    // The count has gone up by now, so a finding is counted even when there is no view to show it.
    if (view == nullptr)
        return -1;
    // Only violations of severity 0 reach the scan progress; other severities and dynamic changes
    // are just counted here.
    const bool counts = severity == 0 && list == List::Violations && scanProgress_ != nullptr;
    RuleRowBound& rows = list == List::Violations ? violationRows_ : dynamicChangeRows_;
    if (!rows.admit(ruleId, severity)) {
        // Counted as every finding; its rule's row at the end of the scan says it.
        if (counts)
            scanProgress_->addViolation();
        return 0;
    }
    // Formatted only once admitted, so a finding past the bound costs no formatting.
    formatViolationText(text_, sizeof text_, format, args);
    if (appendRow(view, ruleId, severity) != 0)
        return -1;
    if (counts)
        scanProgress_->addViolation();
    return 0;
}

// Expects the lock to be held and the description to be in text_ already. Rows of severity 0 get
// priority 1.
int ViolationLog::appendRow(SIListView* view, const char* ruleId, int32_t severity)
{
    SIListViewItem* row = view->newItem("");
    if (row == nullptr)
        return -1;
    row->add(cutRuleId(ruleId).c_str());
    row->add(text_);
    if (severity == 0)
        row->set_priority(1);
    view->add(row);
    return 0;
}

void ViolationLog::countHeld(int32_t severity)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Counted before any row exists, so a finding still held, or never listed, already keeps
    // finish from claiming that there were no violations.
    ++violationCount_;
    if (severity == 0 && violationsView_ != nullptr && scanProgress_ != nullptr)
        scanProgress_->addViolation();
}

int ViolationLog::listHeld(const char* ruleId, int32_t severity, const char* text)
{
    if (ruleId == nullptr || text == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(lock_);
    if (violationsView_ == nullptr)
        return -1;
    // The bound is applied again here because direct reports and other holders draw on the same
    // room. A refused row is added to its rule's tally and is not an error.
    if (!violationRows_.admit(ruleId, severity))
        return 0;
    // The text is passed as an argument and not as the format, since a percent sign in it would
    // otherwise be read as a conversion.
    formatInto(text_, sizeof text_, "%s", text);
    return appendRow(violationsView_, ruleId, severity);
}

void ViolationLog::countNotListed(const char* ruleId, int32_t severity, uint64_t findings)
{
    if (ruleId == nullptr)
        return;
    std::lock_guard<std::mutex> guard(lock_);
    if (violationsView_ != nullptr)
        violationRows_.addMore(ruleId, severity, findings);
}

size_t ViolationLog::roomFor(const char* ruleId)
{
    if (ruleId == nullptr)
        return 0;
    std::lock_guard<std::mutex> guard(lock_);
    // Without a view the room is zero, which makes a store that asks hold no rows at all.
    return violationsView_ != nullptr ? violationRows_.room(ruleId) : 0;
}

int ViolationLog::vreportViolation(const RuleLocation*, const char* ruleId, int32_t severity, const char* format,
                                   va_list args)
{
    // The location is not used; the finding goes on with its rule id, severity and text.
    return report(List::Violations, ruleId, severity, format, args);
}

int ViolationLog::reportViolation(const RuleLocation* location, const char* ruleId, int32_t severity,
                                  const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = vreportViolation(location, ruleId, severity, format, args);
    va_end(args);
    return result;
}

int ViolationLog::vreportDynamicChange(const RuleLocation*, const char* ruleId, int32_t severity,
                                       const char* format, va_list args)
{
    return report(List::DynamicChanges, ruleId, severity, format, args);
}

int ViolationLog::reportDynamicChange(const RuleLocation* location, const char* ruleId, int32_t severity,
                                      const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = vreportDynamicChange(location, ruleId, severity, format, args);
    va_end(args);
    return result;
}

void ViolationLog::listMore(SIListView* view, const RuleRowBound& bound)
{
    if (view == nullptr)
        return;
    RuleRowBound::listMore(bound.rules(), [&](const char* ruleId, int32_t severity, const char* text) {
        formatInto(text_, sizeof text_, "%s", text);
        // Appended without asking the bound: these rules have used up their rows, and admit would
        // refuse the row and raise the tally instead.
        appendRow(view, ruleId, severity);
    });
}

int ViolationLog::finish(bool claimNone)
{
    // Null words mean that an empty list stays empty, without a row saying nothing was found.
    return claimNone ? finish(endWords(EndWords::NoViolations, false), endWords(EndWords::NoDynamicUpdates, false))
                     : finish(nullptr, nullptr);
}

int ViolationLog::finish(const ScanCoverage& coverage)
{
    // When the findings are not complete, an empty list proves nothing, so no such claim is made.
    if (!coverage.findingsComplete())
        return finish(nullptr, nullptr);
    return finish(coverage.words(EndWords::NoViolations), coverage.words(EndWords::NoDynamicUpdates));
}

int ViolationLog::finish(const char* noViolations, const char* noDynamicChanges)
{
    std::lock_guard<std::mutex> guard(lock_);
    // The tallies are not reset here, so a second call without a clear would add these rows again.
    listMore(violationsView_, violationRows_);
    listMore(dynamicChangesView_, dynamicChangeRows_);
    // Decided by the count and not by the rows in the view, so findings that got no row still
    // prevent the placeholder.
    if (violationCount_ == 0 && noViolations != nullptr)
        addPlaceholder(violationsView_, noViolations);
    if (dynamicChangeCount_ == 0 && noDynamicChanges != nullptr)
        addPlaceholder(dynamicChangesView_, noDynamicChanges);
    // Saving comes last so that the closing rows and placeholders are in the view by then.
    if (violationsView_ != nullptr)
        violationsView_->save();
    if (dynamicChangesView_ != nullptr)
        dynamicChangesView_->save();
    return 0;
}

int32_t ViolationLog::getViolationCount()
{
    // Reports may come from other threads, so even reading the count takes the lock.
    std::lock_guard<std::mutex> guard(lock_);
    return violationCount_;
}

int32_t ViolationLog::getDynamicChangeCount()
{
    std::lock_guard<std::mutex> guard(lock_);
    return dynamicChangeCount_;
}

std::unique_ptr<ViolationLog> newViolationLog(ScanProgress* scanProgress, const ListViewSet* listViewSet,
                                              size_t rowsPerRule)
{
    // The view set is required, while a null scanProgress is accepted and checked at each use.
    if (listViewSet == nullptr)
        return nullptr;
    return std::make_unique<ViolationLog>(scanProgress, *listViewSet, rowsPerRule);
}

}  // namespace orv
