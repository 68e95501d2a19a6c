/*
 * Passes tables from the delivering side to a consumer through a deque under one mutex, with one
 * condition variable that wakes both the consumer and whoever waits for it. Items taken stay
 * counted as in hand until the consumer comes back for more or calls done(). The running totals of
 * queued and finished items serve waitIdle(), and a gate, when set, is told of the same steps.
 */
#include "engine/core/scan/TableQueue.h"

#include "engine/core/runtime/WorkGate.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

TableQueue::~TableQueue()
{
    clear();
    done();
}

void TableQueue::setWorkGate(WorkGate* gate)
{
    std::lock_guard lock(mutex_);
    gate_ = gate;
}

int TableQueue::deliverTable(void* sinkArg, void* source, TableObject* table)
{
    const TableDelivery delivery{sinkArg, source, table};
    // deliverTables gives the number refused, so a refused table turns 1 into -1, while a null
    // table is skipped and gives 0.
    return deliverTables({&delivery, 1}) != 0 ? -1 : 0;
}

int TableQueue::deliverTables(std::span<const TableDelivery> tables)
{
    size_t queued = 0;
    {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            for (const TableDelivery& delivery : tables) {
                if (delivery.table == nullptr)
                    continue;
                items_.push_back(Item{delivery.sinkArg, delivery.source, delivery.table});
                ++queued;
            }
            queued_ += queued;
            // Entered under the lock, before the consumer can take the items, so it cannot leave
            // the gate for these tables ahead of their entry.
            if (gate_ != nullptr && queued != 0)
                gate_->enter(queued);
        }
    }
    if (queued != 0) {
        changed_.notify_all();
        return 0;
    }
    int refused = 0;
    for (const TableDelivery& delivery : tables) {
        if (delivery.table != nullptr) {
            delivery.table->release();
            ++refused;
        }
    }
    return refused;
}

int TableQueue::deliverStatus(void*, void*, int32_t)
{
    return 0;
}

bool TableQueue::waitForItemsLocked(std::unique_lock<std::mutex>& lock)
{
    // Clearing an already empty queue changes nothing in items_, so the wait compares the number
    // of clears with the one at entry to notice it.
    const uint64_t clears = clears_;
    changed_.wait(lock, [&] { return !items_.empty() || closed_ || clears_ != clears; });
    return !items_.empty();
}

std::optional<TableQueue::Item> TableQueue::pop()
{
    done();
    std::unique_lock lock(mutex_);
    if (!waitForItemsLocked(lock))
        return std::nullopt;
    Item item = items_.front();
    items_.pop_front();
    inHand_ = 1;
    return item;
}

size_t TableQueue::take(std::vector<Item>& items)
{
    items.clear();
    done();
    std::unique_lock lock(mutex_);
    if (!waitForItemsLocked(lock))
        return 0;
    items.assign(items_.begin(), items_.end());
    items_.clear();
    inHand_ = items.size();
    return items.size();
}

void TableQueue::done()
{
    uint64_t finished = 0;
    WorkGate* gate = nullptr;
    {
        std::lock_guard lock(mutex_);
        finished = inHand_;
        finished_ += inHand_;
        inHand_ = 0;
        gate = gate_;
    }
    if (finished == 0)
        return;
    // Outside the lock: the producer the gate wakes hands the next tables over at once.
    if (gate != nullptr)
        gate->leave(finished);
    changed_.notify_all();
}

void TableQueue::waitIdle()
{
    std::unique_lock lock(mutex_);
    // The target is fixed here: with 10 queued and 7 finished, the wait ends once finished_
    // reaches 10, and an eleventh item does not raise it.
    const uint64_t target = queued_;
    changed_.wait(lock, [&] { return finished_ >= target || closed_; });
}

void TableQueue::clear()
{
    std::deque<Item> dropped;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that the tables are released after the lock is given up; items in hand
        // are untouched and stay counted until done().
        dropped.swap(items_);
        finished_ += dropped.size();
        ++clears_;
        if (gate_ != nullptr)
            gate_->leave(dropped.size());
    }
    changed_.notify_all();
    for (Item& item : dropped)
        item.table->release();
}

void TableQueue::close()
{
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

void TableQueue::reopen()
{
    std::lock_guard lock(mutex_);
    closed_ = false;
}

int32_t TableQueue::count()
{
    std::lock_guard lock(mutex_);
    return static_cast<int32_t>(items_.size());
}

}  // namespace orv
