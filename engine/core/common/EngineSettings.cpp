/*
 * Combines the flag kept for each table_id with the cross-carried switch into one answer.
 */
#include "engine/core/common/EngineSettings.h"

namespace orv {

bool EngineSettings::isTableDisabled(uint8_t tableId) const
{
    if ((tableId == kSdtOther || tableId == kNitOther) && crossCarried_ == 0)
        return true;
    return tableDisabled_[tableId] != 0;
}

} // namespace orv
