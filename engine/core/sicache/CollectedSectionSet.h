#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/sicache/RoutedSection.h"
#include "engine/core/sicache/SectionCountChanges.h"
#include "engine/si/tables/SectionSet.h"

namespace orv {

class SectionCopies;
class TableObject;

// Builds the table object of the sections of a sub-table of that table_id and table_id_extension,
// to tell whether a version sent again in another number of sections is the same table
// (SubTableCollector, AitRctCollector); null when the kind has none.
using SetTableBuilder =
    std::function<std::unique_ptr<TableObject>(uint8_t tableId, uint16_t extension, const SectionSet& sections)>;

// The held sections of one sub-table: up to 256 copies, one per section_number, taken from where
// its collector's copies come from (SectionCopies: the SI database's memory pool, or the PMT
// store, each with its bound), with the header values of the last stored section and what the
// last version change left behind. A set holds only the sections it has: most sub-tables have one
// or a few, and a multiplex of tens of thousands of programs has as many PMT sets.
//
// A sub-table is complete when it holds at least last_section_number + 1 sections: sections are
// counted, which slots are filled does not matter. A section of another version_number,
// table_id_extension or last_section_number than the held ones starts the set over, so a version
// sent again in another number of sections is whole once all of those are in, whatever was held
// of it before. Such a version is the same version: when it comes whole with the same content as
// the whole state it replaced (the last one its collector handed on), it is the same table again
// and no new state; only a content that differs (a broadcaster's fault: the version_number should
// have changed) is one. Until the version is whole again the set keeps the copies of the whole
// state it held to compare with; they count in the copies' bound, and give way to the sections of
// the new number when the bound is reached (the version then counts as new content). Each such
// change of the section count is counted (sectionCountChanges), and the sections of a section count
// the version came in before are recorded once.
class CollectedSectionSet final : public SectionSet {
public:
    // The copies of the sub-table of key come from copies (borrowed); recordHook and build may be
    // null (without build every version sent again in another number of sections counts as new
    // content).
    CollectedSectionSet(SectionCopies& copies, uint32_t key, const SectionRecordHook* recordHook,
                        const SetTableBuilder* build = nullptr);
    ~CollectedSectionSet() override;
    CollectedSectionSet(const CollectedSectionSet&) = delete;
    CollectedSectionSet& operator=(const CollectedSectionSet&) = delete;

    // Stores a copy of the section (see the class comment); a section whose slot is already filled
    // is not stored again and not recorded; nothing is stored when the copies' bound refuses it
    // (false then, true otherwise).
    bool add(const RoutedSection& section);
    bool isComplete() const { return count_ > 0 && count_ >= expectedCount(); }
    // The section begins a new version (another version_number or table_id_extension) while the
    // set is incomplete: its collector offers what was held before the set starts over. Another
    // number of sections of the same version is not a new version and offers nothing: the version
    // may still come whole in it; nor is a version offered that came whole before its section count
    // changed (it was handed on whole).
    bool versionChangedWhileIncomplete(const RoutedSection& section);
    // The section differs in version_number, table_id_extension or last_section_number from the
    // held ones. False for an empty set.
    bool startsAnew(const RoutedSection& section) const;
    // The section sends the held version again in another number of sections: the same
    // version_number and table_id_extension, another last_section_number. False for an empty set.
    bool changesSectionCount(const RoutedSection& section) const;
    // The add that made the set whole brought a state the listeners that took an earlier one are to
    // be told of: the state it replaced was whole or was offered incomplete, and it is not the same
    // table again in another number of sections.
    bool isNewState() const { return (previousComplete_ || offeredIncomplete_) && !sameTableAgain_; }
    uint16_t getChangeCount() const { return changeCount_; }
    bool previousWasComplete() const { return previousComplete_; }
    bool isNewVersion() const { return newVersion_; }
    bool previousWasIncomplete() const { return previousIncomplete_; }
    // Set by the collector when it offered the listeners this set's incomplete content because a
    // new version began: the new version is then announced when it completes, even though the
    // version it replaced was never whole.
    void setOfferedIncomplete(bool offered) { offeredIncomplete_ = offered; }
    bool wasOfferedIncomplete() const { return offeredIncomplete_; }
    // The changes of its section count the input showed; none when there were none.
    std::optional<SectionCountChanges> sectionCountChanges() const;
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
    using Slots = std::vector<Slot>;
    // The whole state the set held when its version began again in another number of sections:
    // the last one its collector handed on, or the same table as that one.
    class Kept final : public SectionSet {
    public:
        Kept(Slots slots, uint16_t pid, uint8_t tableId, uint16_t extension, uint8_t lastSectionNumber)
            : slots(std::move(slots)), pid(pid), tableId(tableId), extension(extension),
              lastSectionNumber(lastSectionNumber)
        {
        }
        uint16_t getPid() const override { return pid; }
        int getExpectedCount() const override { return lastSectionNumber + 1; }
        std::span<const uint8_t> getSection(int index) const override { return sectionIn(slots, index); }

        Slots slots;
        uint16_t pid;
        uint8_t tableId;
        uint16_t extension;
        uint8_t lastSectionNumber;
    };
    // What the set keeps once a version came in another number of sections (made at the first
    // change: most sub-tables never need it).
    struct SectionCounts {
        SectionCountChanges counted;
        std::unique_ptr<Kept> kept;  // until the version is whole again
        // The held version came whole before its section count changed, and is not whole again.
        bool cameWhole = false;
        // The section_numbers recorded of each section count the held version came in.
        struct Recorded {
            uint8_t lastSectionNumber;
            std::bitset<256> sections;
        };
        std::vector<Recorded> recorded;
    };

    int expectedCount() const { return lastSectionNumber_ + 1; }
    // The slot of the section_number, or where it goes (slots in section_number order).
    static Slots::const_iterator slotOf(const Slots& slots, uint8_t sectionNumber);
    // The bytes of the section in the slot of that number; empty when there is none.
    static std::span<const uint8_t> sectionIn(const Slots& slots, int index);
    // Gives every copy back and returns the header values to their initial ones.
    void clear();
    // Gives the copies of the kept state back; false when none was kept.
    bool releaseKept();
    // A copy of length bytes for a section; the kept copies give way when the bound is reached.
    uint8_t* takeCopy(size_t length);
    // The held version begins again in the section's number of sections: counted; the whole state
    // it held kept to compare with, and the sections held marked recorded.
    void countSectionCountChange(const RoutedSection& section, bool wasComplete);
    // Marks the stored section of that number and section count recorded; false when it was
    // recorded before under the held version.
    bool markRecorded(uint8_t lastSectionNumber, uint8_t sectionNumber);

    SectionCopies& copies_;
    uint32_t key_;
    const SectionRecordHook* recordHook_;
    const SetTableBuilder* build_;
    Slots slots_;
    std::unique_ptr<SectionCounts> sectionCounts_;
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
    bool sameTableAgain_ = false;
    uint16_t changeCount_ = 0;
};

// The sets of a collector by sub-table key, ordered so that they are listed the same way on every
// run.
using CollectedSets = std::map<uint32_t, std::unique_ptr<CollectedSectionSet>>;

// Appends the section count changes of every set, in key order.
void appendSectionCountChanges(const CollectedSets& sets, std::vector<SectionCountChanges>& into);

}  // namespace orv
