/*
 * Walks the cells of one descriptor and, inside each cell, its list of changes. Three fields of a
 * change are tested independently, so one change can give up to three rows, all carrying its cell
 * and change ID.
 */
#include "engine/model/rules/descriptors/extension/NetworkChangeNotifyDescriptorRule.h"

namespace orv {

namespace {

// 11:59:59 in seconds.
constexpr uint32_t kLongestChange = 43199;

constexpr bool isReservedChangeType(uint8_t type) { return (type >= 4 && type <= 7) || type >= 12; }

}  // namespace

void NetworkChangeNotifyDescriptorRule::run(ViolationLog& log)
{
    restart();
    for (; descriptor().hasEntry(); descriptor().next()) {
        const uint16_t cellId = descriptor().getCellId();
        NetworkChangeReader* changes = descriptor().getChanges();
        // A cell without a change list gives no row, and the walk goes on with the next cell.
        if (changes == nullptr)
            continue;
        for (; changes->hasEntry(); changes->next()) {
            const uint8_t changeId = changes->getNetworkChangeId();
            // 43199 passes; 43200, exactly 12 hours, is reported.
            if (changes->getChangeDuration() > kLongestChange)
                report<kDuration>(log, extensionText(0x07), cellId, changeId);
            const uint8_t category = changes->getReceiverCategory();
            if (category >= 2)
                report<kReceiverCategory>(log, extensionText(0x07), cellId, changeId, category);
            const uint8_t type = changes->getChangeType();
            if (isReservedChangeType(type))
                report<kChangeType>(log, extensionText(0x07), cellId, changeId, type);
        }
    }
}

}  // namespace orv
