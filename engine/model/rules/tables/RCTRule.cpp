#include "engine/model/rules/tables/RCTRule.h"

#include "engine/si/tables/RctTable.h"

namespace orv {

int32_t RCTRule::check(ViolationLog* log)
{
    checkLoop(0, table_.getDescriptorsByTag(-1, -1), log);
    EntryIterator<RctLink>* links = table_.getLinkLoop();
    while (links != nullptr && links->hasNext()) {
        if (RctLink* link = links->next())
            checkLoop(1, link->getDescriptorsByTag(-1, -1), log);
    }
    return 0;
}

}  // namespace orv
