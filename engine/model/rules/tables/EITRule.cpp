#include "engine/model/rules/tables/EITRule.h"

#include "engine/si/tables/EitTable.h"

namespace orv {

int32_t EITRule::check(ViolationLog* log)
{
    EntryIterator<EitEvent>* events = table_.getEventLoop();
    while (events != nullptr && events->hasNext()) {
        EitEvent* event = events->next();
        if (event == nullptr)
            continue;
        location_->setServiceId(table_.getServiceId());
        location_->setEventId(event->getEventId());
        location_->setVersion(event->getVersionNumber());
        location_->setFlag(table_.isActual() ? 1 : 0);
        runDescriptorLoopRule(factory_, *location_, event->getDescriptors(), log);
    }
    return 0;
}

}  // namespace orv
