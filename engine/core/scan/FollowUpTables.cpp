/*
 * Narrows a delivered table object to its concrete class and copies out the few values a follow-up
 * request needs. The casts give null on a mismatch, and the readers take that null and answer
 * false or do nothing, so a cast can be passed straight to a reader. No state is kept between
 * calls.
 */
#include "engine/core/scan/FollowUpTables.h"

#include "engine/si/tables/AitTable.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/RctTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TableObject.h"
#include "engine/si/tables/TdtTotTable.h"

namespace orv {

namespace {

// The check is made at run time on the object's class: null in gives null out, and so does an
// object of another class.
template <class T>
T* tableAs(TableObject* table)
{
    return dynamic_cast<T*>(table);
}

}  // namespace

PatTable* asPat(TableObject* table) { return tableAs<PatTable>(table); }
CatTable* asCat(TableObject* table) { return tableAs<CatTable>(table); }
PmtTable* asPmt(TableObject* table) { return tableAs<PmtTable>(table); }
SdtTable* asSdt(TableObject* table) { return tableAs<SdtTable>(table); }
NitTable* asNit(TableObject* table) { return tableAs<NitTable>(table); }
BatTable* asBat(TableObject* table) { return tableAs<BatTable>(table); }
RctTable* asRct(TableObject* table) { return tableAs<RctTable>(table); }
EitTable* asEit(TableObject* table) { return tableAs<EitTable>(table); }
TdtTotTable* asTimeTable(TableObject* table) { return tableAs<TdtTotTable>(table); }
AitTable* asAit(TableObject* table) { return tableAs<AitTable>(table); }

// Entries are appended to services, which is not cleared first. On false both outputs are
// untouched; an SDT without a service loop still gives true, with nothing added.
bool readSdtServices(SdtTable* sdt, uint16_t& transportStreamId, std::vector<SdtServiceEntry>& services)
{
    if (sdt == nullptr)
        return false;
    transportStreamId = sdt->getTransportStreamId();
    EntryIterator<SdtService>* loop = sdt->getServiceLoop();
    while (loop != nullptr && loop->hasNext()) {
        SdtService* service = loop->next();
        if (service == nullptr)
            continue;
        SdtServiceEntry entry;
        entry.transportStreamId = service->getTransportStreamId();
        entry.serviceId = service->getServiceId();
        // A copy for the lambda below, since entry is moved away. The lambda also holds the bare
        // sdt pointer, so requestEit may be called only while that table exists.
        const uint16_t serviceId = entry.serviceId;
        // The table's service accessor is shared by all its walks, so the request goes through
        // the table by service_id: no entry is read again for it.
        entry.requestEit = [sdt, serviceId](uint16_t mode, TableSink* sink, void* sinkArg) -> TableRequest* {
            return sdt->requestEitPresentFollowing(serviceId, mode, sink, sinkArg);
        };
        services.push_back(std::move(entry));
    }
    return true;
}

void releaseEit(EitTable* eit)
{
    if (eit != nullptr)
        eit->release();
}

bool eitServiceId(EitTable* eit, uint16_t& serviceId)
{
    if (eit == nullptr)
        return false;
    serviceId = eit->getServiceId();
    return true;
}

}  // namespace orv
