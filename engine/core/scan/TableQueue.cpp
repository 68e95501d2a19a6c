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
    if (table == nullptr)
        return 0;
    {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            items_.push_back(Item{sinkArg, source, table});
            ++queued_;
            if (gate_ != nullptr)
                gate_->enter();
            table = nullptr;
        }
    }
    if (table != nullptr) {
        table->release();
        return -1;
    }
    changed_.notify_all();
    return 0;
}

int TableQueue::deliverStatus(void*, void*, int32_t)
{
    return 0;
}

std::optional<TableQueue::Item> TableQueue::pop()
{
    std::unique_lock lock(mutex_);
    if (busy_) {
        busy_ = false;
        ++finished_;
        if (gate_ != nullptr)
            gate_->leave();
        changed_.notify_all();
    }
    const uint64_t clears = clears_;
    changed_.wait(lock, [&] { return !items_.empty() || closed_ || clears_ != clears; });
    if (items_.empty())
        return std::nullopt;
    Item item = items_.front();
    items_.pop_front();
    busy_ = true;
    return item;
}

void TableQueue::done()
{
    {
        std::lock_guard lock(mutex_);
        if (!busy_)
            return;
        busy_ = false;
        ++finished_;
        if (gate_ != nullptr)
            gate_->leave();
    }
    changed_.notify_all();
}

void TableQueue::waitIdle()
{
    std::unique_lock lock(mutex_);
    const uint64_t target = queued_;
    changed_.wait(lock, [&] { return finished_ >= target || closed_; });
}

void TableQueue::clear()
{
    std::deque<Item> dropped;
    {
        std::lock_guard lock(mutex_);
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
