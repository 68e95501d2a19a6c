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
    if (!turns_ || !turns_->kept)
        return false;
    for (const Slot& slot : turns_->kept->slots)
        copies_.giveBack(key_, slot.data, slot.length);
    turns_->kept.reset();
    return true;
}

uint8_t* CollectedSectionSet::takeCopy(size_t length)
{
    if (turns_ && turns_->kept) {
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

bool CollectedSectionSet::handedOnWhole() const
{
    return handedOn_ && handedOn_->whole && handedOn_->version == version_ && handedOn_->extension == extension_;
}

bool CollectedSectionSet::versionChangedWhileIncomplete(const RoutedSection& section)
{
    if (!startsAnew(section) || changesSectionCount(section))
        return false;
    ++changeCount_;
    // A version handed on whole in another number of sections was delivered whole: what was held
    // of its later turn is nothing to offer.
    return count_ < expectedCount() && !handedOnWhole();
}

void CollectedSectionSet::offeredIncomplete()
{
    if (count_ > 0)
        handedOn_ = HandedOn{version_, extension_, false};
}

void CollectedSectionSet::countSectionCountChange(const RoutedSection& section, bool wasComplete)
{
    auto counted = std::find_if(sectionCountChanges_.begin(), sectionCountChanges_.end(),
                                [&](const SectionCountChanges& changes) { return changes.version == version_; });
    // One entry per version_number: at most 32.
    if (counted == sectionCountChanges_.end())
        counted = sectionCountChanges_.insert(sectionCountChanges_.end(), SectionCountChanges{});
    const auto before = static_cast<uint16_t>(lastSectionNumber_ + 1);
    const auto after = static_cast<uint16_t>(section.lastSectionNumber + 1);
    if (counted->changes == 0)
        counted->fewest = counted->most = before;
    ++counted->changes;
    counted->fewest = std::min({counted->fewest, before, after});
    counted->most = std::max({counted->most, before, after});
    counted->tableId = tableId_;
    counted->extension = extension_;
    counted->pid = pid_;
    counted->version = version_;

    if (!turns_)
        turns_ = std::make_unique<Turns>();
    // The sections held were recorded as they came; a later turn of this section count sends them
    // again.
    for (const Slot& slot : slots_)
        markRecorded(lastSectionNumber_, slot.sectionNumber);
    // A whole state is the last one handed on: its copies stay to compare with (the set starts
    // over without them).
    if (wasComplete && build_ != nullptr) {
        releaseKept();
        turns_->kept = std::make_unique<Kept>(std::move(slots_), pid_, tableId_, extension_, lastSectionNumber_);
        slots_.clear();
    }
}

bool CollectedSectionSet::markRecorded(uint8_t lastSectionNumber, uint8_t sectionNumber)
{
    // A version whose section count never changed is recorded section by section as it is stored.
    if (!turns_)
        return true;
    std::vector<Turns::Recorded>& recorded = turns_->recorded;
    auto layout = std::find_if(recorded.begin(), recorded.end(), [&](const Turns::Recorded& kept) {
        return kept.lastSectionNumber == lastSectionNumber;
    });
    if (layout == recorded.end())
        layout = recorded.insert(recorded.end(), Turns::Recorded{lastSectionNumber, {}});
    if (layout->sections.test(sectionNumber))
        return false;
    layout->sections.set(sectionNumber);
    return true;
}

void CollectedSectionSet::handOnWhole()
{
    // Whole again in another number of sections: the same table as the one handed on, or not.
    bool again = false;
    if (handedOnWhole() && turns_ && turns_->kept) {
        const Kept& kept = *turns_->kept;
        const std::unique_ptr<TableObject> before = (*build_)(kept.tableId, kept.extension, kept);
        const std::unique_ptr<TableObject> now = (*build_)(tableId_, extension_, *this);
        again = before && now && now->sameContent(*before);
    }
    releaseKept();
    newState_ = handedOn_.has_value() && !again;
    handedOn_ = HandedOn{version_, extension_, true};
}

bool CollectedSectionSet::add(const RoutedSection& section)
{
    const bool wasComplete = isComplete();
    if (wasComplete)
        previousComplete_ = false;
    newState_ = false;

    const bool anew = startsAnew(section);
    if (anew) {
        ++changeCount_;
        const bool sameVersion = changesSectionCount(section);
        // A version handed on whole was delivered whole, whatever is held of its later turn.
        const bool previousIncomplete = count_ < expectedCount() && !handedOnWhole();
        if (sameVersion) {
            countSectionCountChange(section, wasComplete);
        } else {
            releaseKept();
            turns_.reset();
        }
        clear();
        previousIncomplete_ = previousIncomplete;
        previousComplete_ = wasComplete;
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

    // Whole now and not before this section (what was whole then was another state).
    if (isComplete() && (anew || !wasComplete))
        handOnWhole();
    return true;
}

std::span<const SectionCountChanges> CollectedSectionSet::sectionCountChanges() const { return sectionCountChanges_; }

void appendSectionCountChanges(const CollectedSets& sets, std::vector<SectionCountChanges>& into)
{
    for (const auto& [key, set] : sets) {
        (void)key;
        const std::span<const SectionCountChanges> changes = set->sectionCountChanges();
        into.insert(into.end(), changes.begin(), changes.end());
    }
}

std::span<const uint8_t> CollectedSectionSet::getSection(int index) const { return sectionIn(slots_, index); }

}  // namespace orv
