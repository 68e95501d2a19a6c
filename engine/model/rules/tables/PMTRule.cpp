#include "engine/model/rules/tables/PMTRule.h"

#include "engine/model/rules/SIRuleFactory.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

constexpr int32_t kFirstLoop = 0;
constexpr int32_t kSecondLoop = 1;

}  // namespace

int32_t PMTRule::check(ViolationLog* log)
{
    checkDescriptorLoops(log);
    return 0;
}

void PMTRule::checkDescriptorLoops(ViolationLog* log)
{
    location_->setLoop(kFirstLoop);
    runRule(factory_.newDescriptorLoopRule(location_.get(), pmt_.getProgramDescriptors()), log);

    EntryIterator<PmtStream>* streams = pmt_.getStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        PmtStream* stream = streams->next();
        if (stream == nullptr)
            continue;
        location_->setLoop(kSecondLoop);
        runRule(factory_.newDescriptorLoopRule(location_.get(), stream->getDescriptors()), log);
    }
}

}  // namespace orv
