#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/sicache/ListenerOrder.h"

namespace orv {

class PendingTableListener;

// The waiting and delivered lists of pending-table listeners that every collector keeps. Both
// grow as needed: a satellite multiplex easily has more PMT or EIT requests than any fixed bound,
// and a PAT of tens of thousands of programs makes a PMT request for each. A listener is found in
// them by a look-up, and a notification reaches only the listeners that may take it as their own
// (those of its extension and those that look at every one), in list order.
class ListenerLists {
public:
    using Mark = ListenerOrder::Position;

    // 0 when already waiting; otherwise appended to the waiting list (and taken off the delivered
    // list); 0.
    int add(PendingTableListener* listener);
    // Off both lists: 0 when it was on one, else -1.
    int remove(PendingTableListener* listener);
    // Calls onComplete on every waiting listener, in list order; one that answers 0 moves to the end
    // of the delivered list.
    void notifyWaiting(uint16_t pid, uint8_t tableId, int32_t extension, uint8_t privateIndicator);
    // Where the delivered list ends now: a collector that is about to move listeners over by
    // notifyWaiting passes it to notifyDelivered, so that a listener is not handed the same
    // version twice.
    Mark deliveredEnd() const { return delivered_.end(); }
    // Calls onNewVersion on the delivered listeners that stood in the list before `before` (every
    // one by default); the lists do not change.
    void notifyDelivered(uint16_t pid, uint8_t tableId, int32_t extension, uint8_t privateIndicator,
                         Mark before = ListenerOrder::kEnd);
    // Calls onHeld on every waiting listener, then on every delivered one; the lists do not change,
    // so a listener still waits for the whole table after it was handed the held one.
    void notifyHeld(uint16_t transportStreamId, uint16_t serviceId);
    // Every delivered listener waits again (appended to the waiting list).
    void rewind();

    bool isWaiting(const PendingTableListener* listener) const { return waiting_.contains(listener); }
    bool isDelivered(const PendingTableListener* listener) const { return delivered_.contains(listener); }
    size_t waitingCount() const { return waiting_.size(); }
    size_t deliveredCount() const { return delivered_.size(); }

private:
    ListenerOrder waiting_;
    ListenerOrder delivered_;
};

}  // namespace orv
