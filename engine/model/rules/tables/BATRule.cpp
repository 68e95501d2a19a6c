/*
 * Checks one BAT in a fixed order: a length overrun, the comparison with the stored BAT of the
 * same bouquet_id, then the bouquet's descriptors and those of its transport streams. Findings go
 * to the log; the return value is 0 whatever was found.
 */
#include "engine/model/rules/tables/BATRule.h"

#include "engine/model/rules/SIRuleFactory.h"
#include "engine/model/rules/tables/LengthOverrunRow.h"
#include "engine/model/rules/tables/VersionChange.h"
#include "engine/model/store/SITableStore.h"
#include "engine/si/tables/NitTable.h"

namespace orv {

int32_t BATRule::check(ViolationLog* log)
{
    reportLengthOverrun(table_, *location_, log);
    SITableStore* store = factory_.store();
    // Without a store or an earlier BAT there is nothing to compare, and the run goes on with the
    // descriptor loops.
    if (const BatTable* previous = store != nullptr ? store->findBat(table_.getBouquetId()) : nullptr)
        reportVersionChange(log, *location_, versionSubject(location_->getTableName(), table_.getBouquetId()),
                            {.previousVersion = previous->getVersionNumber(),
                             .version = table_.getVersionNumber(),
                             .sameContent = table_.sameContent(*previous),
                             .contentsUnchanged = std::nullopt});
    checkLoop(0, table_.getBouquetDescriptors(), log);
    EntryIterator<TransportStreamEntry>* streams = table_.getTransportStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        if (TransportStreamEntry* entry = streams->next())
            checkLoop(1, entry->getDescriptors(), log);
    }
    return 0;
}

}  // namespace orv
