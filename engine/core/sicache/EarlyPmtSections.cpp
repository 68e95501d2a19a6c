/*
 * Rebuilds PMT sections from raw transport packets and sorts them by what the first PAT turns out
 * to list. A packet goes from onPacket through start and append, which collect bytes until the
 * section length is reached; note then files the whole section by PID and program_number. Before
 * judge, note stores into noted_ within the two bounds; after it, a section of a listed pair goes
 * straight to dueList_, which takeDue empties. The stage and both stores change under mutex_, so a
 * section finishing while judge runs lands on one side or the other.
 */
#include "engine/core/sicache/EarlyPmtSections.h"

#include <algorithm>

#include "engine/core/demux/Crc32.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/TsPacketView.h"
#include "engine/core/sicache/PmtStore.h"
#include "engine/core/sicache/RoutedSection.h"
#include "engine/si/tables/SectionSyntax.h"

namespace orv {

namespace {

constexpr uint8_t kEarlyPmtTableId = 0x02;
constexpr uint16_t kNullPacketPid = 0x1FFF;
// A section shorter than a PMT's fixed fields is none (see SectionReader).
constexpr size_t kShortestPmt = size_t{3} + fixedSectionLength(kEarlyPmtTableId);

// The 12-bit section_length, counted from the byte after it: B0 12 gives 0x012 = 18, so the whole
// section is 3 + 18 = 21 bytes. Three bytes must be readable at header.
uint16_t pmtSectionLength(const uint8_t* header)
{
    return static_cast<uint16_t>((header[1] & 0x0F) << 8 | header[2]);
}

// A PMT section a receiver would take: a current section of the section syntax, within its table's
// sections, whose CRC_32 checks (crcOk).
bool isSoundPmt(const RoutedSection& s, uint8_t crcOk)
{
    return crcOk != 0 && s.sectionSyntaxIndicator == 1 && s.currentNextIndicator == 1 &&
           s.sectionNumber <= s.lastSectionNumber;
}

uint64_t weightOf(const std::vector<uint8_t>& section)
{
    return section.size() + PmtStore::kSectionShare;
}

}  // namespace

EarlyPmtSections::EarlyPmtSections(PacketRouter* router, TableRepetitionMonitorPort* monitor)
    : router_(router), monitor_(monitor), keptBytes_(PmtStore::kBytes)
{
    // Zero is a valid index into assembling_, so the value-initialised array would send find to an
    // element that does not exist.
    slotOf_.fill(kNone);
}

EarlyPmtSections::~EarlyPmtSections()
{
    disarm();
}

void EarlyPmtSections::setKeptBytes(uint64_t bytes)
{
    std::lock_guard lock(mutex_);
    keptBytes_ = bytes;
}

void EarlyPmtSections::setPairBound(size_t pairs)
{
    std::lock_guard lock(mutex_);
    pairBound_ = pairs;
}

void EarlyPmtSections::arm()
{
    // Off the router first, so that the read thread is done with what is reset here.
    disarm();
    finishing_.store(false, std::memory_order_relaxed);
    finishPackets_ = 0;
    assembling_.clear();
    slotOf_.fill(kNone);
    {
        std::lock_guard lock(mutex_);
        stage_ = Stage::Watching;
        kept_ = 0;
        noted_.clear();
        notedFull_ = false;
        listed_.clear();
        dueList_.clear();
        due_.store(false, std::memory_order_release);
    }
    // Last, so that the first packet routed here meets the reset state.
    if (router_ != nullptr)
        router_->setFallback(this);
}

void EarlyPmtSections::disarm()
{
    if (router_ != nullptr)
        router_->removeFallback(this);
}

void EarlyPmtSections::judge(std::span<const ListedProgram> listed)
{
    {
        std::lock_guard lock(mutex_);
        if (stage_ != Stage::Watching)
            return;
        stage_ = Stage::Judged;
        // Set in the same critical section as the stage. From then on start begins nothing new,
        // while append still completes what is under way.
        finishing_.store(true, std::memory_order_relaxed);
        listed_.clear();
        for (const ListedProgram& program : listed) {
            const uint32_t key = keyOf(program.pmtPid, program.programNumber);
            listed_.push_back(key);
            if (const auto found = noted_.find(key); found != noted_.end()) {
                makeDue(key, found->second);
            } else if (notedFull_) {
                // Nothing noted of it, past the pairs noted: its PMT may have come.
                Noted unknown;
                unknown.notKept = true;
                makeDue(key, unknown);
            }
        }
        // Sorted before the mutex is released, because note looks late sections up with a binary
        // search.
        std::sort(listed_.begin(), listed_.end());
        noted_.clear();
        kept_ = 0;
    }
    // Called with mutex_ released: onPacket runs under the router's lock and takes mutex_ in note,
    // so entering the router while holding mutex_ could take the two locks in opposite orders.
    if (router_ != nullptr)
        router_->finishFallback(this);
}

std::vector<EarlyPmt> EarlyPmtSections::takeDue()
{
    std::lock_guard lock(mutex_);
    std::vector<EarlyPmt> due;
    due.swap(dueList_);
    // Cleared under the mutex that makeDue runs under, so an entry added after the swap raises the
    // flag again.
    due_.store(false, std::memory_order_release);
    std::sort(due.begin(), due.end(),
              [](const EarlyPmt& a, const EarlyPmt& b) { return a.programNumber < b.programNumber; });
    return due;
}

size_t EarlyPmtSections::notedCount() const
{
    std::lock_guard lock(mutex_);
    return noted_.size();
}

void EarlyPmtSections::makeDue(uint32_t key, Noted& noted)
{
    EarlyPmt pmt;
    // Undoes keyOf: key 0x01000005 is PID 0x0100, program_number 5.
    pmt.pid = static_cast<uint16_t>(key >> 16);
    pmt.programNumber = static_cast<uint16_t>(key);
    for (auto& [number, section] : noted.sections)
        pmt.sections.push_back(std::move(section));
    noted.sections.clear();
    pmt.read = noted.read;
    pmt.notKept = noted.notKept;
    pmt.damaged = noted.damaged;
    dueList_.push_back(std::move(pmt));
    due_.store(true, std::memory_order_release);
}

// The pointer is into a vector: start and drop can move or remove the element, so callers look it
// up again after either.
EarlyPmtSections::Assembly* EarlyPmtSections::find(uint16_t pid)
{
    const uint16_t slot = slotOf_[pid & 0x1FFF];
    return slot == kNone ? nullptr : &assembling_[slot];
}

void EarlyPmtSections::drop(uint16_t pid)
{
    const uint16_t slot = slotOf_[pid & 0x1FFF];
    if (slot == kNone)
        return;
    // The last element fills the gap, so removal costs the same however many sections are under
    // way. With slots 0, 1, 2 in use, dropping 0 moves 2 there and points its PID at 0; the last
    // slot itself needs no move.
    if (size_t(slot) + 1 != assembling_.size()) {
        assembling_[slot] = std::move(assembling_.back());
        slotOf_[assembling_[slot].pid] = slot;
    }
    assembling_.pop_back();
    slotOf_[pid & 0x1FFF] = kNone;
}

int EarlyPmtSections::onPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length)
{
    position_ = bytePosition;
    const bool finishing = finishing_.load(std::memory_order_relaxed);
    // Packets are counted only while something is still being rebuilt, whatever their PID. The
    // count keeps a section whose PID has gone silent from holding the handler on the router.
    if (finishing && (assembling_.empty() || ++finishPackets_ > kFinishPackets)) {
        assembling_.clear();
        slotOf_.fill(kNone);
        return 1;
    }
    if (pid >= kNullPacketPid || packet == nullptr || length < 4)
        return 0;
    // Only a unit start begins a section: a packet without one matters only to a section under way
    // (handed over, it sees every PID; only those matter then).
    const bool unitStart = (packet[1] & 0x40) != 0;
    if ((!unitStart || finishing) && find(pid) == nullptr)
        return 0;
    TsPacketView view;
    if (view.parse(packet, length) != 0 || packetTransportError(packet)) {
        drop(pid);
        return 0;
    }
    const size_t n = view.payloadLength();
    // A packet with an adaptation field alone carries no section bytes, so the section under way
    // waits unchanged.
    if (n == 0)
        return 0;
    if (view.getScramblingControl() != 0) {
        drop(pid);
        return 0;
    }
    const uint8_t* payload = packet + view.payloadOffset();
    if (Assembly* assembly = find(pid)) {
        const ContinuityChecker::Result continuity = assembly->continuity.check(view);
        if (continuity == ContinuityChecker::Duplicate)
            return 0;  // the packet again: nothing new for the section
        if (continuity == ContinuityChecker::Break)
            drop(pid);  // packets are missing: the section cannot be whole
    }
    if (!view.getPusi()) {
        if (Assembly* assembly = find(pid))
            append(*assembly, payload, n);
        return 0;
    }
    // The first payload byte is the pointer_field: 0 puts the new section at index 1; 20 leaves
    // indexes 1 to 20 to the previous section and starts the new one at 21.
    const size_t first = size_t{1} + payload[0];
    if (first > n) {
        // A pointer_field past the packet: no section starts here, the bytes go on with the one
        // being rebuilt.
        if (Assembly* assembly = find(pid))
            append(*assembly, payload + 1, n - 1);
        return 0;
    }
    if (Assembly* assembly = find(pid)) {
        // The bytes before the first section that starts here end the one being rebuilt.
        append(*assembly, payload + 1, first - 1);
        // Does nothing if the append completed the section and dropped it already; otherwise what
        // is still incomplete is given up.
        drop(pid);
    }
    size_t at = first;
    // Several sections can follow each other in one payload; a table_id of 0xFF marks stuffing up
    // to its end. Other tables are stepped over by their length.
    while (at < n && payload[at] != 0xFF) {
        const size_t left = n - at;
        // The length field is cut by the packet's end. One or two bytes are enough to begin with:
        // append takes the rest of the header from the next packet.
        if (left < 3) {
            if (payload[at] == kEarlyPmtTableId)
                start(pid, view, payload + at, left);
            break;
        }
        const size_t whole = size_t{3} + pmtSectionLength(payload + at);
        if (payload[at] == kEarlyPmtTableId)
            start(pid, view, payload + at, std::min(left, whole));
        at += whole;
    }
    return 0;
}

void EarlyPmtSections::start(uint16_t pid, const TsPacketView& view, const uint8_t* data, size_t n)
{
    drop(pid);
    if (finishing_.load(std::memory_order_relaxed))
        return;
    slotOf_[pid] = static_cast<uint16_t>(assembling_.size());
    assembling_.emplace_back();
    Assembly& assembly = assembling_.back();
    assembly.pid = pid;
    // Gives the checker its reference, so that the next packet of the PID is compared with this
    // one.
    assembly.continuity.check(view);  // the packet the section starts in
    append(assembly, data, n);
}

void EarlyPmtSections::append(Assembly& assembly, const uint8_t* data, size_t n)
{
    if (assembly.expected == 0) {
        // While expected is 0 the length is unknown, so no more than the missing header bytes are
        // taken: with two held, one is added and the length can be read.
        const size_t header = std::min(n, size_t{3} - assembly.bytes.size());
        assembly.bytes.insert(assembly.bytes.end(), data, data + header);
        data += header;
        n -= header;
        if (assembly.bytes.size() < 3)
            return;
        assembly.expected = size_t{3} + pmtSectionLength(assembly.bytes.data());
        if (assembly.expected < kShortestPmt || assembly.expected > kMaxSectionLength) {
            drop(assembly.pid);
            return;
        }
    }
    // Bytes past the section's end are left out; onPacket finds a following section by its own
    // walk through the payload.
    const size_t take = std::min(n, assembly.expected - assembly.bytes.size());
    assembly.bytes.insert(assembly.bytes.end(), data, data + take);
    if (assembly.bytes.size() < assembly.expected)
        return;
    // The PID and the bytes are taken out first, because drop ends the life of the element that
    // assembly refers to.
    const uint16_t pid = assembly.pid;
    std::vector<uint8_t> section = std::move(assembly.bytes);
    drop(pid);
    const uint8_t crcOk = sectionCrcOk(section.data(), section.size());
    if (monitor_ != nullptr)
        monitor_->onSection(pid, position_, 0, section.data(), uint32_t(section.size()), crcOk);
    note(pid, std::move(section), crcOk);
}

void EarlyPmtSections::note(uint16_t pid, std::vector<uint8_t> section, uint8_t crcOk)
{
    const RoutedSection header = RoutedSection::parse(section, pid);
    // Three outcomes follow: a sound section is kept or handed on, a failed CRC sets damaged, and
    // a section with a good CRC that is not sound, such as one not yet current, leaves no trace.
    const bool sound = isSoundPmt(header, crcOk);
    // A section whose CRC failed may carry any program_number: what it names is noted as damaged,
    // never as read.
    if (!sound && crcOk != 0)
        return;
    const uint32_t key = keyOf(pid, header.tableIdExtension);
    std::lock_guard lock(mutex_);
    if (stage_ == Stage::Judged) {
        // Finished after the PAT: only a listed program's is wanted.
        if (!std::binary_search(listed_.begin(), listed_.end(), key))
            return;
        Noted late;
        late.damaged = !sound;
        if (sound) {
            late.read = true;
            late.sections.emplace(header.sectionNumber, std::move(section));
        }
        makeDue(key, late);
        return;
    }
    auto found = noted_.find(key);
    if (found == noted_.end()) {
        // Only new pairs are turned away at the bound; those already noted go on being updated.
        // The flag lets judge tell a listed pair that may have been missed from one that never
        // came.
        if (noted_.size() >= pairBound_) {
            notedFull_ = true;
            return;
        }
        found = noted_.emplace(key, Noted{}).first;
    }
    Noted& noted = found->second;
    if (!sound) {
        noted.damaged = true;
        return;
    }
    noted.read = true;
    // The initial 0xFF lies outside the 5-bit version_number, so the first sound section sets the
    // version, with nothing to forget.
    if (noted.version != header.versionNumber) {
        forget(noted);
        noted.version = header.versionNumber;
    }
    keep(noted, header.sectionNumber, std::move(section));
}

void EarlyPmtSections::keep(Noted& noted, uint8_t number, std::vector<uint8_t> section)
{
    const auto held = noted.sections.find(number);
    const uint64_t before = held != noted.sections.end() ? weightOf(held->second) : 0;
    const uint64_t after = weightOf(section);
    // A section sent again is weighed by its difference: 120 bytes in place of 100 add 20, as the
    // share cancels out. When the bound refuses it, the copy held before stays.
    if (kept_ - before + after > keptBytes_) {
        noted.notKept = true;
        return;
    }
    kept_ = kept_ - before + after;
    noted.sections[number] = std::move(section);
}

void EarlyPmtSections::forget(Noted& noted)
{
    // Subtracts the same weights that keep added, so that kept_ remains the sum over the sections
    // held.
    for (const auto& [number, section] : noted.sections)
        kept_ -= weightOf(section);
    noted.sections.clear();
}

}  // namespace orv
