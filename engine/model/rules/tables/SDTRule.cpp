#include "engine/model/rules/tables/SDTRule.h"

#include "engine/si/tables/SdtTable.h"

namespace orv {

int32_t SDTRule::check(ViolationLog* log)
{
    EntryIterator<SdtService>* services = table_.getServiceLoop();
    while (services != nullptr && services->hasNext()) {
        SdtService* service = services->next();
        if (service == nullptr)
            continue;
        location_->setServiceId(service->getServiceId());
        checkLoop(0, service->getDescriptors(), log);
    }
    return 0;
}

}  // namespace orv
