#include "engine/core/sicache/CollectedSectionSet.h"

#include <algorithm>
#include <cstring>

#include "engine/core/sicache/SectionCopies.h"

namespace orv {

CollectedSectionSet::CollectedSectionSet(SectionCopies& copies, uint32_t key, const SectionRecordHook* recordHook)
    : copies_(copies), key_(key), recordHook_(recordHook)
{
}

CollectedSectionSet::~CollectedSectionSet() { clear(); }

std::vector<CollectedSectionSet::Slot>::const_iterator CollectedSectionSet::slotOf(uint8_t sectionNumber) const
{
    return std::lower_bound(slots_.begin(), slots_.end(), sectionNumber,
                            [](const Slot& slot, uint8_t number) { return slot.sectionNumber < number; });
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

bool CollectedSectionSet::startsAnew(const RoutedSection& section) const
{
    return count_ > 0 && (section.versionNumber != version_ || section.tableIdExtension != extension_ ||
                          section.lastSectionNumber != lastSectionNumber_);
}

bool CollectedSectionSet::versionChangedWhileIncomplete(const RoutedSection& section)
{
    if (!startsAnew(section))
        return false;
    ++changeCount_;
    return count_ < expectedCount();
}

bool CollectedSectionSet::add(const RoutedSection& section)
{
    const bool wasComplete = isComplete();
    if (wasComplete)
        previousComplete_ = false;

    if (startsAnew(section)) {
        ++changeCount_;
        const bool previousIncomplete = count_ < expectedCount();
        // Only the section count changed: no new version, and the record says so only when the
        // sections held so far were cut short.
        const bool versionChanged = section.versionNumber != version_ || section.tableIdExtension != extension_;
        clear();
        previousIncomplete_ = previousIncomplete;
        previousComplete_ = wasComplete;
        newVersion_ = versionChanged || previousIncomplete;
    } else {
        newVersion_ = false;
        previousIncomplete_ = false;
    }

    const auto at = slotOf(section.sectionNumber);
    if (at != slots_.end() && at->sectionNumber == section.sectionNumber)
        return true;  // a repetition: stored once, recorded once

    // A section is at most 4096 bytes; the length field of a slot holds that.
    const size_t length = section.bytes.size();
    if (length == 0 || length > 0xFFFF)
        return true;
    uint8_t* copy = copies_.take(key_, length);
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

    if (recordHook_ != nullptr && *recordHook_)
        (*recordHook_)(section, newVersion_, previousIncomplete_);
    return true;
}

std::span<const uint8_t> CollectedSectionSet::getSection(int index) const
{
    if (index < 0 || index > 0xFF)
        return {};
    const auto at = slotOf(static_cast<uint8_t>(index));
    if (at == slots_.end() || at->sectionNumber != index)
        return {};
    return {at->data, at->length};
}

}  // namespace orv
