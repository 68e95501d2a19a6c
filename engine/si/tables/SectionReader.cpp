/*
 * Turns the raw bytes of one section into header values and a bounded run of fields, and keeps
 * account of length fields that claim too much. The constructor settles everything about the
 * header first; callers then pull loops and entries out in stream order, since each read moves the
 * shared bit reader on. The length-led reads end in one bounds check that records the first
 * overrun and empties the reader, while descriptors are checked separately against their own loop.
 * An overrun is also offered to the table's slot, which keeps the first one across its sections.
 */
#include "engine/si/tables/SectionReader.h"

#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/tables/SectionSyntax.h"

namespace orv {

namespace {

constexpr size_t kSectionShortHeader = 3;  // table_id, the flags and section_length
constexpr size_t kSectionLongHeader = 8;   // and table_id_extension to last_section_number
constexpr size_t kSectionCrcSize = 4;
// The bytes of a long section after section_length that are not its table's: the rest of the
// header and the CRC_32.
constexpr uint16_t kSectionLongFrame = kSectionLongHeader - kSectionShortHeader + kSectionCrcSize;

// The section_length below which a section is none of its table's.
uint16_t shortestLength(uint8_t tableId, bool syntaxIndicator)
{
    const uint16_t fixed = fixedSectionLength(tableId);
    // A long section needs at least 9 bytes after its length (5 of header, 4 of CRC_32), even
    // where the table's row says 0; for an SDT the row's 12 wins.
    return syntaxIndicator && fixed < kSectionLongFrame ? kSectionLongFrame : fixed;
}

}  // namespace

void appendLengthLed(std::vector<uint8_t>& out, std::span<const uint8_t> bytes)
{
    // The length must fit 12 bits (at most 4095 bytes). For 300 bytes, 0x12C, the two bytes
    // written are 0xF1 and 0x2C.
    out.push_back(static_cast<uint8_t>(0xF0 | bytes.size() >> 8));
    out.push_back(static_cast<uint8_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

namespace {

// The bytes of the whole descriptors at the start of a descriptor loop.
size_t wholeDescriptorBytes(std::span<const uint8_t> descriptors)
{
    size_t position = 0;
    while (const size_t whole = wholeDescriptorAt(descriptors, position).size())
        position += whole;
    return position;
}

}  // namespace

std::optional<LengthOverrun> descriptorOverrun(std::span<const uint8_t> descriptors)
{
    const size_t position = wholeDescriptorBytes(descriptors);
    const size_t left = descriptors.size() - position;
    if (left == 0)
        return std::nullopt;
    // A lone byte has a tag but no length to read, so the two header bytes count as the claim.
    if (left < 2)
        return LengthOverrun{.field = "descriptor header", .claimed = 2, .left = static_cast<uint32_t>(left),
                             .descriptorTag = descriptors[position]};
    // With 4 bytes left and a descriptor_length of 5, this reports 5 claimed and 2 left, as the
    // tag and length take two.
    return LengthOverrun{.field = "descriptor_length", .claimed = descriptors[position + 1],
                         .left = static_cast<uint32_t>(left - 2), .descriptorTag = descriptors[position]};
}

bool holdsFixedFields(uint8_t tableId, bool syntaxIndicator, uint16_t sectionLength, size_t length)
{
    return length >= kSectionShortHeader && tableId != 0xFF && size_t{sectionLength} + kSectionShortHeader <= length &&
           sectionLength >= shortestLength(tableId, syntaxIndicator);
}

SectionReader::SectionReader(std::span<const uint8_t> section, std::optional<LengthOverrun>* overruns)
    : overruns_(overruns)
{
    if (section.data() == nullptr || section.size() < kSectionShortHeader)
        return;
    BitReader header(section);
    tableId_ = header.readU8();
    syntaxIndicator_ = header.readFlag();
    privateIndicator_ = header.readFlag();
    header.skipBits(2);  // reserved
    sectionLength_ = static_cast<uint16_t>(header.readBits(12));
    // A short section has no more header: what follows is its table's (the TOT's UTC_time).
    if (syntaxIndicator_) {
        tableIdExtension_ = header.readU16();
        header.skipBits(2 + 5 + 1);  // reserved, version_number, current_next_indicator
        sectionNumber_ = header.readU8();
        lastSectionNumber_ = header.readU8();
        // The version is the five bits above current_next_indicator: byte 0xC7 gives 3.
        if (section.size() >= 6)
            versionNumber_ = static_cast<uint8_t>(section[5] >> 1 & 0x1F);
    }

    const size_t wholeLength = size_t{sectionLength_} + kSectionShortHeader;
    complete_ = wholeLength <= section.size();
    if (!complete_)
        return;
    // Set before the length is judged, so that a complete section too short for its table still
    // gives its bytes; anything after the section is dropped.
    bytes_ = section.first(wholeLength);
    whole_ = tableId_ != 0xFF && sectionLength_ >= shortestLength(tableId_, syntaxIndicator_);
    if (!whole_)
        return;
    const size_t start = syntaxIndicator_ ? kSectionLongHeader : kSectionShortHeader;
    const size_t crc = hasSectionCrc(tableId_, syntaxIndicator_) ? kSectionCrcSize : 0;
    // The sizes are unsigned, so header and CRC_32 must fit before they are subtracted below.
    if (start + crc > wholeLength) {
        whole_ = false;
        return;
    }
    fields_.init(bytes_.subspan(start, wholeLength - start - crc));
}

std::span<const uint8_t> SectionReader::loop(BitReader& from, const char* field)
{
    from.skipBits(4);
    const size_t claimed = from.readBits(12);
    if (from.hasError())
        return {};
    return take(from, field, claimed);
}

std::span<const uint8_t> SectionReader::take(BitReader& from, const char* field, size_t claimed)
{
    // A reader that is not on a byte boundary counts as having nothing left, so only a claim of 0
    // passes there.
    const size_t left = from.isByteAligned() ? from.bytesLeft() : 0;
    if (claimed <= left)
        return from.readBytes(claimed);
    // Counted even when an earlier overrun is already kept, because countEntries compares this
    // count to see whether its own read failed.
    ++overrunCount_;
    if (!overrun_) {
        overrun_ = LengthOverrun{field, static_cast<uint32_t>(claimed), static_cast<uint32_t>(left), sectionNumber_,
                                 entry_, entryValue_};
        noteForTable(*overrun_);
    }
    // Where the field's bytes end is not known, nor where anything after them begins.
    from.skipBits(from.bitsLeft());
    return {};
}

void SectionReader::noteForTable(const LengthOverrun& overrun)
{
    if (overruns_ != nullptr && !*overruns_)
        *overruns_ = overrun;
}

std::span<const uint8_t> SectionReader::descriptorLoop(BitReader& from, const char* field)
{
    const std::span<const uint8_t> descriptors = loop(from, field);
    checkDescriptors(descriptors);
    return descriptors;
}

std::span<const uint8_t> SectionReader::checkDescriptors(std::span<const uint8_t> descriptors)
{
    const std::span<const uint8_t> whole = descriptors.first(wholeDescriptorBytes(descriptors));
    if (whole.size() == descriptors.size() || descriptorOverrun_)
        return whole;
    // It holds a value here, since the whole descriptors ended before the loop did. The qualified
    // name is needed because the member function of the same name hides the free one.
    std::optional<LengthOverrun> cut = orv::descriptorOverrun(descriptors);
    cut->sectionNumber = sectionNumber_;
    cut->entry = entry_;
    cut->entryValue = entryValue_;
    descriptorOverrun_ = cut;
    noteForTable(*cut);
    return whole;
}

SectionReader::Entries SectionReader::countEntries(std::span<const uint8_t> bytes, const EntryShape& shape)
{
    const size_t header = shape.before + 2;
    BitReader entries(bytes);
    Entries whole;
    while (!entries.atEnd()) {
        if (entries.bytesLeft() < header) {
            setEntry(nullptr);
            // The claim is larger than what is left, so this call reads nothing and serves to note
            // the overrun; no entry is named, as its id may be cut.
            take(entries, shape.name, header);
            whole.addUp = false;
            break;
        }
        const std::span<const uint8_t> fixed = entries.readBytes(shape.before);
        BitReader id(fixed);
        id.skipBytes(shape.idAt);
        setEntry(shape.entry, id.readU16());
        const uint32_t overrunsBefore = overrunCount_;
        const std::span<const uint8_t> descriptors = loop(entries, shape.field);
        if (entries.hasError() || overrunCount_ != overrunsBefore) {
            whole.addUp = false;
            break;
        }
        // A cut descriptor does not end the walk: the entry's own length held, so the next entry's
        // start is known.
        checkDescriptors(descriptors);
        ++whole.count;
        // Moved on only past a whole entry. With before = 3, an entry with 10 descriptor bytes
        // ends at 15; if the next one overruns, count stays 1 and bytes 15.
        whole.bytes = entries.getBitPosition() / 8;
    }
    setEntry(nullptr);
    return whole;
}

}  // namespace orv
