#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/sicache/RoutedSection.h"
#include "engine/si/tables/SectionSet.h"

namespace orv {

class SectionCopies;

// The held sections of one sub-table: up to 256 copies, one per section_number, taken from where
// its collector's copies come from (SectionCopies: the SI database's memory pool, or the PMT
// store, each with its bound), with the header values of the last stored section and what the
// last version change left behind. A set holds only the sections it has: most sub-tables have one
// or a few, and a multiplex of tens of thousands of programs has as many PMT sets.
//
// A sub-table is complete when it holds at least last_section_number + 1 sections: sections are
// counted, which slots are filled does not matter. A section of another version_number,
// table_id_extension or last_section_number than the held ones starts the set over: a receiver
// takes a sub-table whose section count changed as a new state of it, so a version sent again in
// another number of sections is whole once all of those are in, whatever was held of it before.
class CollectedSectionSet final : public SectionSet {
public:
    // The copies of the sub-table of key come from copies (borrowed); recordHook may be null.
    CollectedSectionSet(SectionCopies& copies, uint32_t key, const SectionRecordHook* recordHook);
    ~CollectedSectionSet() override;
    CollectedSectionSet(const CollectedSectionSet&) = delete;
    CollectedSectionSet& operator=(const CollectedSectionSet&) = delete;

    // Stores a copy of the section (see the class comment); a section whose slot is already filled
    // is not stored again and not recorded; nothing is stored when the copies' bound refuses it
    // (false then, true otherwise).
    bool add(const RoutedSection& section);
    bool isComplete() const { return count_ > 0 && count_ >= expectedCount(); }
    // The section starts the set over (startsAnew) while the set is incomplete (the change is
    // counted whenever it starts over).
    bool versionChangedWhileIncomplete(const RoutedSection& section);
    // The section differs in version_number, table_id_extension or last_section_number from the
    // held ones. False for an empty set.
    bool startsAnew(const RoutedSection& section) const;
    uint16_t getChangeCount() const { return changeCount_; }
    bool previousWasComplete() const { return previousComplete_; }
    bool isNewVersion() const { return newVersion_; }
    bool previousWasIncomplete() const { return previousIncomplete_; }
    // Set by the collector when it offered the listeners this set's incomplete content because a
    // new version began: the new version is then announced when it completes, even though the
    // version it replaced was never whole.
    void setOfferedIncomplete(bool offered) { offeredIncomplete_ = offered; }
    bool wasOfferedIncomplete() const { return offeredIncomplete_; }
    uint16_t getHeldCount() const { return count_; }
    uint32_t getTotalBytes() const { return totalBytes_; }
    uint8_t getTableId() const { return tableId_; }
    uint16_t getTableIdExtension() const { return extension_; }
    uint8_t getVersionNumber() const { return version_; }

    // SectionSet
    uint16_t getPid() const override { return pid_; }
    int getExpectedCount() const override { return count_ == 0 ? 0 : expectedCount(); }
    std::span<const uint8_t> getSection(int index) const override;

private:
    struct Slot {
        uint8_t* data = nullptr;
        uint16_t length = 0;
        uint8_t sectionNumber = 0;
    };

    int expectedCount() const { return lastSectionNumber_ + 1; }
    // The slot of the section_number, or where it goes (slots_ in section_number order).
    std::vector<Slot>::const_iterator slotOf(uint8_t sectionNumber) const;
    // Gives every copy back and returns the header values to their initial ones.
    void clear();

    SectionCopies& copies_;
    uint32_t key_;
    const SectionRecordHook* recordHook_;
    std::vector<Slot> slots_;
    uint16_t count_ = 0;
    uint32_t totalBytes_ = 0;
    uint16_t pid_ = 0x1FFF;
    uint8_t tableId_ = 0xFF;
    uint16_t extension_ = 0xFFFF;
    uint8_t sectionSyntaxIndicator_ = 0xFF;
    uint8_t version_ = 0xFF;
    uint8_t lastSectionNumber_ = 0xFF;
    bool newVersion_ = false;
    bool previousIncomplete_ = false;
    bool previousComplete_ = false;
    bool offeredIncomplete_ = false;
    uint16_t changeCount_ = 0;
};

}  // namespace orv
