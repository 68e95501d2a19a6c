#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/sicache/ContentChanges.h"
#include "engine/core/sicache/RoutedSection.h"
#include "engine/core/sicache/SectionCountChanges.h"
#include "engine/si/tables/SectionSet.h"
#include "engine/si/tables/TableContent.h"

namespace orv {

class SectionCopies;

// The held sections of one sub-table: up to 256 copies, one per section_number, taken from where
// its collector's copies come from (SectionCopies: the SI database's memory pool, or the PMT
// store, each with its bound), with the header values of the last stored section. A set holds only
// the sections it has: most sub-tables have one or a few, and a multiplex of tens of thousands of
// programs has as many PMT sets.
//
// A sub-table is complete when it holds at least last_section_number + 1 sections: sections are
// counted, which slots are filled does not matter. Until a version is handed on whole, a section
// of another version_number, table_id_extension or last_section_number than the held ones starts
// the set over, so a version sent again in another number of sections is whole once all of those
// are in, whatever was held of it before.
//
// Once a version is handed on whole, its content is the one a receiver holds for it: sections of
// that version sent again, in any number of sections, are watched and never stored. A repetition
// is told by its CRC_32 first; only when the bytes differ is the content read, in its normal form
// (TableContent), and compared with the one sent before: the same table in another layout or
// order is no change; other content under the same version_number is a broadcaster's fault,
// counted (and what its first change changed kept) with the version_number it happened under, and
// never handed on. Each change of the section count is counted the same way, and the sections of
// a section count the version came in before are recorded once.
class CollectedSectionSet final : public SectionSet {
public:
    // The copies of the sub-table of key come from copies (borrowed); recordHook may be null.
    CollectedSectionSet(SectionCopies& copies, uint32_t key, const SectionRecordHook* recordHook);
    ~CollectedSectionSet() override;
    CollectedSectionSet(const CollectedSectionSet&) = delete;
    CollectedSectionSet& operator=(const CollectedSectionSet&) = delete;

    // Stores a copy of the section, or watches it as a repetition of the version handed on whole
    // (see the class comment); a section whose slot is already filled is not stored again and not
    // recorded; nothing is stored when the copies' bound refuses it (false then, true otherwise).
    bool add(const RoutedSection& section);
    bool isComplete() const { return count_ > 0 && count_ >= expectedCount(); }
    // The section begins a new version (another version_number or table_id_extension) while the
    // set is incomplete: its collector offers what was held before the set starts over (and says
    // so with offeredIncomplete). Another number of sections of the same version is not a new
    // version and offers nothing: the version may still come whole in it; nor is a version offered
    // that was handed on whole.
    bool versionChangedWhileIncomplete(const RoutedSection& section) const;
    // The collector offered the listeners the incomplete content held: it is the last state
    // handed on.
    void offeredIncomplete();
    // The add that made the set whole brought a state the listeners that took an earlier one are to
    // be told of.
    bool isNewState() const { return newState_; }
    // The changes of the section count the input showed, one entry per version_number they
    // happened under, in the order of each one's first; empty when there were none.
    std::span<const SectionCountChanges> sectionCountChanges() const { return sectionCountChanges_; }
    // The changes of the content under one version_number, the same way.
    std::span<const ContentChanges> contentChanges() const { return contentChanges_; }
    // The PID the sub-table's listing carries it on now (a PMT's, after its program moved). A
    // version handed on whole that comes from there with other content than the one held is
    // another table of it, taken as a new state: a receiver that follows the program reads its PMT
    // there afresh. From any other PID the held version stays watched as ever.
    void setListedPid(uint16_t pid) { listedPid_ = pid; }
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
    // The last state the collector handed on.
    struct HandedOn {
        uint8_t version;
        uint16_t extension;
        bool whole;
    };
    // What the stream sends of the version handed on whole, when it is not the stored sections
    // again byte for byte (made at the first such section: most sub-tables never need it).
    struct Watch {
        uint8_t lastSectionNumber = 0;  // of the layout sent last
        // The sections of that layout whose bytes are not the stored ones (all of them in another
        // layout than the stored one), as last sent.
        Slots sent;
        // The sections of the layout sent since its content last differed, or since it began.
        std::bitset<256> seen;
        // Something differs since the content was last judged: judged once every section of the
        // layout came again.
        bool unjudged = false;
        uint64_t lastDigest = 0;  // of the content sent last
    };
    // The section_numbers recorded of each section count the version came in (made at the first
    // change of the section count; dropped when another version begins).
    struct Recorded {
        uint8_t lastSectionNumber;
        std::bitset<256> sections;
    };

    int expectedCount() const { return lastSectionNumber_ + 1; }
    // The slot of the section_number, or where it goes (slots in section_number order).
    static Slots::const_iterator slotOf(const Slots& slots, uint8_t sectionNumber);
    // The bytes of the section in the slot of that number; empty when there is none.
    static std::span<const uint8_t> sectionIn(const Slots& slots, int index);
    // Gives every copy back and returns the header values to their initial ones.
    void clear();
    void releaseWatch();
    bool startsAnew(const RoutedSection& section) const;
    bool changesSectionCount(const RoutedSection& section) const;
    // The held version was handed on whole.
    bool handedOnWhole() const;
    // The section comes from the PID listed now, not the held one's, with other content than the
    // held one-section table.
    bool comesMovedWithOtherContent(const RoutedSection& section) const;
    // A section of the version handed on whole, sent again.
    void watch(const RoutedSection& section);
    // Every section of the watched layout came since it last differed (or, withLastSent, each
    // came at least once in that layout, the ones not sent again read as last sent): its content
    // against the content sent before it.
    void judgeTurn(bool withLastSent = false);
    // The content of the stored sections.
    TableContent heldContent() const;
    // The held version came in another number of sections (before and after, last_section_number
    // + 1): counted under its version_number, and the sections held marked recorded.
    void countSectionCountChange(uint16_t before, uint16_t after);
    // The set came whole: whether it is a new state, and it is the last handed on from now.
    void handOnWhole();
    // Marks the stored section of that number and section count recorded; false when it was
    // recorded before under the held version.
    bool markRecorded(uint8_t lastSectionNumber, uint8_t sectionNumber);

    SectionCopies& copies_;
    uint32_t key_;
    const SectionRecordHook* recordHook_;
    Slots slots_;
    std::optional<HandedOn> handedOn_;
    std::unique_ptr<Watch> watch_;
    std::unique_ptr<std::vector<Recorded>> recorded_;
    std::vector<SectionCountChanges> sectionCountChanges_;
    std::vector<ContentChanges> contentChanges_;
    uint16_t count_ = 0;
    uint32_t totalBytes_ = 0;
    uint16_t pid_ = 0x1FFF;
    uint16_t listedPid_ = 0x1FFF;
    uint8_t tableId_ = 0xFF;
    uint16_t extension_ = 0xFFFF;
    uint8_t version_ = 0xFF;
    uint8_t lastSectionNumber_ = 0xFF;
    bool newState_ = false;
};

// The sets of a collector by sub-table key, ordered so that they are listed the same way on every
// run.
using CollectedSets = std::map<uint32_t, std::unique_ptr<CollectedSectionSet>>;

// Appends the section count changes of every set, in key order.
void appendSectionCountChanges(const CollectedSets& sets, std::vector<SectionCountChanges>& into);
// Appends the content changes under one version_number of every set, in key order.
void appendContentChanges(const CollectedSets& sets, std::vector<ContentChanges>& into);

}  // namespace orv
