#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/sicache/ContentChanges.h"
#include "engine/core/sicache/RoutedSection.h"
#include "engine/core/sicache/SectionCountChanges.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

class EitTableWalk;
class PendingTableListener;
class StreamClock;

// What every collector of the section router answers: the generic sub-table collector, and the
// collectors of the EIT, AIT/RCT and TDT/TOT tables. All calls come with the SI cache lock held.
// Operations a collector has no use for keep the defaults below.
class SectionCollector {
public:
    virtual ~SectionCollector() = default;

    // 0 when the listener is now (or already was) waiting; -1 when it cannot be added.
    virtual int addListener(PendingTableListener* listener) = 0;
    // 0 when the listener was in one of the lists, else -1.
    virtual int removeListener(PendingTableListener* listener) = 0;
    // One section of this collector's table_id(s).
    virtual int addSection(const RoutedSection& section) = 0;
    // Forgets every sub-table of the input; delivered listeners wait again.
    virtual int reset() = 0;
    // Forgets the sub-table of one key: 0, or -1 when there is none.
    virtual int dropSubTable(uint32_t key) = 0;
    // The sub-table is held complete.
    virtual bool hasTable(uint8_t tableId, int32_t extension) = 0;
    // A new table object built from the held sub-table, owned by the caller; null when there is
    // none (or its kind cannot be built).
    virtual std::unique_ptr<TableObject> getTable(int32_t extension, uint8_t flag) = 0;
    // The same for the sub-table carried on pid, where several PIDs carry sub-tables of one
    // extension (AIT, RCT); collectors that key by extension alone ignore pid.
    virtual bool hasTableOnPid(uint8_t tableId, int32_t extension, uint16_t pid)
    {
        (void)pid;
        return hasTable(tableId, extension);
    }
    virtual std::unique_ptr<TableObject> getTableOnPid(int32_t extension, uint8_t flag, uint16_t pid)
    {
        (void)pid;
        return getTable(extension, flag);
    }
    // The version_number of the sub-table held for the extension (on pid, where several PIDs carry
    // one extension), complete or not; -1 when none is held. Lets a listener that takes every
    // sub-table of a table_id tell a new version from a repetition without building the table.
    virtual int heldVersion(int32_t extension, uint16_t pid)
    {
        (void)extension, (void)pid;
        return -1;
    }
    // The EIT of one service (EIT collector only).
    virtual std::unique_ptr<TableObject> getEit(uint16_t originalNetworkId, uint16_t transportStreamId,
                                                uint16_t serviceId, uint8_t kind)
    {
        (void)originalNetworkId, (void)transportStreamId, (void)serviceId, (void)kind;
        return nullptr;
    }
    // Copies up to max sub-table keys (16-bit values) into out; 0, or -1 without out or count.
    virtual int listExtensions(uint8_t tableId, uint16_t* out, int max, int* count)
    {
        (void)tableId, (void)out, (void)max;
        if (count != nullptr)
            *count = 0;
        return -1;
    }
    // Appends a record of each sub-table whose version came again in another number of sections
    // during the input (CollectedSectionSet), in key order.
    virtual void listSectionCountChanges(std::vector<SectionCountChanges>& into) const { (void)into; }
    // Appends a record of each sub-table whose content changed under one version_number during
    // the input (CollectedSectionSet), in key order.
    virtual void listContentChanges(std::vector<ContentChanges>& into) const { (void)into; }
    // The clock that places the routed sections in the stream (null: none); the EIT collector
    // times with it the tables it offers as held.
    virtual void setStreamClock(const StreamClock* clock) { (void)clock; }
    // The EIT schedule tables of the input (EIT collector only); owned by the caller.
    virtual EitTableWalk* eitTables() { return nullptr; }
    // End of input: every sub-table still waiting for a section it will not get now is offered
    // to the listeners as held (EIT present/following with one of its two sections), with how
    // long the stream (by the clock, which may be null) ran after it began, until stopped() says
    // the scan was stopped (none: every one); the number of sub-tables offered.
    virtual int offerHeld(const StreamClock* clock, const std::function<bool()>& stopped = {})
    {
        (void)clock;
        (void)stopped;
        return 0;
    }
};

}  // namespace orv
