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
// store, each with its bound), with the header values of the last stored section. A set holds only
// the sections it has: most sub-tables have one or a few, and a multiplex of tens of thousands of
// programs has as many PMT sets.
//
// A sub-table is complete when it holds at least last_section_number + 1 sections: sections are
// counted, which slots are filled does not matter. A section of another version_number,
// table_id_extension or last_section_number than the held ones starts the set over, so a version
// sent again in another number of sections is whole once all of those are in, whatever was held
// of it before.
//
// The set keeps the last state its collector handed on (a whole one, or one offered incomplete as
// a new version began): its version_number and table_id_extension, and, once that version comes
// again in another number of sections, its content. A state that comes whole is new unless it is
// that state again: the same version with the same content (a broadcaster sending one table in
// two ways). Other content under the same version_number is new (a broadcaster's fault: the
// version_number should have changed). The kept content counts in the copies' bound, and gives way
// to the sections of the new number when the bound is reached (the version then counts as new
// content). Each change of the section count is counted with the version_number it happened
// under, and the sections of a section count the version came in before are recorded once.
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
    // set is incomplete: its collector offers what was held before the set starts over (and says
    // so with offeredIncomplete). Another number of sections of the same version is not a new
    // version and offers nothing: the version may still come whole in it; nor is a version offered
    // that was handed on whole in another number of sections.
    bool versionChangedWhileIncomplete(const RoutedSection& section);
    // The collector offered the listeners the incomplete content held: it is the last state
    // handed on.
    void offeredIncomplete();
    // The section differs in version_number, table_id_extension or last_section_number from the
    // held ones. False for an empty set.
    bool startsAnew(const RoutedSection& section) const;
    // The section sends the held version again in another number of sections: the same
    // version_number and table_id_extension, another last_section_number. False for an empty set.
    bool changesSectionCount(const RoutedSection& section) const;
    // The add that made the set whole brought a state the listeners that took an earlier one are to
    // be told of: a state was handed on before, and this one is not it again.
    bool isNewState() const { return newState_; }
    uint16_t getChangeCount() const { return changeCount_; }
    // The last add started the set over, and what it held then was complete.
    bool previousWasComplete() const { return previousComplete_; }
    bool isNewVersion() const { return newVersion_; }
    bool previousWasIncomplete() const { return previousIncomplete_; }
    // The changes of the section count the input showed, one entry per version_number they
    // happened under, in the order of each one's first; empty when there were none.
    std::span<const SectionCountChanges> sectionCountChanges() const;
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
    // The content of the last state handed on, kept when its version began again in another
    // number of sections.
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
    // The last state the collector handed on.
    struct HandedOn {
        uint8_t version;
        uint16_t extension;
        bool whole;
    };
    // What the set keeps of the held version once it came in another number of sections (made at
    // the first change: most sub-tables never need it; dropped when another version begins).
    struct Turns {
        std::unique_ptr<Kept> kept;  // until the version is whole again
        // The section_numbers recorded of each section count the version came in.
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
    // Gives the copies of the kept content back; false when none was kept.
    bool releaseKept();
    // A copy of length bytes for a section; the kept copies give way when the bound is reached.
    uint8_t* takeCopy(size_t length);
    // The held version was handed on whole (in this or another number of sections).
    bool handedOnWhole() const;
    // The held version begins again in the section's number of sections: counted under its
    // version_number; a whole state it held (the last handed on) kept to compare with, and the
    // sections held marked recorded.
    void countSectionCountChange(const RoutedSection& section, bool wasComplete);
    // The set came whole: whether it is a new state, and it is the last handed on from now.
    void handOnWhole();
    // Marks the stored section of that number and section count recorded; false when it was
    // recorded before under the held version.
    bool markRecorded(uint8_t lastSectionNumber, uint8_t sectionNumber);

    SectionCopies& copies_;
    uint32_t key_;
    const SectionRecordHook* recordHook_;
    const SetTableBuilder* build_;
    Slots slots_;
    std::optional<HandedOn> handedOn_;
    std::unique_ptr<Turns> turns_;
    std::vector<SectionCountChanges> sectionCountChanges_;
    uint16_t count_ = 0;
    uint32_t totalBytes_ = 0;
    uint16_t pid_ = 0x1FFF;
    uint8_t tableId_ = 0xFF;
    uint16_t extension_ = 0xFFFF;
    uint8_t sectionSyntaxIndicator_ = 0xFF;
    uint8_t version_ = 0xFF;
    uint8_t lastSectionNumber_ = 0xFF;
    // What the last add did: for the record, the collector and the SectionSet slots.
    bool newVersion_ = false;
    bool previousIncomplete_ = false;
    bool previousComplete_ = false;
    bool newState_ = false;
    uint16_t changeCount_ = 0;
};

// The sets of a collector by sub-table key, ordered so that they are listed the same way on every
// run.
using CollectedSets = std::map<uint32_t, std::unique_ptr<CollectedSectionSet>>;

// Appends the section count changes of every set, in key order.
void appendSectionCountChanges(const CollectedSets& sets, std::vector<SectionCountChanges>& into);

}  // namespace orv
