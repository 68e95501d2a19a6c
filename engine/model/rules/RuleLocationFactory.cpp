/*
 * Gives each table kind a location, choosing the table_id and the id that RuleLocation later turns
 * into text. The table_id is mostly a constant, so it stands for the kind of table and not for the
 * exact one received.
 */
#include "engine/model/rules/RuleLocationFactory.h"

#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/RctTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"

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

std::unique_ptr<RuleLocation> RuleLocationFactory::forSdt(const SdtTable* sdt) const
{
    if (sdt == nullptr)
        return nullptr;
    // With 0x42 the loop and descriptor texts name a service, which stays 0 until setServiceId is
    // called.
    return newRuleLocation(0x42, sdt->getTransportStreamId(), sdt->getVersionNumber());
}

std::unique_ptr<RuleLocation> RuleLocationFactory::forNit(const NitTable* nit) const
{
    if (nit == nullptr)
        return nullptr;
    return newRuleLocation(0x40, nit->getNetworkId(), nit->getVersionNumber());
}

std::unique_ptr<RuleLocation> RuleLocationFactory::forBat(const BatTable* bat) const
{
    if (bat == nullptr)
        return nullptr;
    return newRuleLocation(0x4A, bat->getBouquetId(), bat->getVersionNumber());
}

std::unique_ptr<RuleLocation> RuleLocationFactory::forTimeTable(const TdtTotTable* table) const
{
    if (table == nullptr)
        return nullptr;
    // The zeros never reach the text, as RuleLocation prints 0x70 and 0x73 by name alone.
    return newRuleLocation(table->getTableId(), 0, 0);
}

std::unique_ptr<RuleLocation> RuleLocationFactory::forRct(const RctTable* rct) const
{
    if (rct == nullptr)
        return nullptr;
    // RuleLocation prints the id of 0x76 as a service number, so the program number appears as
    // "service".
    return newRuleLocation(0x76, rct->getProgramNumber(), rct->getVersionNumber());
}

std::unique_ptr<RuleLocation> RuleLocationFactory::forEit(const EitTable* eit) const
{
    if (eit == nullptr)
        return nullptr;
    // Both values lie in the 0x4E to 0x6F range whose text names a service and an event; the event
    // reads 0 until setEventId is called.
    return newRuleLocation(eit->isPresentFollowing() ? 0x4E : 0x50, eit->getServiceId(), 0);
}

std::unique_ptr<RuleLocationFactory> newRuleLocationFactory()
{
    return std::make_unique<RuleLocationFactory>();
}

}  // namespace orv
