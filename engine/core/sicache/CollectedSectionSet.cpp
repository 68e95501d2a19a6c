#include "engine/core/sicache/CollectedSectionSet.h"

#include <cstring>

#include "engine/core/runtime/MemoryPool.h"

namespace orv {

CollectedSectionSet::CollectedSectionSet(MemoryPool* pool, const SectionRecordHook* recordHook)
    : pool_(pool), recordHook_(recordHook)
{
}

CollectedSectionSet::~CollectedSectionSet() { clear(); }

void CollectedSectionSet::freeCopy(uint8_t* data)
{
    if (pool_ != nullptr)
        pool_->free(data);
    else
        delete[] data;
}

void CollectedSectionSet::clear()
{
    for (Slot& slot : slots_) {
        if (slot.data != nullptr)
            freeCopy(slot.data);
        slot = Slot{};
    }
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

void CollectedSectionSet::add(const RoutedSection& section)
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

    Slot& slot = slots_[section.sectionNumber];
    if (slot.data != nullptr)
        return;  // a repetition: stored once, recorded once

    // A section is at most 4096 bytes; the length field of a slot holds that.
    const size_t length = section.bytes.size();
    if (length == 0 || length > 0xFFFF)
        return;
    uint8_t* copy = pool_ != nullptr ? static_cast<uint8_t*>(pool_->alloc(length)) : new uint8_t[length];
    if (copy == nullptr)
        return;  // the pool is exhausted: the sub-table stays incomplete
    std::memcpy(copy, section.bytes.data(), length);
    slot.data = copy;
    slot.length = static_cast<uint16_t>(length);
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
}

std::span<const uint8_t> CollectedSectionSet::getSection(int index) const
{
    if (index < 0 || index >= static_cast<int>(slots_.size()))
        return {};
    const Slot& slot = slots_[static_cast<size_t>(index)];
    if (slot.data == nullptr)
        return {};
    return {slot.data, slot.length};
}

}  // namespace orv
