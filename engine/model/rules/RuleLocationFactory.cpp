#include "engine/model/rules/RuleLocationFactory.h"

#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

std::unique_ptr<RuleLocation> RuleLocationFactory::forPat(const PatTable* pat) const
{
    if (pat == nullptr)
        return nullptr;
    return newRuleLocation(0x00, pat->getTransportStreamId(), pat->getVersionNumber());
}

std::unique_ptr<RuleLocation> RuleLocationFactory::forPmt(const PmtTable* pmt) const
{
    if (pmt == nullptr)
        return nullptr;
    return newRuleLocation(0x02, pmt->getProgramNumber(), pmt->getVersionNumber());
}

std::unique_ptr<RuleLocationFactory> newRuleLocationFactory()
{
    return std::make_unique<RuleLocationFactory>();
}

}  // namespace orv
