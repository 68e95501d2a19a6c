#include "engine/model/rules/tables/LengthOverrunRow.h"

#include <cstdio>
#include <string>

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
    if (overrun->entry != nullptr) {
        char entry[48];
        std::snprintf(entry, sizeof entry, " of %s 0x%04X", overrun->entry, overrun->entryValue);
        field += entry;
    }
    log->reportViolation(&location, ruleId.c_str(), 0,
                         "%s section %d: %s claims %u bytes, %u left before the end of the section: not read",
                         location.getText(), overrun->sectionNumber, field.c_str(), overrun->claimed, overrun->left);
}

LengthOverrunRule::LengthOverrunRule(const TableObject& table, std::unique_ptr<RuleLocation> location)
    : table_(table), location_(std::move(location))
{
}

LengthOverrunRule::~LengthOverrunRule() = default;

int32_t LengthOverrunRule::check(ViolationLog* log)
{
    if (location_)
        reportLengthOverrun(table_, *location_, log);
    return 0;
}

}  // namespace orv
