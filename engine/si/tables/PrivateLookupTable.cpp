/*
 * Copies the payloads of two section sets into two byte buffers and answers text-key look-ups from
 * them. The constructor fills both through append and no method changes them afterwards, so the
 * spans that findRecord returns stay valid as long as the table does. A look-up walks the first
 * buffer one key character at a time down to a leaf, then scans the second for the record that
 * starts with the leaf's 16-bit value. Both public look-ups share this walk and differ only in
 * which record bytes they read.
 */
#include "engine/si/tables/PrivateLookupTable.h"

namespace orv {

namespace {

constexpr size_t kMinimumSectionLength = 12;
constexpr size_t kPayloadOffset = 8;
constexpr size_t kNodeSize = 3;
constexpr size_t kRecordSize = 10;

uint16_t read16(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

}  // namespace

PrivateLookupTable::PrivateLookupTable(const SectionSet& first, const SectionSet& second, TableCache*)
{
    append(first_, kFirstBufferSize, first, hasData_);
    append(second_, kSecondBufferSize, second, hasData_);
}

std::unique_ptr<PrivateLookupTable> newPrivateLookupTable(const SectionSet& first, const SectionSet& second,
                                                          TableCache* cache)
{
    return std::make_unique<PrivateLookupTable>(first, second, cache);
}

// Payloads are joined in index order with no marker between them. A section that is too short,
// that claims more bytes than it has, or that would bring the buffer up to its capacity is skipped
// whole, and later ones are still tried. Both constructor calls share one hasData, so a single
// accepted section in either set turns it on, even with an empty payload.
void PrivateLookupTable::append(std::vector<uint8_t>& buffer, size_t capacity, const SectionSet& sections,
                                bool& hasData)
{
    const int expected = sections.getExpectedCount();
    for (int index = 0; index < expected; ++index) {
        std::span<const uint8_t> section = sections.getSection(index);
        if (section.size() < kMinimumSectionLength)
            continue;
        const size_t sectionLength = read16(section, 1) & 0x0FFFu;
        if (sectionLength + 3 > section.size())
            continue;
        // The payload: from the end of the long header to the end of the section less 8 bytes.
        const size_t payload = sectionLength >= 16 ? sectionLength - 16 : 0;
        if (buffer.size() + payload >= capacity)
            continue;
        // The 12-byte minimum checked above keeps offset 8 inside the section even when payload is
        // 0.
        buffer.insert(buffer.end(), section.begin() + kPayloadOffset,
                      section.begin() + static_cast<std::ptrdiff_t>(kPayloadOffset + payload));
        hasData = true;
    }
}

std::span<const uint8_t> PrivateLookupTable::findRecord(const char* key) const
{
    std::span<const uint8_t> nodes = first_;
    if (key == nullptr || key[0] == '\0' || nodes.empty())
        return {};
    size_t node = 0;
    for (const char* c = key; *c != '\0';) {
        if (node + kNodeSize > nodes.size())
            return {};
        const unsigned children = nodes[node];
        const size_t firstChild = node + kNodeSize;
        bool found = false;
        for (unsigned i = 0; i < children; ++i) {
            const size_t child = firstChild + i * kNodeSize;
            if (child + kNodeSize > nodes.size())
                break;
            // Bit 7 of the stored byte is the leaf mark, so 7 bits are compared; a key byte of
            // 0x80 or above matches no child.
            if ((nodes[child] & 0x7F) != (static_cast<unsigned char>(*c) & 0xFF))
                continue;
            const uint16_t value = read16(nodes, child + 1);
            if ((nodes[child] & 0x80) != 0) {
                // A leaf ends the walk, whatever is left of the key.
                std::span<const uint8_t> records = second_;
                for (size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
                    if (read16(records, at) == value)
                        return records.subspan(at, kRecordSize);
                }
                return {};
            }
            // Index 5 leads to offset 15. The offset is checked at the top of the next turn, and
            // since each turn uses up one key character, an index that points backwards cannot
            // make the walk endless.
            node = size_t{value} * kNodeSize;
            found = true;
            break;
        }
        if (!found)
            return {};
        ++c;
    }
    return {};  // the key was used up before a leaf
}

int PrivateLookupTable::lookupFirst(const char* key, uint16_t& value1, uint16_t& value2) const
{
    std::span<const uint8_t> record = findRecord(key);
    value1 = record.empty() ? 0 : read16(record, 2);
    value2 = record.empty() ? 0 : read16(record, 4);
    return 0;
}

int PrivateLookupTable::lookupSecond(const char* key, uint16_t& value1, uint16_t& value2) const
{
    std::span<const uint8_t> record = findRecord(key);
    value1 = record.empty() ? 0 : read16(record, 6);
    value2 = record.empty() ? 0 : read16(record, 8);
    return 0;
}

}  // namespace orv
