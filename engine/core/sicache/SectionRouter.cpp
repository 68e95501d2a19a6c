/*
 * Finds the collector for a table_id in an array of 255 slots and passes sections, look-ups and
 * listener calls on to it; the router holds no tables itself. The slots are bare pointers to
 * collectors kept alive by owned_, and several slots may share one, so code that goes over many
 * slots skips a collector it has already met. The constructor fills nine slots with generic
 * collectors, installCollector adds or replaces others, and the calls meant for the EIT go through
 * slot 0x4E. No lock is taken here.
 */
#include "engine/core/sicache/SectionRouter.h"

#include <algorithm>

#include "engine/core/sicache/SubTableCollector.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

namespace {

// Table_ids with a generic sub-table collector of their own.
constexpr uint8_t kSubTableIds[] = {0x00, 0x01, 0x02, 0x40, 0x41, 0x42, 0x46, 0x4A, 0xD2};
// Table_ids whose collectors start over with each input (the EIT collector is reached by 0x4E).
constexpr uint8_t kResetIds[] = {0x00, 0x01, 0x02, 0x40, 0x41, 0x42, 0x46, 0x4A, 0x70, 0x73, 0x74, 0x76, 0x4E};

}  // namespace

SectionRouter::SectionRouter(MemoryPool* pool, ReceiverProfile* profile, SectionRecordHook recordHook,
                             TableCache* cache)
    : poolCopies_(pool), recordHook_(std::move(recordHook))
{
    // The context is filled before the loop because each collector is handed it on construction.
    context_.cache = cache;
    context_.streamTime = &streamTime_;
    context_.profile = profile;
    for (const uint8_t tableId : kSubTableIds)
        installCollector({tableId}, std::make_unique<SubTableCollector>(poolCopies_, &recordHook_, context_));
}

// Members are destroyed in reverse order of declaration, so the collectors in owned_ go before the
// copies, hook, stream time and context their constructors were given.
SectionRouter::~SectionRouter() = default;

void SectionRouter::installCollector(std::initializer_list<uint8_t> tableIds,
                                     std::unique_ptr<SectionCollector> collector)
{
    SectionCollector* raw = collector.get();
    // A collector installed after setStreamClock still gets the current clock this way.
    raw->setStreamClock(clock_);
    for (const uint8_t tableId : tableIds) {
        if (tableId < collectors_.size())
            collectors_[tableId] = raw;
    }
    // A collector no table_id reaches any more is released.
    owned_.push_back(std::move(collector));
    // This runs after the slots were overwritten, so no slot is left pointing at a destroyed
    // collector. A replaced collector that served two table_ids stays while one slot still names
    // it. If none of the listed ids has a slot, the new collector itself is released here.
    std::erase_if(owned_, [this](const std::unique_ptr<SectionCollector>& owned) {
        return std::find(collectors_.begin(), collectors_.end(), owned.get()) == collectors_.end();
    });
}

std::vector<SectionCountChanges> SectionRouter::sectionCountChanges() const
{
    std::vector<SectionCountChanges> changes;
    // A collector that serves several table_ids (the EIT's) is asked once.
    std::vector<const SectionCollector*> asked;
    // Slots are visited in ascending table_id, and a shared collector adds its entries when its
    // lowest table_id is reached.
    for (const SectionCollector* collector : collectors_) {
        if (collector == nullptr || std::find(asked.begin(), asked.end(), collector) != asked.end())
            continue;
        asked.push_back(collector);
        collector->listSectionCountChanges(changes);
    }
    return changes;
}

std::vector<ContentChanges> SectionRouter::contentChanges() const
{
    std::vector<ContentChanges> changes;
    // A collector that serves several table_ids (the EIT's) is asked once.
    std::vector<const SectionCollector*> asked;
    for (const SectionCollector* collector : collectors_) {
        if (collector == nullptr || std::find(asked.begin(), asked.end(), collector) != asked.end())
            continue;
        asked.push_back(collector);
        collector->listContentChanges(changes);
    }
    return changes;
}

SectionCollector* SectionRouter::collectorFor(uint8_t tableId) const
{
    // The array has 255 slots, so 0xFE is the last valid index and 0xFF gives null, just as an
    // empty slot does. The methods below rely on that null for their fallback results.
    return tableId < collectors_.size() ? collectors_[tableId] : nullptr;
}

// The listener joins the collector as a whole: neither the table_id nor the extension is passed
// on, so the collector cannot narrow by them here.
int SectionRouter::addListener(uint8_t tableId, int32_t, PendingTableListener* listener)
{
    SectionCollector* collector = collectorFor(tableId);
    return collector != nullptr ? collector->addListener(listener) : -1;
}

int SectionRouter::removeListener(uint8_t tableId, int32_t, PendingTableListener* listener)
{
    SectionCollector* collector = collectorFor(tableId);
    return collector != nullptr ? collector->removeListener(listener) : 0;
}

int SectionRouter::resetCollector(uint8_t tableId)
{
    SectionCollector* collector = collectorFor(tableId);
    return collector != nullptr ? collector->reset() : -1;
}

int SectionRouter::addSection(const RoutedSection& section)
{
    SectionCollector* collector = collectorFor(section.tableId);
    return collector != nullptr ? collector->addSection(section) : -1;
}

bool SectionRouter::hasTable(uint8_t tableId, int32_t extension)
{
    SectionCollector* collector = collectorFor(tableId);
    return collector != nullptr && collector->hasTable(tableId, extension);
}

std::unique_ptr<TableObject> SectionRouter::getTable(uint8_t tableId, int32_t extension, uint8_t flag)
{
    SectionCollector* collector = collectorFor(tableId);
    return collector != nullptr ? collector->getTable(extension, flag) : nullptr;
}

bool SectionRouter::hasTable(uint8_t tableId, int32_t extension, uint16_t pid)
{
    SectionCollector* collector = collectorFor(tableId);
    return collector != nullptr && collector->hasTableOnPid(tableId, extension, pid);
}

std::unique_ptr<TableObject> SectionRouter::getTable(uint8_t tableId, int32_t extension, uint8_t flag, uint16_t pid)
{
    SectionCollector* collector = collectorFor(tableId);
    return collector != nullptr ? collector->getTableOnPid(extension, flag, pid) : nullptr;
}

int SectionRouter::heldVersion(uint8_t tableId, int32_t extension, uint16_t pid)
{
    SectionCollector* collector = collectorFor(tableId);
    // A version_number has five bits (0 to 31), so -1 cannot be mistaken for one.
    return collector != nullptr ? collector->heldVersion(extension, pid) : -1;
}

std::unique_ptr<TableObject> SectionRouter::getEit(uint16_t originalNetworkId, uint16_t transportStreamId,
                                                   uint16_t serviceId, uint8_t kind)
{
    // The EIT collector must be installed under 0x4E, whatever other table_ids it serves; without
    // it this returns null.
    SectionCollector* collector = collectorFor(0x4E);
    return collector != nullptr ? collector->getEit(originalNetworkId, transportStreamId, serviceId, kind) : nullptr;
}

int SectionRouter::listExtensions(uint8_t tableId, uint16_t* out, int max, int* count)
{
    SectionCollector* collector = collectorFor(tableId);
    // On -1 for a missing collector, out and count are left unwritten, so the caller must check
    // the result before reading them.
    return collector != nullptr ? collector->listExtensions(tableId, out, max, count) : -1;
}

EitTableWalk* SectionRouter::eitTables()
{
    SectionCollector* collector = collectorFor(0x4E);
    return collector != nullptr ? collector->eitTables() : nullptr;
}

int SectionRouter::offerHeld(const StreamClock* clock, const std::function<bool()>& stopped)
{
    SectionCollector* collector = collectorFor(0x4E);
    return collector != nullptr ? collector->offerHeld(clock, stopped) : 0;
}

void SectionRouter::setStreamClock(const StreamClock* clock)
{
    // The pointer is kept for collectors installed later and is not owned, so the clock must
    // outlive its use or be replaced with null.
    clock_ = clock;
    if (SectionCollector* collector = collectorFor(0x4E))
        collector->setStreamClock(clock);
}

int SectionRouter::resetAll()
{
    // A collector serving several table_ids is reset once.
    std::vector<SectionCollector*> done;
    for (const uint8_t tableId : kResetIds) {
        SectionCollector* collector = collectorFor(tableId);
        // If 0x70 and 0x73 share a collector, it is reset at 0x70 and found in done at 0x73.
        if (collector == nullptr || std::find(done.begin(), done.end(), collector) != done.end())
            continue;
        collector->reset();
        done.push_back(collector);
    }
    return 0;
}

}  // namespace orv
