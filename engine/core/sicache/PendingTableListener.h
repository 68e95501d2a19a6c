#pragma once

#include <cstdint>
#include <optional>

namespace orv {

class PatTable;

// A delivery registered with a collector of the section router: told when a sub-table completes or
// has a new version. Notifications run on the SI cache's thread with the cache lock held; a listener
// may read tables back from the router, but never waits for another thread.
//
// Each notification passes the PID of the last section, the table_id, the last section's
// table_id_extension as extension (-1 for the one sub-table of the PAT, CAT, NIT actual and SDT
// actual) and its private_indicator. The result is 0 when the listener took the notification as
// its own (a waiting listener then moves to the collector's delivered list) and 1 when the
// sub-table is not one it waits for.
class PendingTableListener {
public:
    virtual ~PendingTableListener() = default;

    virtual int onComplete(uint16_t pid, uint8_t tableId, int32_t extension, uint8_t privateIndicator) = 0;
    virtual int onNewVersion(uint16_t pid, uint8_t tableId, int32_t extension, uint8_t privateIndicator) = 0;
    // The EIT present/following of one service is offered as held: one of its two sections came
    // and the other did not by the end of the input (or the present one came and the next version
    // began before the following one). 0
    // when the listener took it as its own, else 1; the listener stays where it is either way.
    virtual int onHeld(uint16_t transportStreamId, uint16_t serviceId)
    {
        (void)transportStreamId, (void)serviceId;
        return 1;
    }
    // The one extension whose onComplete and onNewVersion the listener can take as its own: the
    // collectors then do not ask it about sub-tables of any other (it would answer 1 to those, and
    // do nothing). None (the default): it looks at every notification.
    virtual std::optional<int32_t> ownExtension() const { return std::nullopt; }
    // The SI cache took a new PAT (the cache's own copy, valid during the call).
    virtual int onPat(const PatTable& pat) = 0;
    // Closes what the listener opened and frees it.
    virtual void release() = 0;
};

}  // namespace orv
