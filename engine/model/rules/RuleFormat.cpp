/*
 * Turns one row of a rule's table into a log entry: the id is completed from the location, and the
 * format's list decides which log call takes the row.
 */
#include "engine/model/rules/RuleFormat.h"

#include <cstdio>
#include <cstring>

#include "engine/model/rules/RuleLocation.h"
#include "engine/model/violations/ViolationLog.h"

namespace orv {

int vreportRuleRow(ViolationLog* log, RuleLocation* location, const RuleFormat& format, va_list args)
{
    if (log == nullptr || location == nullptr || format.ruleId == nullptr || format.message == nullptr)
        return -1;
    char ruleId[64];
    // The id acts as a format only when it holds "%s"; "%s.DescriptorError" at a location named
    // "PMT" gives "PMT.DescriptorError".
    if (std::strstr(format.ruleId, "%s") != nullptr)
        std::snprintf(ruleId, sizeof ruleId, format.ruleId, location->getTableName());
    else
        std::snprintf(ruleId, sizeof ruleId, "%s", format.ruleId);
    return format.list == FindingList::Violations
               ? log->vreportViolation(location, ruleId, format.severity, format.message, args)
               : log->vreportDynamicChange(location, ruleId, format.severity, format.message, args);
}

int reportRuleRowArgs(ViolationLog* log, RuleLocation* location, const RuleFormat* format, ...)
{
    // Tested here because the format is dereferenced below.
    if (format == nullptr)
        return -1;
    va_list args;
    va_start(args, format);
    const int result = vreportRuleRow(log, location, *format, args);
    va_end(args);
    return result;
}

}  // namespace orv
