/*
 * Keeps listeners in three indexes that must agree: position to entry, listener to position, and
 * (key, position) pairs. append and erase change all three together, so a position found in one
 * can be looked up in another unchecked. inOrder and concerning return copies, so a caller may
 * change the list while walking the result.
 */
#include "engine/core/sicache/ListenerOrder.h"

#include <atomic>

namespace orv {

namespace {

std::atomic<uint64_t> listenersVisitedTotal{0};

}  // namespace

bool ListenerOrder::append(PendingTableListener* listener, std::optional<int32_t> extension)
{
    if (listener == nullptr || contains(listener))
        return false;
    // Positions are not reused, even after clear, so one taken earlier from end() still separates
    // older listeners from newer.
    const Position position = next_++;
    const int64_t key = extension ? int64_t{*extension} : kEveryExtension;
    order_.emplace(position, Entry{listener, key});
    at_.emplace(listener, position);
    byKey_.emplace(key, position);
    return true;
}

bool ListenerOrder::erase(const PendingTableListener* listener)
{
    const auto at = at_.find(listener);
    if (at == at_.end())
        return false;
    const auto entry = order_.find(at->second);
    // Needs the key from entry, so it comes before order_.erase invalidates that iterator.
    byKey_.erase({entry->second.key, at->second});
    order_.erase(entry);
    at_.erase(at);
    return true;
}

void ListenerOrder::clear()
{
    order_.clear();
    at_.clear();
    byKey_.clear();
}

std::vector<PendingTableListener*> ListenerOrder::inOrder(Position before) const
{
    std::vector<PendingTableListener*> listeners;
    for (auto it = order_.begin(); it != order_.end() && it->first < before; ++it)
        listeners.push_back(it->second.listener);
    visited(listeners.size());
    return listeners;
}

std::vector<PendingTableListener*> ListenerOrder::concerning(int32_t extension, Position before) const
{
    // Two runs of positions, each in order: merged, they are the list's order.
    auto every = byKey_.lower_bound({kEveryExtension, 0});
    const auto everyEnd = byKey_.lower_bound({kEveryExtension, before});
    auto own = byKey_.lower_bound({int64_t{extension}, 0});
    const auto ownEnd = byKey_.lower_bound({int64_t{extension}, before});
    std::vector<PendingTableListener*> listeners;
    while (every != everyEnd || own != ownEnd) {
        // The lower position goes first: every at 0 and 4 with own at 2 gives 0, 2, 4. A finished
        // run is not dereferenced.
        const bool takeEvery = own == ownEnd || (every != everyEnd && every->second < own->second);
        auto& next = takeEvery ? every : own;
        listeners.push_back(order_.at(next->second).listener);
        ++next;
    }
    visited(listeners.size());
    return listeners;
}

void ListenerOrder::visited(size_t count)
{
    // Relaxed is enough: the count orders no other data.
    listenersVisitedTotal.fetch_add(count, std::memory_order_relaxed);
}

uint64_t ListenerOrder::listenersVisited()
{
    return listenersVisitedTotal.load(std::memory_order_relaxed);
}

}  // namespace orv
