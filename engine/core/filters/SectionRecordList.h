#pragma once

// One small record per PSI/SI section that the SI collectors store during a scan, in arrival
// order, for the sections list at the end of the input. At most 1024 records: a full list ignores
// further sections. No lock of its own: sections are added on the "SICache" thread under the SI
// cache's lock, the list is reset before a scan and read after the searcher has ended.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orv {

class SectionAccessor;

struct SectionRecord {
    uint8_t tableId = 0;
    uint8_t sectionNumber = 0;
    uint8_t lastSectionNumber = 0;
    uint8_t versionNumber = 0;
    uint8_t filled = 0;  // 1 for every record added
    uint16_t tableIdExtension = 0;
    uint16_t length = 0;  // bytes of the section
    uint16_t pid = 0;
    uint8_t newVersion = 0;
    uint8_t previousIncomplete = 0;
};

class SectionRecordList {
public:
    static constexpr int kCapacity = 1024;

    // Forgets every record; 0.
    int reset();
    // Records the section the accessor holds with the caller's two flags (nothing for a null
    // accessor or a full list).
    void add(uint8_t newVersion, uint8_t previousIncomplete, const SectionAccessor* section);
    int count() const { return count_; }
    // The record at index, or null past the records held.
    const SectionRecord* get(int index) const;

private:
    int count_ = 0;
    std::array<SectionRecord, kCapacity> records_{};
};

} // namespace orv
