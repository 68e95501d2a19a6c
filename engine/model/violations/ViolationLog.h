#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/model/violations/RuleRowBound.h"
#include "engine/model/violations/ViolationText.h"

namespace orv {

class ScanCoverage;
class ScanProgress;
class ListViewSet;
class SIListView;
class RuleLocation;

// Owns the two compliance lists of the caller, "VIOLATIONS" and "DYNAMICCHANGES": each finding
// becomes one row (columns "Rule" and "Description"); error rows (severity 0) get priority 1 and,
// in "VIOLATIONS", count as a violation of the scan. At the end of a scan a list that stayed empty
// gets a placeholder row and both lists are saved. One log per engine, made at engine start.
//
// The rows of one rule are bounded per scan, in each list (RuleRowBound): the first rowsPerRule
// findings of a rule get their rows, every later one is still counted (the violation count of the
// scan and of the log hold every finding), and at the end of the scan one row per such rule says
// how many were not listed. This is the one bound of a rule's rows: the rows that wait for the
// stream handlers to stop (HeldRowStore) pass it as they are listed, no more of them wait than it
// has room for, and the findings not kept are added to their rule's count, so that one rule lists
// at most rowsPerRule rows whatever number of handlers report it, and one row counts all the rest.
//
// Reports come from several threads (rules on "Searcher", end-of-input checks and list reports on
// "ScanRunner", stream handler workers through the ViolationSink): one lock covers counting,
// formatting and appending, so the message storage, the counts and the views are used by one
// report at a time. Lock order: the log, then the scan progress.
class ViolationLog {
public:
    // Rows of one rule each list shows in a scan: far more than a real capture gives of one rule
    // (the developers' captures give at most 1,177, EIT schedule descriptor errors of a minute of
    // a national multiplex's SI), so that only a stream that repeats a finding without end meets it.
    static constexpr size_t kRowsPerRule = 10000;

    // The views are fetched from the set ("VIOLATIONS", "DYNAMICCHANGES"); each existing one gets
    // its two columns. Both arguments are borrowed.
    ViolationLog(ScanProgress* scanProgress, const ListViewSet& listViewSet, size_t rowsPerRule = kRowsPerRule);
    ViolationLog(const ViolationLog&) = delete;
    ViolationLog& operator=(const ViolationLog&) = delete;

    // Empties both lists, both counts and the rows counted per rule (scan start, no reports arriving).
    int clear();
    // Accepted; no row shows the stream name.
    int setStreamName(const char* name);
    // One "VIOLATIONS" row: rule id (cut to 511 bytes), message formatted and cut to 509 bytes.
    // -1 for a null rule id or format, a missing view or no row from the view; else 0. The
    // location is not read (the rule has already put its text into the message).
    int reportViolation(const RuleLocation* location, const char* ruleId, int32_t severity, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    int vreportViolation(const RuleLocation* location, const char* ruleId, int32_t severity, const char* format,
                         va_list args);
    // One "DYNAMICCHANGES" row; severity 0 rows are red but never counted as violations.
    int reportDynamicChange(const RuleLocation* location, const char* ruleId, int32_t severity,
                            const char* format, ...) __attribute__((format(printf, 5, 6)));
    int vreportDynamicChange(const RuleLocation* location, const char* ruleId, int32_t severity,
                             const char* format, va_list args);
    // A "VIOLATIONS" report in two halves, for rows that wait before they are listed
    // (HeldRowStore, HeldViolationSink): countHeld counts it when it is made, as reportViolation
    // would (the scan progress shows it at once); listHeld appends its row later, text formatted
    // already, without counting it again, while its rule has fewer rows than the bound (-1 as for
    // reportViolation). countNotListed adds held findings that never became rows to their rule's
    // count (counted already as well). roomFor: the rows of the rule "VIOLATIONS" can still list in
    // this scan (0 without the view), so that no more of them wait.
    void countHeld(int32_t severity);
    int listHeld(const char* ruleId, int32_t severity, const char* text);
    void countNotListed(const char* ruleId, int32_t severity, uint64_t findings);
    size_t roomFor(const char* ruleId);
    // Rows of one rule each list shows in a scan.
    size_t rowsPerRule() const { return violationRows_.rowsPerRule(); }
    // The rows that count the findings of each rule past its rows, placeholder rows for lists that
    // stayed empty, then save both (scan end). claimNone false: the findings of the scan may not
    // all have been made (no input was read, or an abort cut the end of an input short), so no row
    // says there were none.
    int finish(bool claimNone = true);
    // The same as the scan covered it: no placeholder unless its findings are complete, and a
    // stopped scan's says it is of the part read ("No SI Violations detected before the scan was
    // stopped").
    int finish(const ScanCoverage& coverage);

    int32_t getViolationCount();
    int32_t getDynamicChangeCount();

private:
    enum class List { Violations, DynamicChanges };
    // finish with the placeholders' texts; null: none.
    int finish(const char* noViolations, const char* noDynamicChanges);
    int report(List list, const char* ruleId, int32_t severity, const char* format, va_list args);
    // With the lock held: counts one report of the list.
    void count(List list, int32_t severity);
    // With the lock held: appends one row, its text formatted into text_ already.
    int appendRow(SIListView* view, const char* ruleId, int32_t severity);
    // With the lock held: the rows that count the findings past each rule's rows.
    void listMore(SIListView* view, const RuleRowBound& bound);

    ScanProgress* scanProgress_;
    int32_t violationCount_ = 0;
    int32_t dynamicChangeCount_ = 0;
    std::mutex lock_;
    SIListView* violationsView_ = nullptr;
    SIListView* dynamicChangesView_ = nullptr;
    RuleRowBound violationRows_;
    RuleRowBound dynamicChangeRows_;
    char text_[kViolationTextMax + 1] = {};
};

// The engine's log, or null without a list view set (rows would reach nothing).
std::unique_ptr<ViolationLog> newViolationLog(ScanProgress* scanProgress, const ListViewSet* listViewSet,
                                              size_t rowsPerRule = ViolationLog::kRowsPerRule);

}  // namespace orv
