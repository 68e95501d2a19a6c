#include "engine/core/sicache/CollectedSectionSet.h"

#include <algorithm>
#include <cstring>

#include "engine/core/sicache/SectionCopies.h"

namespace orv {

namespace {

// The CRC_32 at the end of a section: a repetition is told by it before anything is read.
uint32_t crcOf(std::span<const uint8_t> section)
{
    if (section.size() < 4)
        return 0;
    const uint8_t* crc = section.data() + section.size() - 4;
    return uint32_t(crc[0]) << 24 | uint32_t(crc[1]) << 16 | uint32_t(crc[2]) << 8 | crc[3];
}

// The entry of the version_number in a list of per-version counts (at most 32 entries).
template <class Counts>
Counts& countsOf(std::vector<Counts>& counts, uint8_t version)
{
    auto counted =
        std::find_if(counts.begin(), counts.end(), [&](const Counts& entry) { return entry.version == version; });
    if (counted == counts.end())
        counted = counts.insert(counts.end(), Counts{});
    return *counted;
}

// The entries a content change names at most; the row counts the rest.
constexpr size_t kChangesNamed = 3;

}  // namespace

CollectedSectionSet::CollectedSectionSet(SectionCopies& copies, uint32_t key, const SectionRecordHook* recordHook)
    : copies_(copies), key_(key), recordHook_(recordHook)
{
}

CollectedSectionSet::~CollectedSectionSet()
{
    releaseWatch();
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
    version_ = 0xFF;
    lastSectionNumber_ = 0xFF;
}

void CollectedSectionSet::releaseWatch()
{
    if (!watch_)
        return;
    for (const Slot& slot : watch_->sent)
        copies_.giveBack(key_, slot.data, slot.length);
    watch_.reset();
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

bool CollectedSectionSet::versionChangedWhileIncomplete(const RoutedSection& section) const
{
    if (!startsAnew(section) || changesSectionCount(section))
        return false;
    // A version handed on whole was delivered whole: what was held of it is nothing to offer.
    return count_ < expectedCount() && !handedOnWhole();
}

void CollectedSectionSet::offeredIncomplete()
{
    if (count_ > 0)
        handedOn_ = HandedOn{version_, extension_, false};
}

void CollectedSectionSet::countSectionCountChange(uint16_t before, uint16_t after)
{
    SectionCountChanges& counted = countsOf(sectionCountChanges_, version_);
    if (counted.changes == 0)
        counted.fewest = counted.most = before;
    ++counted.changes;
    counted.fewest = std::min({counted.fewest, before, after});
    counted.most = std::max({counted.most, before, after});
    counted.tableId = tableId_;
    counted.extension = extension_;
    counted.pid = pid_;
    counted.version = version_;

    if (!recorded_)
        recorded_ = std::make_unique<std::vector<Recorded>>();
    // The sections held were recorded as they came; a later turn of this section count sends them
    // again.
    for (const Slot& slot : slots_)
        markRecorded(lastSectionNumber_, slot.sectionNumber);
}

bool CollectedSectionSet::markRecorded(uint8_t lastSectionNumber, uint8_t sectionNumber)
{
    // A version whose section count never changed is recorded section by section as it is stored.
    if (!recorded_)
        return true;
    std::vector<Recorded>& recorded = *recorded_;
    auto layout = std::find_if(recorded.begin(), recorded.end(), [&](const Recorded& kept) {
        return kept.lastSectionNumber == lastSectionNumber;
    });
    if (layout == recorded.end())
        layout = recorded.insert(recorded.end(), Recorded{lastSectionNumber, {}});
    if (layout->sections.test(sectionNumber))
        return false;
    layout->sections.set(sectionNumber);
    return true;
}

void CollectedSectionSet::handOnWhole()
{
    newState_ = handedOn_.has_value();
    handedOn_ = HandedOn{version_, extension_, true};
}

TableContent CollectedSectionSet::heldContent() const
{
    TableContent content(tableId_);
    for (const Slot& slot : slots_)
        content.addSection({slot.data, slot.length});
    return content;
}

void CollectedSectionSet::watch(const RoutedSection& section)
{
    const uint8_t number = section.sectionNumber;
    const uint8_t layout = section.lastSectionNumber;
    const uint32_t crc = crcOf(section.bytes);
    const auto storedCrc = [&]() -> std::optional<uint32_t> {
        if (layout != lastSectionNumber_)
            return std::nullopt;
        const std::span<const uint8_t> stored = sectionIn(slots_, number);
        return stored.empty() ? std::nullopt : std::optional<uint32_t>(crcOf(stored));
    };
    // Most repetitions: the stored section again, byte for byte.
    if (!watch_) {
        if (storedCrc() == crc)
            return;
        watch_ = std::make_unique<Watch>();
        watch_->lastSectionNumber = lastSectionNumber_;
        watch_->lastDigest = heldContent().digest();
    }
    Watch& watched = *watch_;
    if (layout != watched.lastSectionNumber) {
        countSectionCountChange(static_cast<uint16_t>(watched.lastSectionNumber + 1), static_cast<uint16_t>(layout + 1));
        for (const Slot& slot : watched.sent)
            copies_.giveBack(key_, slot.data, slot.length);
        watched.sent.clear();
        watched.lastSectionNumber = layout;
        watched.seen.reset();
        watched.unjudged = true;
    }

    const auto sent = slotOf(watched.sent, number);
    const bool wasSent = sent != watched.sent.end() && sent->sectionNumber == number;
    const std::optional<uint32_t> before = wasSent ? std::optional<uint32_t>(crcOf({sent->data, sent->length}))
                                                   : storedCrc();
    if (before != crc) {
        // A section of the turn sent again with other bytes before the rest of the layout came:
        // what the layout said with it (the other sections as last sent) is judged before it
        // gives way, or a section that changes and changes back between two sends of the others
        // would never be seen.
        if (watched.unjudged && watched.seen.test(number))
            judgeTurn(true);
        // A turn begins: its content is judged once every section of the layout came again.
        if (!watched.unjudged) {
            watched.unjudged = true;
            watched.seen.reset();
        }
        if (wasSent) {
            copies_.giveBack(key_, sent->data, sent->length);
            watched.sent.erase(sent);
        }
        const size_t length = section.bytes.size();
        if (storedCrc() != crc) {
            // Its refusal turns no table away: the version is held.
            uint8_t* copy = length > 0 && length <= 0xFFFF ? copies_.takeIfRoom(key_, length) : nullptr;
            if (copy == nullptr) {
                // Refused by the copies' bound: what this section says is not known, so the turn
                // is not judged until it comes again.
                watched.seen.reset(number);
                return;
            }
            std::memcpy(copy, section.bytes.data(), length);
            watched.sent.insert(slotOf(watched.sent, number), Slot{copy, static_cast<uint16_t>(length), number});
        }
    }
    watched.seen.set(number);
    if (layout != lastSectionNumber_ && markRecorded(layout, number) && recordHook_ != nullptr && *recordHook_)
        (*recordHook_)(section, false, false);
    if (watched.unjudged)
        judgeTurn();
}

void CollectedSectionSet::judgeTurn(bool withLastSent)
{
    Watch& watched = *watch_;
    const uint8_t last = watched.lastSectionNumber;
    const bool storedLayout = last == lastSectionNumber_;
    const auto bytesOf = [&](int number) {
        const std::span<const uint8_t> sent = sectionIn(watched.sent, number);
        return sent.empty() && storedLayout ? sectionIn(slots_, number) : sent;
    };
    // A section not sent again since the turn began (or refused by the copies' bound): the turn
    // is judged later. Nothing is read before every section is there.
    for (int number = 0; number <= last; ++number)
        if ((!withLastSent && !watched.seen.test(static_cast<size_t>(number))) || bytesOf(number).empty())
            return;
    TableContent now(tableId_);
    for (int number = 0; number <= last; ++number)
        now.addSection(bytesOf(number));
    watched.unjudged = false;
    const uint64_t digest = now.digest();
    if (digest == watched.lastDigest)
        return;  // the same table in another layout
    watched.lastDigest = digest;
    ContentChanges& counted = countsOf(contentChanges_, version_);
    if (counted.changes == 0) {
        // The first change is from the content held.
        TableContent held = heldContent();
        ContentDifference difference = changesBetween(held, now, kChangesNamed);
        counted.first = std::move(difference.first);
        counted.firstCount = difference.count;
    }
    ++counted.changes;
    counted.tableId = tableId_;
    counted.extension = extension_;
    counted.pid = pid_;
    counted.version = version_;
}

bool CollectedSectionSet::comesMovedWithOtherContent(const RoutedSection& section) const
{
    if (section.pid == pid_ || section.pid != listedPid_ || section.lastSectionNumber != 0 || lastSectionNumber_ != 0)
        return false;
    const std::span<const uint8_t> stored = sectionIn(slots_, 0);
    if (!stored.empty() && crcOf(stored) == crcOf(section.bytes))
        return false;
    TableContent moved(tableId_);
    moved.addSection(section.bytes);
    return moved.digest() != heldContent().digest();
}

bool CollectedSectionSet::add(const RoutedSection& section)
{
    newState_ = false;
    // The version a receiver took: sent again, it is watched, never stored anew.
    bool moved = false;
    if (handedOnWhole() && isComplete() && section.versionNumber == version_ &&
        section.tableIdExtension == extension_) {
        moved = comesMovedWithOtherContent(section);
        if (!moved) {
            watch(section);
            return true;
        }
    }

    const bool wasComplete = isComplete();
    const bool anew = moved || startsAnew(section);
    bool newVersion = false;
    bool previousIncomplete = false;
    if (anew) {
        const bool sameVersion = !moved && changesSectionCount(section);
        // A version handed on whole was delivered whole, whatever is held of its later turn.
        previousIncomplete = count_ < expectedCount() && !handedOnWhole();
        if (sameVersion) {
            countSectionCountChange(static_cast<uint16_t>(lastSectionNumber_ + 1),
                                    static_cast<uint16_t>(section.lastSectionNumber + 1));
        } else {
            releaseWatch();
            recorded_.reset();
        }
        clear();
        // Only the section count changed: no new version, and the record says so only when the
        // sections held so far were cut short.
        newVersion = !sameVersion || previousIncomplete;
    }

    const auto at = slotOf(slots_, section.sectionNumber);
    if (at != slots_.end() && at->sectionNumber == section.sectionNumber)
        return true;  // a repetition while the version is not whole: stored once, recorded once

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
    version_ = section.versionNumber;
    lastSectionNumber_ = section.lastSectionNumber;

    if (markRecorded(section.lastSectionNumber, section.sectionNumber) && recordHook_ != nullptr && *recordHook_)
        (*recordHook_)(section, newVersion, previousIncomplete);

    // Whole now and not before this section (what was whole then was another state).
    if (isComplete() && (anew || !wasComplete))
        handOnWhole();
    return true;
}

void appendSectionCountChanges(const CollectedSets& sets, std::vector<SectionCountChanges>& into)
{
    for (const auto& [key, set] : sets) {
        (void)key;
        const std::span<const SectionCountChanges> changes = set->sectionCountChanges();
        into.insert(into.end(), changes.begin(), changes.end());
    }
}

void appendContentChanges(const CollectedSets& sets, std::vector<ContentChanges>& into)
{
    for (const auto& [key, set] : sets) {
        (void)key;
        const std::span<const ContentChanges> changes = set->contentChanges();
        into.insert(into.end(), changes.begin(), changes.end());
    }
}

std::span<const uint8_t> CollectedSectionSet::getSection(int index) const { return sectionIn(slots_, index); }

}  // namespace orv
