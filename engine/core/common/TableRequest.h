#pragma once

#include <cstdint>

namespace orv {

class TableObject;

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
