#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

class TableObject;
class TableRequest;
class TableSink;
class PatTable;
class CatTable;
class PmtTable;
class SdtTable;
class NitTable;
class BatTable;
class RctTable;
class EitTable;
class TdtTotTable;
class AitTable;

// What the searcher reads of the tables it dispatches and follows, in one place: the table kind
// behind a delivered TableObject (null when the object is not of that kind's class), the services
// of an SDT with the request of each one's EIT present/following, and the service of an EIT.
PatTable* asPat(TableObject* table);
CatTable* asCat(TableObject* table);
PmtTable* asPmt(TableObject* table);
SdtTable* asSdt(TableObject* table);
NitTable* asNit(TableObject* table);
BatTable* asBat(TableObject* table);
RctTable* asRct(TableObject* table);
EitTable* asEit(TableObject* table);
TdtTotTable* asTimeTable(TableObject* table);
AitTable* asAit(TableObject* table);

// One service of an SDT as the EIT requester sees it.
struct SdtServiceEntry {
    uint16_t transportStreamId = 0;
    uint16_t serviceId = 0;
    // Requests the service's EIT present/following (mode, sink, sinkArg).
    std::function<TableRequest*(uint16_t mode, TableSink* sink, void* sinkArg)> requestEit;
};

// The SDT's transport_stream_id and its services in loop order; false when the SDT cannot be read.
bool readSdtServices(SdtTable* sdt, uint16_t& transportStreamId, std::vector<SdtServiceEntry>& services);
// Releases an EIT table handed to the caller.
void releaseEit(EitTable* eit);
// The EIT's service_id; false when it cannot be read.
bool eitServiceId(EitTable* eit, uint16_t& serviceId);

}  // namespace orv
