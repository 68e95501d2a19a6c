/*
 * Gathers AIT and RCT sections into one set per sub-table and answers look-ups from those sets.
 * addSection derives a key, stores the section in that key's set and, once the set is whole, tells
 * the listeners. Look-ups without a PID use the PID of the last section taken, so their answer
 * follows the order of arrival; they go through the OnPid variants to setFor, which picks the set.
 */
#include "engine/core/sicache/AitRctCollector.h"

#include "engine/si/tables/AitTable.h"
#include "engine/si/tables/RctTable.h"

namespace orv {

namespace {

constexpr uint8_t kAit = 0x74;
constexpr uint8_t kRct = 0x76;

}  // namespace

AitRctCollector::AitRctCollector(SectionCopies& copies, const SectionRecordHook* recordHook,
                                     const TableBuildContext& context)
    : copies_(copies), recordHook_(recordHook), context_(context)
{
}

AitRctCollector::~AitRctCollector() = default;

// PID 0x0123 with extension 0x0045 gives 0x01230045; an RCT section there with private_indicator 1
// gives 0x0123FFFF whatever its extension. The PID in the high half keeps the sub-tables of one
// PID adjacent in the map, which the walk in setFor relies on.
uint32_t AitRctCollector::keyOf(uint16_t pid, uint8_t tableId, uint16_t extension, uint8_t privateIndicator)
{
    const uint16_t low = tableId == kRct && privateIndicator == 1 ? kPrivateLow : extension;
    return static_cast<uint32_t>(pid) << 16 | low;
}

int AitRctCollector::addSection(const RoutedSection& section)
{
    // A section of a version not yet in force is turned away before the last-seen fields change,
    // so it cannot redirect later look-ups.
    if (section.currentNextIndicator != 1)
        return 0;
    lastTableId_ = section.tableId;
    lastPid_ = section.pid;
    lastExtension_ = section.tableIdExtension;
    lastPrivateIndicator_ = section.privateIndicator;

    const uint32_t key = keyOf(section.pid, section.tableId, section.tableIdExtension, section.privateIndicator);
    std::unique_ptr<CollectedSectionSet>& slot = sets_[key];
    if (!slot)
        slot = std::make_unique<CollectedSectionSet>(copies_, key, recordHook_);
    CollectedSectionSet& set = *slot;

    // The sections of a private RCT form one sub-table whatever their extension: the set sees one.
    RoutedSection keyed = section;
    // CollectedSectionSet starts anew when the extension differs from the one held, so passing on
    // the real extension would discard the sections gathered so far.
    if ((key & 0xFFFF) == kPrivateLow && section.tableId == kRct && section.privateIndicator == 1)
        keyed.tableIdExtension = kPrivateLow;
    set.add(keyed);

    if (set.isComplete()) {
        // A listener that takes the new version as a waiting one is not offered it again.
        const ListenerLists::Mark alreadyDelivered = lists_.deliveredEnd();
        lists_.notifyWaiting(section.pid, section.tableId, section.tableIdExtension, section.privateIndicator);
        // A version sent again, in any number of sections, is no new state.
        if (set.isNewState())
            lists_.notifyDelivered(section.pid, section.tableId, section.tableIdExtension, section.privateIndicator,
                                   alreadyDelivered);
    }
    return -1;
}

int AitRctCollector::reset()
{
    // Destroying the sets gives their section copies back to copies_ and invalidates the pointers
    // findSet gave out.
    sets_.clear();
    lastPid_ = 0x1FFF;
    lastTableId_ = 0xFF;
    lastExtension_ = 0x00FF;
    lists_.rewind();
    return 0;
}

int AitRctCollector::dropSubTable(uint32_t key)
{
    return sets_.erase(key) != 0 ? 0 : -1;
}

const CollectedSectionSet* AitRctCollector::findSet(uint32_t key) const
{
    const auto it = sets_.find(key);
    return it != sets_.end() ? it->second.get() : nullptr;
}

const CollectedSectionSet* AitRctCollector::setFor(int32_t extension, uint8_t flag, uint16_t pid) const
{
    const uint32_t pidKey = static_cast<uint32_t>(pid) << 16;
    // flag 1 wins over the extension. Only the walk for a negative extension tests completeness;
    // the two direct look-ups return a set that may still lack sections, which is why
    // hasTableOnPid checks again.
    if (flag == 1)
        return findSet(pidKey | kPrivateLow);
    if (extension >= 0)
        return findSet(pidKey | (static_cast<uint32_t>(extension) & 0xFFFF));
    for (auto it = sets_.lower_bound(pidKey); it != sets_.end() && (it->first >> 16) == pid; ++it) {
        if (it->second->isComplete())
            return it->second.get();
    }
    return nullptr;
}

bool AitRctCollector::hasTable(uint8_t tableId, int32_t extension)
{
    return hasTableOnPid(tableId, extension, lastPid_);
}

std::unique_ptr<TableObject> AitRctCollector::getTable(int32_t extension, uint8_t flag)
{
    return getTableOnPid(extension, flag, lastPid_);
}

bool AitRctCollector::hasTableOnPid(uint8_t, int32_t extension, uint16_t pid)
{
    const CollectedSectionSet* set = setFor(extension, 0, pid < 0x1FFF ? pid : lastPid_);
    return set != nullptr && set->isComplete();
}

std::unique_ptr<TableObject> AitRctCollector::getTableOnPid(int32_t extension, uint8_t flag, uint16_t pid)
{
    // The kind of table built follows the last section taken, even when pid names another PID.
    if (lastTableId_ != kAit && lastTableId_ != kRct)
        return nullptr;
    const CollectedSectionSet* set = setFor(extension, flag, pid < 0x1FFF ? pid : lastPid_);
    if (set == nullptr)
        return nullptr;
    if (lastTableId_ == kAit)
        return newAitTable(*set, context_.cache);
    // For -1 the number comes from the set; a private RCT then gives 0xFFFF, the extension
    // addSection stored it under.
    const auto programNumber = static_cast<uint16_t>(extension >= 0 ? extension : set->getTableIdExtension());
    return newRctTable(context_.streamTime, *set, programNumber, context_.cache);
}

int AitRctCollector::heldVersion(int32_t extension, uint16_t pid)
{
    if (extension < 0)
        return -1;
    const CollectedSectionSet* set = setFor(extension, 0, pid < 0x1FFF ? pid : lastPid_);
    // A partly gathered set reports its version too; one holding no sections gives -1.
    return set != nullptr && set->getHeldCount() > 0 ? set->getVersionNumber() : -1;
}

void AitRctCollector::listSectionCountChanges(std::vector<SectionCountChanges>& into) const
{
    appendSectionCountChanges(sets_, into);
}

void AitRctCollector::listContentChanges(std::vector<ContentChanges>& into) const
{
    appendContentChanges(sets_, into);
}

int AitRctCollector::listExtensions(uint8_t, uint16_t* out, int max, int* count)
{
    if (out == nullptr || count == nullptr)
        return -1;
    int n = 0;
    for (const auto& [key, set] : sets_) {
        (void)set;
        // Stopping at max still returns 0, so a full buffer does not tell whether more sets exist.
        // An extension carried on two PIDs is written twice, and incomplete sets are listed as
        // well.
        if (n >= max)
            break;
        out[n++] = static_cast<uint16_t>(key & 0xFFFF);
    }
    *count = n;
    return 0;
}

}  // namespace orv
