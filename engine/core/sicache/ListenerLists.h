#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

class PendingTableListener;

// The waiting and delivered lists of pending-table listeners that every collector keeps. Both
// grow as needed: a satellite multiplex easily has more PMT or EIT requests than any fixed bound.
class ListenerLists {
public:
    // 0 when already waiting; otherwise appended to the waiting list (and taken off the delivered
    // list); 0.
    int add(PendingTableListener* listener);
    // Off both lists: 0 when it was on one, else -1.
    int remove(PendingTableListener* listener);
    // Calls onComplete on every waiting listener, in list order; one that answers 0 moves to the end
    // of the delivered list.
    void notifyWaiting(uint16_t pid, uint8_t tableId, int32_t extension, uint8_t privateIndicator);
    // Calls onNewVersion on the first `limit` delivered listeners (every one by default); the lists
    // do not change. A collector that has just moved listeners over by notifyWaiting passes the
    // count from before, so a listener is not handed the same version twice.
    void notifyDelivered(uint16_t pid, uint8_t tableId, int32_t extension, uint8_t privateIndicator,
                         size_t limit = SIZE_MAX);
    // Calls onHeld on every waiting listener, then on every delivered one; the lists do not change,
    // so a listener still waits for the whole table after it was handed the held one.
    void notifyHeld(uint16_t transportStreamId, uint16_t serviceId);
    // Every delivered listener waits again (appended to the waiting list).
    void rewind();

    bool isWaiting(const PendingTableListener* listener) const;
    bool isDelivered(const PendingTableListener* listener) const;
    size_t waitingCount() const { return waiting_.size(); }
    size_t deliveredCount() const { return delivered_.size(); }

private:
    std::vector<PendingTableListener*> waiting_;
    std::vector<PendingTableListener*> delivered_;
};

}  // namespace orv
