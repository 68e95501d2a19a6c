#include "engine/model/rules/tables/TimeTableRule.h"

#include "engine/si/tables/TdtTotTable.h"

namespace orv {

int32_t TimeTableRule::check(ViolationLog* log)
{
    checkLoop(0, table_.getDescriptorsByTag(-1, -1), log);
    return 0;
}

}  // namespace orv
