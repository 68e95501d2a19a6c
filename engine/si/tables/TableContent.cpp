/*
 * Turns the sections of one table into a list of (kind, id, value) entries, where the value is a
 * PID or a 64-bit hash of what the entry carries. addSection picks the split by table_id and hands
 * each loop to the add functions, which append in any order. entries() sorts the list and drops
 * duplicates when it is asked for, and digest() and changesBetween() work on that sorted list, so
 * the layout of the sections drops out. Tables without a split feed one running hash instead,
 * which depends on section order and becomes an entry in entries().
 */
#include "engine/si/tables/TableContent.h"

#include <algorithm>

#include "engine/core/runtime/BitReader.h"
#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/tables/SectionReader.h"

namespace orv {

namespace {

constexpr uint8_t kPat = 0x00;
constexpr uint8_t kPmt = 0x02;
constexpr uint8_t kNitActual = 0x40;
constexpr uint8_t kNitOther = 0x41;
constexpr uint8_t kSdtActual = 0x42;
constexpr uint8_t kSdtOther = 0x46;
constexpr uint8_t kBat = 0x4A;
constexpr uint8_t kAit = 0x74;

constexpr uint64_t kFnvBasis = 0xCBF29CE484222325ull;

// Continues a hash rather than starting one: folding two pieces in turn gives the same result as
// folding them joined, which lets addSection feed sections as they arrive.
uint64_t fold(uint64_t hash, std::span<const uint8_t> bytes)
{
    for (const uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// FNV-1a over the bytes, then mixed (splitmix64's finaliser) so that near values spread.
uint64_t mix(uint64_t value)
{
    value ^= value >> 30;
    value *= 0xBF58476D1CE4E5B9ull;
    value ^= value >> 27;
    value *= 0x94D049BB133111EBull;
    value ^= value >> 31;
    return value;
}

// The seed changes the FNV start value, so it counts even when bytes is empty: a stream without
// ES_info still gets another value when its stream_type changes. For the same bytes two different
// seeds cannot collide, because each step of fold and mix is reversible.
uint64_t hashBytes(std::span<const uint8_t> bytes, uint64_t seed = 0)
{
    return mix(fold(kFnvBasis ^ seed, bytes));
}

// The length-led entries of a loop: `before` bytes (the entry's id first), 4 bits and a 12-bit
// length, then that many bytes. Each whole entry is handed to take(id bytes, the rest); what
// does not make a whole entry ends the walk.
template <class Take>
std::span<const uint8_t> walkEntries(std::span<const uint8_t> loop, size_t before, Take take)
{
    BitReader reader(loop);
    while (reader.bytesLeft() >= before + 2) {
        const size_t start = reader.getBitPosition() / 8;
        reader.skipBytes(before);
        reader.skipBits(4);
        const size_t length = reader.readBits(12);
        if (reader.bytesLeft() < length)
            break;
        reader.skipBytes(length);
        const size_t end = reader.getBitPosition() / 8;
        // The second span starts at the two bytes holding the 4 bits and the length, so those bits
        // are part of what gets hashed. With before = 3 and a length of 5, an entry at 0 ends at
        // 10: the head is bytes 0 to 2, the rest bytes 3 to 9.
        take(loop.subspan(start, before), loop.subspan(start + before, end - start - before));
    }
    return reader.remainingBytes();
}

// Big-endian read without a bounds check: at + 1 must lie inside bytes. The callers pass heads of
// fixed size from walkEntries.
uint16_t u16(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

}  // namespace

// Appending may move the vector's storage, so references to entries taken from entries() do not
// survive this call.
void TableContent::add(ContentEntryKind kind, uint64_t id, uint64_t value)
{
    entries_.push_back({kind, id, value});
    sorted_ = false;
}

void TableContent::addOwn(std::span<const uint8_t> bytes)
{
    if (!bytes.empty())
        add(ContentEntryKind::Own, 0, hashBytes(bytes));
}

void TableContent::addOwnDescriptors(std::span<const uint8_t> descriptors)
{
    constexpr uint8_t kPrivateDataSpecifier = 0x5F;
    // 0 means that no specifier has been seen in this call. Bit 32 is set on a real one, so a
    // specifier of 0 becomes 0x100000000 and stays distinct from none.
    uint64_t specifier = 0;
    size_t position = 0;
    while (true) {
        const std::span<const uint8_t> descriptor = wholeDescriptorAt(descriptors, position);
        if (descriptor.empty())
            break;
        position += descriptor.size();
        // Tag, length and four bytes of specifier make 6. The specifier is updated before the hash
        // below, so this descriptor is hashed under its own value, and so are those that follow it
        // until the next one.
        if (descriptor[0] == kPrivateDataSpecifier && descriptor.size() >= 6)
            specifier = uint64_t(descriptor[2]) << 24 | uint64_t(descriptor[3]) << 16 | uint64_t(descriptor[4]) << 8 |
                        descriptor[5] | uint64_t(1) << 32;
        add(ContentEntryKind::Own, 0, hashBytes(descriptor, specifier));
    }
    // Bytes that form no whole descriptor still count as content, as one last entry.
    if (position < descriptors.size())
        add(ContentEntryKind::Own, 0, hashBytes(descriptors.subspan(position), specifier));
}

void TableContent::addOwnValue(uint64_t value) { add(ContentEntryKind::Own, 0, mix(value)); }

void TableContent::addPrograms(std::span<const uint8_t> programLoop)
{
    BitReader reader(programLoop);
    while (reader.bytesLeft() >= 4) {
        const uint16_t programNumber = reader.readU16();
        // The three reserved bits above the PID are masked off, so they never count as a change.
        // The bytes 00 01 E1 00 give id 1 and value 0x100, the PID itself and not a hash.
        const uint16_t pid = reader.readU16() & 0x1FFF;
        add(ContentEntryKind::Program, programNumber, pid);
    }
    const std::span<const uint8_t> rest = reader.remainingBytes();
    if (!rest.empty())
        add(ContentEntryKind::Rest, 0, hashBytes(rest));
}

void TableContent::addStreams(std::span<const uint8_t> esLoop)
{
    // stream_type, then the elementary_PID: the entry is known by its PID, and carries its
    // stream_type and ES_info.
    BitReader reader(esLoop);
    // 5 bytes are the fixed part of an entry: 8 + 3 + 13 + 4 + 12 bits.
    while (reader.bytesLeft() >= 5) {
        const size_t start = reader.getBitPosition() / 8;
        const uint8_t streamType = reader.readU8();
        reader.skipBits(3);
        const uint16_t pid = static_cast<uint16_t>(reader.readBits(13));
        reader.skipBits(4);
        const std::span<const uint8_t> info = reader.readBytes(reader.readBits(12));
        // The fixed fields are already consumed when ES_info turns out too long, so the hash goes
        // back to the entry's first byte to cover them too.
        if (reader.hasError()) {
            add(ContentEntryKind::Rest, 0, hashBytes(esLoop.subspan(start)));
            return;
        }
        // With stream_type in the value and not in the id, a PID that changes type is reported as
        // one Changed entry, not as a Removed and an Added one.
        add(ContentEntryKind::Stream, pid, hashBytes(info, streamType));
    }
    const std::span<const uint8_t> rest = reader.remainingBytes();
    if (!rest.empty())
        add(ContentEntryKind::Rest, 0, hashBytes(rest));
}

void TableContent::addServices(std::span<const uint8_t> serviceLoop)
{
    // service_id, then a byte of flags, before the running_status, free_CA_mode and loop length.
    const std::span<const uint8_t> rest =
        walkEntries(serviceLoop, 3, [this](std::span<const uint8_t> head, std::span<const uint8_t> carried) {
            add(ContentEntryKind::Service, u16(head, 0), hashBytes(carried, head[2]));
        });
    if (!rest.empty())
        add(ContentEntryKind::Rest, 0, hashBytes(rest));
}

void TableContent::addTransportStreams(std::span<const uint8_t> transportStreamLoop)
{
    const std::span<const uint8_t> rest = walkEntries(
        transportStreamLoop, 4, [this](std::span<const uint8_t> head, std::span<const uint8_t> carried) {
            // The cast comes before the shift because a uint16_t promotes to int, where an id of
            // 0x8000 or more would reach the sign bit. Ids 0x0001 and 0x0002 give 0x00010002.
            add(ContentEntryKind::TransportStream, uint32_t(u16(head, 0)) << 16 | u16(head, 2), hashBytes(carried));
        });
    if (!rest.empty())
        add(ContentEntryKind::Rest, 0, hashBytes(rest));
}

void TableContent::addApplications(std::span<const uint8_t> applicationLoop)
{
    // organisation_id, application_id and application_control_code before the loop length.
    const std::span<const uint8_t> rest = walkEntries(
        applicationLoop, 7, [this](std::span<const uint8_t> head, std::span<const uint8_t> carried) {
            // The id takes 48 bits: 32 of organisation_id, then 16 of application_id. The control
            // code, head[6], goes into the value as the seed.
            const uint64_t organisation = uint64_t(u16(head, 0)) << 16 | u16(head, 2);
            add(ContentEntryKind::Application, organisation << 16 | u16(head, 4), hashBytes(carried, head[6]));
        });
    if (!rest.empty())
        add(ContentEntryKind::Rest, 0, hashBytes(rest));
}

void TableContent::addSection(std::span<const uint8_t> bytes)
{
    SectionReader section(bytes);
    if (!section.whole())
        return;
    BitReader& fields = section.fields();
    switch (tableId_) {
    case kPat:
        addPrograms(fields.remainingBytes());
        return;
    case kPmt: {
        fields.skipBits(3);
        const auto pcrPid = static_cast<uint16_t>(fields.readBits(13));
        const std::span<const uint8_t> programInfo = section.loop("program_info_length");
        // PCR_PID and program_info form a single entry, so unlike the NIT's first loop the order
        // of these descriptors matters. The PID is rebuilt from its 13 bits to leave the reserved
        // ones out.
        std::vector<uint8_t> own{static_cast<uint8_t>(pcrPid >> 8), static_cast<uint8_t>(pcrPid)};
        own.insert(own.end(), programInfo.begin(), programInfo.end());
        addOwn(own);
        addStreams(fields.remainingBytes());
        return;
    }
    case kNitActual:
    case kNitOther:
    case kBat:
        // A later section may repeat the first loop, leave it empty or carry some of its
        // descriptors: each distinct descriptor once, in whichever section it came.
        addOwnDescriptors(section.loop("descriptors_length"));
        // The loops lie one behind the other in the section, so this read has to follow the one
        // for the descriptors.
        addTransportStreams(section.loop("transport_stream_loop_length"));
        return;
    case kSdtActual:
    case kSdtOther:
        // Each section repeats this field; equal values collapse into one entry in entries(),
        // while differing ones would both stay.
        addOwnValue(fields.readU16());  // original_network_id
        fields.skipBits(8);
        addServices(fields.remainingBytes());
        return;
    case kAit:
        addOwnDescriptors(section.loop("common_descriptors_length"));
        addApplications(section.loop("application_loop_length"));
        return;
    default:
        // The first section starts from the basis and later ones carry on from the last state.
        // folding_ tells the two apart, since no value of folded_ could be reserved for that.
        folded_ = fold(folding_ ? folded_ : kFnvBasis, fields.remainingBytes());
        folding_ = true;
        return;
    }
}

// Call this only after the last section has been added. It closes the running hash into an entry,
// and a section folded after that would start a second hash and give another result.
const std::vector<ContentEntry>& TableContent::entries()
{
    if (folding_) {
        add(ContentEntryKind::Own, 0, mix(folded_));
        folding_ = false;
    }
    if (!sorted_) {
        // unique() drops only neighbours, so the sort must come first. The order is kind, id,
        // value, which changesBetween relies on for its merge.
        std::sort(entries_.begin(), entries_.end());
        entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
        sorted_ = true;
    }
    return entries_;
}

uint64_t TableContent::digest()
{
    // This call also sorts entries_, which the loop below reads directly. Starting from the count
    // makes the length part of the digest.
    uint64_t digest = mix(entries().size());
    for (const ContentEntry& entry : entries_)
        digest = mix(digest ^ mix(uint64_t(entry.kind) << 56 ^ entry.id)) ^ mix(entry.value + digest);
    return digest;
}

// Walks both sorted lists side by side, as in a merge. The arguments are not const because
// entries() may still have to sort them.
ContentDifference changesBetween(TableContent& before, TableContent& after, size_t max)
{
    // Entries of one (kind, id) are compared as a group: a table that carries one id twice with
    // other values is changed in that id, not added and removed.
    const std::vector<ContentEntry>& a = before.entries();
    const std::vector<ContentEntry>& b = after.entries();
    const auto sameId = [](const ContentEntry& x, const ContentEntry& y) { return x.kind == y.kind && x.id == y.id; };
    const auto idLess = [](const ContentEntry& x, const ContentEntry& y) {
        return x.kind != y.kind ? x.kind < y.kind : x.id < y.id;
    };
    ContentDifference changes;
    const auto note = [&](const ContentEntry& entry, ContentChange::How how) {
        // Counted before the limit is checked: 5 differences with a max of 3 give count 5 and
        // three listed changes.
        ++changes.count;
        if (changes.first.size() < max)
            changes.first.push_back({entry.kind, entry.id, how});
    };
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && idLess(a[i], b[j]))) {
            note(a[i], ContentChange::How::Removed);
            // Skips the other values of the same id, so an id carried twice is noted once.
            while (++i < a.size() && sameId(a[i], a[i - 1])) {
            }
        } else if (i == a.size() || idLess(b[j], a[i])) {
            note(b[j], ContentChange::How::Added);
            while (++j < b.size() && sameId(b[j], b[j - 1])) {
            }
        } else {
            const ContentEntry& at = a[i];
            bool same = true;
            // Both groups are sorted and free of duplicates, so comparing them place by place is a
            // full set comparison. Values {1, 2} against {1, 3} give one Changed; {1} against {1,
            // 2} leaves one entry over in b and is Changed too.
            for (; i < a.size() && j < b.size() && sameId(a[i], at) && sameId(b[j], at); ++i, ++j)
                same = same && a[i].value == b[j].value;
            // Either group may have entries left: another count of values is a change too.
            for (; i < a.size() && sameId(a[i], at); ++i)
                same = false;
            for (; j < b.size() && sameId(b[j], at); ++j)
                same = false;
            if (!same)
                note(at, ContentChange::How::Changed);
        }
    }
    return changes;
}

}  // namespace orv
