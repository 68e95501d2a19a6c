/*
 * Reports the descriptor it is given as one row, without reading its body; the tag alone fills the
 * message.
 */
#include "engine/model/rules/descriptors/UndefinedPrivateDescriptorRule.h"

#include <cstdio>

#include "engine/model/rules/RuleLocation.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

int32_t UndefinedPrivateDescriptorRule::check(ViolationLog* log)
{
    if (log == nullptr || accessor() == nullptr || location() == nullptr)
        return 0;
    const uint8_t tag = accessor()->getTag();
    // A table name too long for the buffer is cut: snprintf writes at most 63 characters and the
    // terminator.
    char ruleId[64];
    std::snprintf(ruleId, sizeof ruleId, "%s.DescriptorError", location()->getTableName());
    log->reportViolation(location(), ruleId, 0, "%s private descriptor (0x%02X) is not defined by STB profile",
                         location()->getDescriptorText(-1, tag), tag);
    return 0;
}

}  // namespace orv
