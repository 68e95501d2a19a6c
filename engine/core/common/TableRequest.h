#pragma once

#include <cstdint>
#include <span>

namespace orv {

class TableObject;

// One table handed to a sink (see TableSink::deliverTable).
struct TableDelivery {
    void* sinkArg = nullptr;
    void* source = nullptr;
    TableObject* table = nullptr;
};

// Where the SI cache delivers the tables (and statuses) of a registered request. The searcher's
// table queue is one. Deliveries run on the SI cache's thread with the cache lock held, so a sink
// never blocks and never calls back into the cache.
class TableSink {
public:
    virtual ~TableSink() = default;

    // A complete table (or a new version), handed over to the sink: sinkArg is the value the
    // request was made with (the searcher's table-kind label), source the delivering listener or
    // the cache. 0, or -1 when the sink refused the table (the sink then releases it).
    virtual int deliverTable(void* sinkArg, void* source, TableObject* table) = 0;
    // Tables completed together, handed over in their order as deliverTable hands each; a sink
    // whose consumer is another thread takes them in one step, so that it is woken once for all.
    // The number refused.
    virtual int deliverTables(std::span<const TableDelivery> tables)
    {
        int refused = 0;
        for (const TableDelivery& delivery : tables)
            refused += deliverTable(delivery.sinkArg, delivery.source, delivery.table) != 0 ? 1 : 0;
        return refused;
    }
    // A status without a table (2: the requested program left the PAT).
    virtual int deliverStatus(void* sinkArg, void* source, int32_t status) = 0;
};

// Handle of a registered table delivery; the requester owns it.
class TableRequest {
public:
    // Stops the delivery (idempotent); 0.
    virtual int cancel() = 0;
    // Frees the handle; it must not be used afterwards. Does not cancel.
    virtual void release() = 0;

protected:
    virtual ~TableRequest() = default;
};

}  // namespace orv
