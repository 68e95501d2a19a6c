#include "engine/model/rules/tables/PATRule.h"

namespace orv {

int32_t PATRule::check(ViolationLog*)
{
    return 0;
}

}  // namespace orv
