/*
 * Sorts a private_data_specifier into its scope and turns variable arguments into a violation row
 * or a field label, the parts of a descriptor rule that need no template. The rule frame calls in
 * here once check() has found the log and the location present, so both are taken by reference and
 * not tested again.
 */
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
    // Zero is tested first, so specifier 0 gives Omitted even if the registry also lists it as
    // known.
    if (registry != nullptr && registry->isZero(privateDataSpecifier))
        return SpecifierScope::Omitted;
    if (registry != nullptr && registry->isKnownPrivateDataSpecifier(privateDataSpecifier))
        return SpecifierScope::Known;
    return SpecifierScope::Illegal;
}

// The format comes by pointer: va_start must not name a reference parameter.
void reportDescriptorFinding(ViolationLog& log, RuleLocation& location, const RuleFormat* format, ...)
{
    va_list args;
    va_start(args, format);
    vreportRuleRow(&log, &location, *format, args);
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
    // The finished label goes through "%s", so a percent sign in it is not read as a format.
    DvbTextValidator validator(text, kind);
    validator.checkDvbText(&location, -1, tag, &log, "%s", field);
}

}  // namespace orv
