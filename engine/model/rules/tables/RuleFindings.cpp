/*
 * Turns a finding row and its variadic arguments into one entry of the log: the row gives the
 * list, severity and message format, and the location gives the table name for the rule id. A
 * missing log, location or row text yields -1 before any argument is read.
 */
#include "engine/model/rules/tables/RuleFindings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/model/rules/RuleLocation.h"
#include "engine/model/violations/ViolationLog.h"

namespace orv {

namespace {

// Rule ids built from a table name fit in 64 bytes ("EITsch.TimeOffsetCurrent" is the longest kind).
constexpr size_t kRuleIdCapacity = 64;

}  // namespace

// The row comes as a pointer because va_start may not name a parameter of reference type.
int reportFindingArgs(ViolationLog* log, RuleLocation* location, const RuleFinding* findingRow, ...)
{
    if (log == nullptr || location == nullptr || findingRow == nullptr || findingRow->ruleId == nullptr ||
        findingRow->format == nullptr)
        return -1;
    const RuleFinding& finding = *findingRow;
    char ruleId[kRuleIdCapacity];
    const char* id = finding.ruleId;
    if (std::strchr(finding.ruleId, '%') != nullptr) {
        // A longer id would be cut to 63 characters and still be terminated.
        std::snprintf(ruleId, sizeof ruleId, finding.ruleId, location->getTableName());
        id = ruleId;
    }
    va_list args;
    va_start(args, findingRow);
    const int result = finding.list == FindingList::Violations
                           ? log->vreportViolation(location, id, finding.severity, finding.format, args)
                           : log->vreportDynamicChange(location, id, finding.severity, finding.format, args);
    va_end(args);
    return result;
}

}  // namespace orv
