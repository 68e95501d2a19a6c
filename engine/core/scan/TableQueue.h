#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/core/common/TableRequest.h"

namespace orv {

class TableObject;
class WorkGate;

// The searcher's queue of delivered tables, filled by the SI cache (a sink: it never blocks and
// never refuses a table, so no table is lost however slowly the searcher's listeners run) and
// emptied by the "Searcher" thread. Statuses carry no table and are not queued. The tables that
// complete together go in and come out in one step each way (one wake of the consumer, and one of
// whoever waits for it to finish them), however many they are.
class TableQueue final : public TableSink {
public:
    struct Item {
        void* label = nullptr;   // the request's sinkArg
        void* source = nullptr;  // the delivering listener
        TableObject* table = nullptr;
    };

    TableQueue() = default;
    ~TableQueue() override;
    TableQueue(const TableQueue&) = delete;
    TableQueue& operator=(const TableQueue&) = delete;

    // Counts every queued table in gate until it has been dispatched or dropped, so that the
    // producer can wait for the consumer (null: not counted). Set while the queue is empty.
    void setWorkGate(WorkGate* gate);

    // Queues the table; while the queue is closed the table is refused and released (-1).
    int deliverTable(void* sinkArg, void* source, TableObject* table) override;
    int deliverTables(std::span<const TableDelivery> tables) override;
    int deliverStatus(void* sinkArg, void* source, int32_t status) override;

    // The oldest item, waiting while the queue is empty; nothing once the queue is cleared or
    // closed while empty. The consumer is busy with the item until its next pop (or done()).
    std::optional<Item> pop();
    // Every item queued, oldest first, into items (what it held is dropped), waiting while the
    // queue is empty; none once the queue is cleared or closed while empty. The consumer is busy
    // with them until its next take or pop (or done()). The number taken.
    size_t take(std::vector<Item>& items);
    // The consumer finished the items it took.
    void done();
    // Waits until every item queued before the call has been dispatched (or dropped), or the
    // queue is closed. Items queued meanwhile are not waited for, so a source that never stops
    // delivering cannot hold the caller.
    void waitIdle();
    // Releases every queued table and wakes the consumer.
    void clear();
    // Wakes the consumer for good: pop returns nothing when the queue is empty, until reopen().
    void close();
    void reopen();
    int32_t count();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Waits until an item is queued, the queue is closed or cleared; whether one is.
    bool waitForItemsLocked(std::unique_lock<std::mutex>& lock);

    std::deque<Item> items_;
    uint64_t inHand_ = 0;  // taken by the consumer and not finished
    uint64_t queued_ = 0;    // items ever queued
    uint64_t finished_ = 0;  // items dispatched or dropped
    bool closed_ = false;
    uint64_t clears_ = 0;
    WorkGate* gate_ = nullptr;
};

}  // namespace orv
