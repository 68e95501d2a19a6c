/*
 * Turns the length overrun recorded on a table into one syntax error row. Rules with checks of
 * their own, such as those of the BAT and EIT, call reportLengthOverrun() directly;
 * LengthOverrunRule wraps the same call as a complete rule.
 */
#include "engine/model/rules/tables/LengthOverrunRow.h"

#include <cstdio>
#include <string>

#include "engine/core/common/FormattedText.h"
#include "engine/model/rules/RuleLocation.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

void reportLengthOverrun(const TableObject& table, RuleLocation& location, ViolationLog* log)
{
    const std::optional<LengthOverrun>& overrun = table.lengthOverrun();
    if (log == nullptr || !overrun)
        return;
    const std::string ruleId = std::string(location.getTableName()) + ".SyntaxError";
    std::string field = overrun->field;
    // A negative tag means that the overrun is not inside a descriptor; this also decides whether
    // the row ends with the loop or the section.
    const bool descriptor = overrun->descriptorTag >= 0;
    if (descriptor)
        field += formatString(" of descriptor 0x%02X", overrun->descriptorTag);
    // For field "length", tag 0x4D, entry "event" and value 0x12 the text becomes "length of
    // descriptor 0x4D of event 0x0012".
    if (overrun->entry != nullptr) {
        char entry[48];
        std::snprintf(entry, sizeof entry, " of %s 0x%04X", overrun->entry, overrun->entryValue);
        field += entry;
    }
    log->reportViolation(&location, ruleId.c_str(), 0,
                         "%s section %d: %s claims %u bytes, %u left before the end of %s: not read",
                         location.getText(), overrun->sectionNumber, field.c_str(), overrun->claimed, overrun->left,
                         descriptor ? "its descriptor loop" : "the section");
}

LengthOverrunRule::LengthOverrunRule(const TableObject& table, std::unique_ptr<RuleLocation> location)
    : table_(table), location_(std::move(location))
{
}

LengthOverrunRule::~LengthOverrunRule() = default;

int32_t LengthOverrunRule::check(ViolationLog* log)
{
    // A rule built with a null location reports nothing.
    if (location_)
        reportLengthOverrun(table_, *location_, log);
    return 0;
}

}  // namespace orv
