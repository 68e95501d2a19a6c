#include "engine/core/sicache/ListenerLists.h"

#include "engine/core/sicache/PendingTableListener.h"

namespace orv {

int ListenerLists::add(PendingTableListener* listener)
{
    if (listener == nullptr)
        return -1;
    if (isWaiting(listener))
        return 0;
    waiting_.append(listener, listener->ownExtension());
    delivered_.erase(listener);
    return 0;
}

int ListenerLists::remove(PendingTableListener* listener)
{
    const bool wasDelivered = delivered_.erase(listener);
    const bool wasWaiting = waiting_.erase(listener);
    return wasDelivered || wasWaiting ? 0 : -1;
}

void ListenerLists::notifyWaiting(uint16_t pid, uint8_t tableId, int32_t extension, uint8_t privateIndicator)
{
    // A listener may read from the router while it is notified, and a PAT may make a listener of
    // another collector re-register; only the notified listener itself leaves this list here.
    for (PendingTableListener* listener : waiting_.concerning(extension)) {
        if (!isWaiting(listener))
            continue;  // removed while another was notified
        if (listener->onComplete(pid, tableId, extension, privateIndicator) != 0)
            continue;
        if (!waiting_.erase(listener))
            continue;  // removed while it was notified
        delivered_.append(listener, listener->ownExtension());
    }
}

void ListenerLists::notifyDelivered(uint16_t pid, uint8_t tableId, int32_t extension, uint8_t privateIndicator,
                                    Mark before)
{
    for (PendingTableListener* listener : delivered_.concerning(extension, before)) {
        if (isDelivered(listener))
            listener->onNewVersion(pid, tableId, extension, privateIndicator);
    }
}

void ListenerLists::notifyHeld(uint16_t transportStreamId, uint16_t serviceId)
{
    // A listener may be cancelled by nobody while it is notified (all of this runs under the SI
    // cache lock), and onHeld moves nothing.
    for (PendingTableListener* listener : waiting_.inOrder())
        listener->onHeld(transportStreamId, serviceId);
    for (PendingTableListener* listener : delivered_.inOrder())
        listener->onHeld(transportStreamId, serviceId);
}

void ListenerLists::rewind()
{
    for (PendingTableListener* listener : delivered_.inOrder())
        waiting_.append(listener, listener->ownExtension());
    delivered_.clear();
}

}  // namespace orv
