#include "engine/core/sicache/ListenerLists.h"

#include <algorithm>

#include "engine/core/sicache/PendingTableListener.h"

namespace orv {

namespace {

bool eraseValue(std::vector<PendingTableListener*>& list, const PendingTableListener* listener)
{
    const auto it = std::find(list.begin(), list.end(), listener);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

}  // namespace

bool ListenerLists::isWaiting(const PendingTableListener* listener) const
{
    return std::find(waiting_.begin(), waiting_.end(), listener) != waiting_.end();
}

bool ListenerLists::isDelivered(const PendingTableListener* listener) const
{
    return std::find(delivered_.begin(), delivered_.end(), listener) != delivered_.end();
}

int ListenerLists::add(PendingTableListener* listener)
{
    if (listener == nullptr)
        return -1;
    if (isWaiting(listener))
        return 0;
    waiting_.push_back(listener);
    eraseValue(delivered_, listener);
    return 0;
}

int ListenerLists::remove(PendingTableListener* listener)
{
    const bool wasDelivered = eraseValue(delivered_, listener);
    const bool wasWaiting = eraseValue(waiting_, listener);
    return wasDelivered || wasWaiting ? 0 : -1;
}

void ListenerLists::notifyWaiting(uint16_t pid, uint8_t tableId, int32_t extension, uint8_t privateIndicator)
{
    // A listener may read from the router while it is notified, and a PAT may make a listener of
    // another collector re-register; only the notified listener itself leaves this list here.
    size_t i = 0;
    while (i < waiting_.size()) {
        PendingTableListener* listener = waiting_[i];
        if (listener->onComplete(pid, tableId, extension, privateIndicator) != 0) {
            ++i;
            continue;
        }
        if (i < waiting_.size() && waiting_[i] == listener)
            waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
        else if (!eraseValue(waiting_, listener))
            continue;  // removed while it was notified
        if (!isDelivered(listener))
            delivered_.push_back(listener);
    }
}

void ListenerLists::notifyDelivered(uint16_t pid, uint8_t tableId, int32_t extension, uint8_t privateIndicator,
                                    size_t limit)
{
    const size_t count = std::min(limit, delivered_.size());
    for (size_t i = 0; i < count && i < delivered_.size(); ++i)
        delivered_[i]->onNewVersion(pid, tableId, extension, privateIndicator);
}

void ListenerLists::notifyHeld(uint16_t transportStreamId, uint16_t serviceId)
{
    // A listener may be cancelled by nobody while it is notified (all of this runs under the SI
    // cache lock), and onHeld moves nothing: plain walks by index.
    for (size_t i = 0; i < waiting_.size(); ++i)
        waiting_[i]->onHeld(transportStreamId, serviceId);
    for (size_t i = 0; i < delivered_.size(); ++i)
        delivered_[i]->onHeld(transportStreamId, serviceId);
}

void ListenerLists::rewind()
{
    for (PendingTableListener* listener : delivered_) {
        if (!isWaiting(listener))
            waiting_.push_back(listener);
    }
    delivered_.clear();
}

}  // namespace orv
