#include "engine/core/sicache/CollectedSectionSet.h"

#include <algorithm>
#include <cstring>

#include "engine/core/sicache/SectionCopies.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

CollectedSectionSet::CollectedSectionSet(SectionCopies& copies, uint32_t key, const SectionRecordHook* recordHook,
                                         const SetTableBuilder* build)
    : copies_(copies), key_(key), recordHook_(recordHook), build_(build != nullptr && *build ? build : nullptr)
{
}

CollectedSectionSet::~CollectedSectionSet()
{
    releaseKept();
    clear();
}

CollectedSectionSet::Slots::const_iterator CollectedSectionSet::slotOf(const Slots& slots, uint8_t sectionNumber)
{
    return std::lower_bound(slots.begin(), slots.end(), sectionNumber,
                            [](const Slot& slot, uint8_t number) { return slot.sectionNumber < number; });
}

std::span<const uint8_t> CollectedSectionSet::sectionIn(const Slots& slots, int index)
{
    if (index < 0 || index > 0xFF)
        return {};
    const auto at = slotOf(slots, static_cast<uint8_t>(index));
    if (at == slots.end() || at->sectionNumber != index)
        return {};
    return {at->data, at->length};
}

void CollectedSectionSet::clear()
{
    for (const Slot& slot : slots_)
        copies_.giveBack(key_, slot.data, slot.length);
    slots_.clear();
    count_ = 0;
    totalBytes_ = 0;
    tableId_ = 0xFF;
    extension_ = 0xFFFF;
    sectionSyntaxIndicator_ = 0xFF;
    version_ = 0xFF;
    lastSectionNumber_ = 0xFF;
    newVersion_ = false;
    previousComplete_ = false;
}

bool CollectedSectionSet::releaseKept()
{
    if (!sectionCounts_ || !sectionCounts_->kept)
        return false;
    for (const Slot& slot : sectionCounts_->kept->slots)
        copies_.giveBack(key_, slot.data, slot.length);
    sectionCounts_->kept.reset();
    return true;
}

uint8_t* CollectedSectionSet::takeCopy(size_t length)
{
    if (sectionCounts_ && sectionCounts_->kept) {
        if (uint8_t* copy = copies_.takeIfRoom(key_, length))
            return copy;
        releaseKept();
    }
    return copies_.take(key_, length);
}

bool CollectedSectionSet::startsAnew(const RoutedSection& section) const
{
    return count_ > 0 && (section.versionNumber != version_ || section.tableIdExtension != extension_ ||
                          section.lastSectionNumber != lastSectionNumber_);
}

bool CollectedSectionSet::changesSectionCount(const RoutedSection& section) const
{
    return count_ > 0 && section.versionNumber == version_ && section.tableIdExtension == extension_ &&
           section.lastSectionNumber != lastSectionNumber_;
}

bool CollectedSectionSet::versionChangedWhileIncomplete(const RoutedSection& section)
{
    if (!startsAnew(section) || changesSectionCount(section))
        return false;
    ++changeCount_;
    // A version that came whole in another number of sections was handed on whole: what was held
    // of its later turn is nothing to offer.
    if (sectionCounts_ && sectionCounts_->cameWhole)
        return false;
    return count_ < expectedCount();
}

void CollectedSectionSet::countSectionCountChange(const RoutedSection& section, bool wasComplete)
{
    if (!sectionCounts_)
        sectionCounts_ = std::make_unique<SectionCounts>();
    SectionCounts& counts = *sectionCounts_;
    SectionCountChanges& counted = counts.counted;
    const auto before = static_cast<uint16_t>(lastSectionNumber_ + 1);
    const auto after = static_cast<uint16_t>(section.lastSectionNumber + 1);
    if (counted.changes == 0)
        counted.fewest = counted.most = before;
    ++counted.changes;
    counted.fewest = std::min({counted.fewest, before, after});
    counted.most = std::max({counted.most, before, after});
    counted.tableId = tableId_;
    counted.extension = extension_;
    counted.pid = pid_;
    counted.version = version_;
    counts.cameWhole = counts.cameWhole || wasComplete;
    // The sections held were recorded as they came; a later turn of this section count sends them
    // again.
    for (const Slot& slot : slots_)
        markRecorded(lastSectionNumber_, slot.sectionNumber);
    // A whole state is the one its collector handed on last, or the same table as that one: its
    // copies stay to compare with (the set starts over without them).
    if (wasComplete && build_ != nullptr) {
        releaseKept();
        counts.kept = std::make_unique<Kept>(std::move(slots_), pid_, tableId_, extension_, lastSectionNumber_);
        slots_.clear();
    }
}

bool CollectedSectionSet::markRecorded(uint8_t lastSectionNumber, uint8_t sectionNumber)
{
    // A version whose section count never changed is recorded section by section as it is stored.
    if (!sectionCounts_)
        return true;
    std::vector<SectionCounts::Recorded>& recorded = sectionCounts_->recorded;
    auto layout = std::find_if(recorded.begin(), recorded.end(), [&](const SectionCounts::Recorded& kept) {
        return kept.lastSectionNumber == lastSectionNumber;
    });
    if (layout == recorded.end())
        layout = recorded.insert(recorded.end(), SectionCounts::Recorded{lastSectionNumber, {}});
    if (layout->sections.test(sectionNumber))
        return false;
    layout->sections.set(sectionNumber);
    return true;
}

bool CollectedSectionSet::add(const RoutedSection& section)
{
    const bool wasComplete = isComplete();
    if (wasComplete)
        previousComplete_ = false;
    sameTableAgain_ = false;

    if (startsAnew(section)) {
        ++changeCount_;
        const bool sameVersion = changesSectionCount(section);
        // A version that came whole before its section count changed was delivered whole, whatever
        // is held of its later turn.
        const bool cameWhole = sectionCounts_ && sectionCounts_->cameWhole;
        const bool previousIncomplete = count_ < expectedCount() && !cameWhole;
        // Another number of sections of the same version leaves the listeners where they were: told
        // of the whole state held before the section count changed, if any; so does a new version
        // that replaces a version which came whole before its section count changed.
        const bool previousComplete = wasComplete || (previousComplete_ && (sameVersion || cameWhole));
        if (sameVersion) {
            countSectionCountChange(section, wasComplete);
        } else if (sectionCounts_) {
            releaseKept();
            sectionCounts_->recorded.clear();
            sectionCounts_->cameWhole = false;
        }
        clear();
        previousIncomplete_ = previousIncomplete;
        previousComplete_ = previousComplete;
        // Only the section count changed: no new version, and the record says so only when the
        // sections held so far were cut short.
        newVersion_ = !sameVersion || previousIncomplete;
    } else {
        newVersion_ = false;
        previousIncomplete_ = false;
    }

    const auto at = slotOf(slots_, section.sectionNumber);
    if (at != slots_.end() && at->sectionNumber == section.sectionNumber)
        return true;  // a repetition: stored once, recorded once

    // A section is at most 4096 bytes; the length field of a slot holds that.
    const size_t length = section.bytes.size();
    if (length == 0 || length > 0xFFFF)
        return true;
    uint8_t* copy = takeCopy(length);
    if (copy == nullptr)
        return false;  // the bound refuses it: the sub-table stays incomplete
    std::memcpy(copy, section.bytes.data(), length);
    slots_.insert(at, Slot{copy, static_cast<uint16_t>(length), section.sectionNumber});
    ++count_;
    totalBytes_ += static_cast<uint32_t>(length);
    pid_ = section.pid;
    tableId_ = section.tableId;
    extension_ = section.tableIdExtension;
    sectionSyntaxIndicator_ = section.sectionSyntaxIndicator;
    version_ = section.versionNumber;
    lastSectionNumber_ = section.lastSectionNumber;

    if (markRecorded(section.lastSectionNumber, section.sectionNumber) && recordHook_ != nullptr && *recordHook_)
        (*recordHook_)(section, newVersion_, previousIncomplete_);

    if (isComplete() && sectionCounts_)
        sectionCounts_->cameWhole = false;
    // Whole again in another number of sections: the same table as the one kept, or not.
    if (isComplete() && sectionCounts_ && sectionCounts_->kept) {
        const Kept& kept = *sectionCounts_->kept;
        const std::unique_ptr<TableObject> before = (*build_)(kept.tableId, kept.extension, kept);
        const std::unique_ptr<TableObject> now = (*build_)(tableId_, extension_, *this);
        sameTableAgain_ = before && now && now->sameContent(*before);
        releaseKept();
    }
    return true;
}

std::optional<SectionCountChanges> CollectedSectionSet::sectionCountChanges() const
{
    if (!sectionCounts_ || sectionCounts_->counted.changes == 0)
        return std::nullopt;
    return sectionCounts_->counted;
}

void appendSectionCountChanges(const CollectedSets& sets, std::vector<SectionCountChanges>& into)
{
    for (const auto& [key, set] : sets) {
        (void)key;
        if (std::optional<SectionCountChanges> changes = set->sectionCountChanges())
            into.push_back(*changes);
    }
}

std::span<const uint8_t> CollectedSectionSet::getSection(int index) const { return sectionIn(slots_, index); }

}  // namespace orv
