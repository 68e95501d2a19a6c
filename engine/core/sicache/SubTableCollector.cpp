#include "engine/core/sicache/SubTableCollector.h"

#include "engine/si/tables/PrivateLookupTable.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

SubTableCollector::SubTableCollector(SectionCopies& copies, const SectionRecordHook* recordHook,
                                     const TableBuildContext& context)
    : copies_(copies), recordHook_(recordHook), context_(context)
{
}

SubTableCollector::~SubTableCollector() = default;

bool SubTableCollector::isSingleSubTable(uint8_t tableId)
{
    return tableId == 0x00 || tableId == 0x01 || tableId == 0x40 || tableId == 0x42;
}

uint32_t SubTableCollector::keyOf(uint8_t tableId, uint16_t tableIdExtension)
{
    return isSingleSubTable(tableId) ? kSingleKey : tableIdExtension;
}

bool SubTableCollector::keyFor(uint8_t tableId, int32_t extension, uint32_t& key) const
{
    if (extension == -1) {
        if (!isSingleSubTable(tableId))
            return false;
        key = kSingleKey;
        return true;
    }
    key = static_cast<uint32_t>(extension) & 0xFFFFu;
    return true;
}

void SubTableCollector::notify(bool waiting, ListenerLists::Mark deliveredBefore)
{
    // The key 0xFFFD (-1) names the one sub-table of the single-sub-table kinds only; any other
    // kind's sub-table of table_id_extension 0xFFFD (the program 0xFFFD's PMT, say) is notified
    // with its extension, as every other extension is.
    const bool singleKey = lastExtension_ == kSingleKey && isSingleSubTable(lastTableId_);
    const int32_t extension = singleKey ? -1 : lastExtension_;
    if (waiting)
        lists_.notifyWaiting(lastPid_, lastTableId_, extension, lastPrivateIndicator_);
    else
        lists_.notifyDelivered(lastPid_, lastTableId_, extension, lastPrivateIndicator_, deliveredBefore);
}

int SubTableCollector::addSection(const RoutedSection& section)
{
    if (section.currentNextIndicator != 1 || section.sectionSyntaxIndicator != 1)
        return 0;

    lastTableId_ = section.tableId;
    lastPid_ = section.pid;
    lastExtension_ = section.tableIdExtension;
    lastPrivateIndicator_ = section.privateIndicator;

    const uint32_t key = keyOf(section.tableId, section.tableIdExtension);
    std::unique_ptr<CollectedSectionSet>& slot = sets_[key];
    if (!slot)
        slot = std::make_unique<CollectedSectionSet>(copies_, key, recordHook_);
    CollectedSectionSet& set = *slot;

    // A new version that arrives before the old one was whole: the listeners are offered what was
    // held so far, before the set starts over.
    if (set.versionChangedWhileIncomplete(section)) {
        notify(false);
        notify(true);
        set.offeredIncomplete();
    }

    set.add(section);

    if (set.isComplete()) {
        // Listeners that take the new version as waiting ones are not offered it again as
        // delivered ones.
        const ListenerLists::Mark alreadyDelivered = lists_.deliveredEnd();
        notify(true);
        // A version sent again, in any number of sections, is no new state.
        if (set.isNewState())
            notify(false, alreadyDelivered);
    }
    return -1;
}

int SubTableCollector::reset()
{
    sets_.clear();
    lastTableId_ = 0xFF;
    lastExtension_ = 0x00FF;
    lists_.rewind();
    return 0;
}

int SubTableCollector::dropSubTable(uint32_t key)
{
    return sets_.erase(key) > 0 ? 0 : -1;
}

bool SubTableCollector::hasTable(uint8_t tableId, int32_t extension)
{
    uint32_t key = 0;
    if (!keyFor(tableId, extension, key))
        return false;
    const CollectedSectionSet* set = findSet(key);
    return set != nullptr && set->isComplete();
}

std::unique_ptr<TableObject> SubTableCollector::getTable(int32_t extension, uint8_t)
{
    if (lastTableId_ == 0xD2) {
        // The private lookup table is built from its two sub-tables together (extensions 0 and 1).
        const CollectedSectionSet* first = findSet(0);
        const CollectedSectionSet* second = findSet(1);
        if (first == nullptr || second == nullptr)
            return nullptr;
        return newPrivateLookupTable(*first, *second, context_.cache);
    }
    uint32_t key = 0;
    if (!keyFor(lastTableId_, extension, key))
        return nullptr;
    const CollectedSectionSet* set = findSet(key);
    if (set == nullptr)
        return nullptr;
    return buildTable(lastTableId_, *set, context_);
}

int SubTableCollector::heldVersion(int32_t extension, uint16_t)
{
    uint32_t key = 0;
    if (!keyFor(lastTableId_, extension, key))
        return -1;
    const CollectedSectionSet* set = findSet(key);
    return set != nullptr && set->getHeldCount() > 0 ? set->getVersionNumber() : -1;
}

int SubTableCollector::listExtensions(uint8_t, uint16_t* out, int max, int* count)
{
    if (out == nullptr || count == nullptr)
        return -1;
    int copied = 0;
    for (const auto& [key, set] : sets_) {
        if (copied >= max || copied >= 256)
            break;
        out[copied++] = static_cast<uint16_t>(key);
    }
    *count = copied;
    return 0;
}

void SubTableCollector::listSectionCountChanges(std::vector<SectionCountChanges>& into) const
{
    appendSectionCountChanges(sets_, into);
}

void SubTableCollector::listContentChanges(std::vector<ContentChanges>& into) const
{
    appendContentChanges(sets_, into);
}

const CollectedSectionSet* SubTableCollector::findSet(uint32_t key) const
{
    const auto it = sets_.find(key);
    return it != sets_.end() ? it->second.get() : nullptr;
}

CollectedSectionSet* SubTableCollector::findSet(uint32_t key)
{
    const auto it = sets_.find(key);
    return it != sets_.end() ? it->second.get() : nullptr;
}

}  // namespace orv
