#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/runtime/RingQueue.h"
#include "engine/core/common/TableRequest.h"

namespace orv {

// What a table object may ask of the SI cache that built it: the tables it leads to (a PMT to
// its RCT and AIT, an SDT to the EIT of its services). The SI cache implements it; tables borrow
// it and never own it.
//
// mode: 0 delivers only what is complete now, 3 only registers, 1 and 2 deliver what is there or
// register. extension -1 means every sub-table (or the one sub-table of tables that have one).
class TableObject;

class TableCache {
public:
    virtual ~TableCache() = default;

    // The table at once, or after a bounded wait (see mode): the result entry (word3 = the table,
    // owned by the caller), or null.
    virtual const RingEntry* getTable(uint8_t tableId, int32_t extension, int32_t pid, uint16_t mode) = 0;
    // Registers a delivery of the table into sink (with sinkArg); a request handle, or null.
    virtual TableRequest* requestTable(uint8_t tableId, int32_t extension, int32_t pid, uint16_t mode,
                                       TableSink* sink, void* sinkArg) = 0;
    // The same for the EIT present/following (kind 0) or schedule of one service.
    virtual TableRequest* requestEit(uint8_t kind, uint16_t originalNetworkId, uint16_t transportStreamId,
                                     uint16_t serviceId, uint16_t mode, TableSink* sink, void* sinkArg) = 0;
    // The EIT of one service as getTable does it; null where the cache keeps no EITs.
    virtual const RingEntry* getEit(uint8_t, uint16_t, uint16_t, uint16_t, uint16_t) { return nullptr; }
    // An EIT table now, or null (no waiting); owned by the caller.
    virtual std::unique_ptr<TableObject> findEit(uint8_t, uint16_t, uint16_t, uint16_t) { return nullptr; }
};

}  // namespace orv
