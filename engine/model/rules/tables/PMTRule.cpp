#include "engine/model/rules/tables/PMTRule.h"

#include "engine/si/tables/PmtTable.h"

namespace orv {

int32_t PMTRule::check(ViolationLog* log)
{
    checkLoop(0, table_.getProgramDescriptors(), log);
    EntryIterator<PmtStream>* streams = table_.getStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        if (PmtStream* stream = streams->next())
            checkLoop(1, stream->getDescriptors(), log);
    }
    return 0;
}

}  // namespace orv
