#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/model/rules/DvbTextValidator.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/model/violations/ViolationText.h"
#include "engine/si/registry/DvbRegistry.h"

namespace orv {

SpecifierScope specifierScope(const DvbRegistry* registry, uint32_t privateDataSpecifier)
{
    if (registry != nullptr && registry->isZero(privateDataSpecifier))
        return SpecifierScope::Omitted;
    if (registry != nullptr && registry->isKnownPrivateDataSpecifier(privateDataSpecifier))
        return SpecifierScope::Known;
    return SpecifierScope::Illegal;
}

void reportDescriptorFinding(ViolationLog& log, RuleLocation& location, const RuleFormat& format, ...)
{
    char ruleId[64];
    if (std::strstr(format.ruleId, "%s") != nullptr)
        std::snprintf(ruleId, sizeof ruleId, format.ruleId, location.getTableName());
    else
        std::snprintf(ruleId, sizeof ruleId, "%s", format.ruleId);
    va_list args;
    va_start(args, format);
    log.vreportViolation(&location, ruleId, format.severity, format.message, args);
    va_end(args);
}

void checkDescriptorText(ViolationLog& log, RuleLocation& location, uint8_t tag, DvbString* text, int32_t kind,
                         const char* label, ...)
{
    if (text == nullptr)
        return;
    // The validator cuts the field text at the same length.
    char field[DvbTextValidator::kFieldTextMax + 1];
    va_list args;
    va_start(args, label);
    formatViolationText(field, sizeof field, label, args);
    va_end(args);
    DvbTextValidator validator(text, kind);
    validator.checkDvbText(&location, -1, tag, &log, "%s", field);
}

}  // namespace orv
