/*
 * Keeps a fixed-size log of section headers in the order they were added, until reset() empties
 * it.
 */
#include "engine/core/filters/SectionRecordList.h"

#include "engine/core/filters/SectionAccessor.h"

namespace orv {

int SectionRecordList::reset()
{
    count_ = 0;
    records_.fill(SectionRecord{});
    return 0;
}

void SectionRecordList::add(uint8_t newVersion, uint8_t previousIncomplete, const SectionAccessor* section)
{
    // Once full, new sections are ignored and the oldest records stay.
    if (section == nullptr || count_ >= kCapacity)
        return;
    SectionRecord& r = records_[size_t(count_)];
    r.tableId = section->getTableId();
    r.sectionNumber = section->getSectionNumber();
    r.lastSectionNumber = section->getLastSectionNumber();
    r.versionNumber = section->getVersionNumber();
    r.filled = 1;
    r.tableIdExtension = section->getTableIdExtension();
    uint32_t length = 0;
    // Sets length to 0 for an invalid section, which still takes a record, with its header fields
    // 0 and filled at 1.
    section->getBytes(length);
    r.length = uint16_t(length);
    r.pid = section->getPid();
    r.newVersion = newVersion;
    r.previousIncomplete = previousIncomplete;
    ++count_;
}

const SectionRecord* SectionRecordList::get(int index) const
{
    if (index < 0 || index >= kCapacity || index >= count_)
        return nullptr;
    return &records_[size_t(index)];
}

} // namespace orv
