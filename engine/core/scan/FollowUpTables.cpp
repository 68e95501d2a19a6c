#include "engine/core/scan/FollowUpTables.h"

#include <type_traits>

#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/TableObject.h"

// The table classes of the other SI kinds join here as they are added to the engine; until a class
// exists no table of its kind can be delivered, so the conversions below give null for it.
#if __has_include("engine/si/tables/SdtTable.h")
#include "engine/si/tables/SdtTable.h"
#endif
#if __has_include("engine/si/tables/NitTable.h")
#include "engine/si/tables/NitTable.h"
#endif
#if __has_include("engine/si/tables/BatTable.h")
#include "engine/si/tables/BatTable.h"
#endif
#if __has_include("engine/si/tables/RctTable.h")
#include "engine/si/tables/RctTable.h"
#endif
#if __has_include("engine/si/tables/EitTable.h")
#include "engine/si/tables/EitTable.h"
#endif
#if __has_include("engine/si/tables/TdtTotTable.h")
#include "engine/si/tables/TdtTotTable.h"
#endif
#if __has_include("engine/si/tables/AitTable.h")
#include "engine/si/tables/AitTable.h"
#endif

namespace orv {

namespace {

template <class T>
concept Complete = requires { sizeof(T); };

template <class T>
T* tableAs(TableObject* table)
{
    if constexpr (Complete<T>) {
        static_assert(std::is_base_of_v<TableObject, T>);
        return dynamic_cast<T*>(table);
    } else {
        (void)table;
        return nullptr;
    }
}

template <class Sdt>
bool readServices(Sdt* sdt, uint16_t& transportStreamId, std::vector<SdtServiceEntry>& services)
{
    if constexpr (requires(Sdt* s) {
                      s->getTransportStreamId();
                      s->getServiceLoop()->next()->getServiceId();
                      s->getServiceLoop()->next()->getTransportStreamId();
                      s->getServiceLoop()->next()->requestEitPresentFollowing(uint16_t{3}, (TableSink*)nullptr,
                                                                              (void*)nullptr);
                  }) {
        if (sdt == nullptr)
            return false;
        transportStreamId = sdt->getTransportStreamId();
        auto* loop = sdt->getServiceLoop();
        while (loop != nullptr && loop->hasNext()) {
            auto* service = loop->next();
            if (service == nullptr)
                continue;
            SdtServiceEntry entry;
            entry.transportStreamId = service->getTransportStreamId();
            entry.serviceId = service->getServiceId();
            const uint16_t serviceId = entry.serviceId;
            entry.requestEit = [sdt, serviceId](uint16_t mode, TableSink* sink, void* sinkArg) -> TableRequest* {
                // The accessor is shared by the table's walks: find the service again.
                auto* walk = sdt->getServiceLoop();
                while (walk != nullptr && walk->hasNext()) {
                    auto* s = walk->next();
                    if (s != nullptr && s->getServiceId() == serviceId)
                        return s->requestEitPresentFollowing(mode, sink, sinkArg);
                }
                return nullptr;
            };
            services.push_back(std::move(entry));
        }
        return true;
    } else {
        (void)sdt;
        (void)transportStreamId;
        (void)services;
        return false;
    }
}

template <class Eit>
bool readEitServiceId(Eit* eit, uint16_t& serviceId)
{
    if constexpr (requires(Eit* e) { e->getServiceId(); }) {
        if (eit == nullptr)
            return false;
        serviceId = eit->getServiceId();
        return true;
    } else {
        (void)eit;
        (void)serviceId;
        return false;
    }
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

bool readSdtServices(SdtTable* sdt, uint16_t& transportStreamId, std::vector<SdtServiceEntry>& services)
{
    return readServices(sdt, transportStreamId, services);
}

template <class Eit>
void releaseTable(Eit* eit)
{
    if constexpr (Complete<Eit>) {
        if (eit != nullptr)
            static_cast<TableObject*>(eit)->release();
    } else {
        (void)eit;
    }
}

void releaseEit(EitTable* eit)
{
    releaseTable(eit);
}

bool eitServiceId(EitTable* eit, uint16_t& serviceId)
{
    return readEitServiceId(eit, serviceId);
}

}  // namespace orv
