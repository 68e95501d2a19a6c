#include "engine/si/tables/TableObject.h"

#include "engine/core/runtime/BitReader.h"
#include "engine/si/descriptors/DescriptorFields.h"

namespace orv {

namespace {
constexpr int kTagExtension = 0x7F;
}

int TableObject::release()
{
    delete this;
    return 0;
}

std::span<const uint8_t> SectionTable::takeSection(std::span<const uint8_t> section, size_t minimumLength,
                                                   ShortSection shortSection)
{
    if (section.data() == nullptr || section.size() < minimumLength || section.size() < 8)
        return {};
    BitReader reader(section);
    uint8_t tableId = reader.readU8();
    uint8_t syntaxIndicator = static_cast<uint8_t>(reader.readBits(1));
    reader.skipBits(3);
    size_t sectionLength = reader.readBits(12);
    reader.skipBits(16 + 2);  // table_id_extension, reserved
    uint8_t version = static_cast<uint8_t>(reader.readBits(5));
    reader.skipBits(1 + 8);  // current_next_indicator, section_number
    uint16_t expected = static_cast<uint16_t>(reader.readU8() + 1);
    size_t whole = sectionLength + 3;
    bool complete = whole <= section.size();
    if (!complete && shortSection == ShortSection::Refuse)
        return {};

    tableId_ = tableId;
    sectionSyntaxIndicator_ = syntaxIndicator;
    versionNumber_ = version;
    expectedSectionCount_ = expected;
    ++sectionCount_;
    totalBytes_ += static_cast<uint32_t>(whole);
    // A section_length too small for the table's fixed fields (0 makes the section 3 bytes) is
    // counted like any section but gives no bytes to read.
    return complete && whole >= minimumLength ? section.first(whole) : std::span<const uint8_t>{};
}

bool SectionTable::take(const SectionReader& section)
{
    if (!section.whole())
        return false;
    tableId_ = section.tableId();
    sectionSyntaxIndicator_ = section.syntaxIndicator() ? 1 : 0;
    versionNumber_ = section.versionNumber();
    expectedSectionCount_ = static_cast<uint16_t>(section.lastSectionNumber() + 1);
    ++sectionCount_;
    totalBytes_ += static_cast<uint32_t>(section.bytes().size());
    return true;
}

DescriptorIterator* SectionTable::openDescriptors(DescriptorIterator& iterator, DescriptorLoop* loop,
                                                  std::span<const uint8_t> buffer, int64_t privateDataSpecifier,
                                                  int tag, int extensionTag)
{
    if (loop == nullptr || (tag == kTagExtension && extensionTag == -1))
        return nullptr;
    // Fewer than 2 descriptor bytes cannot hold a descriptor.
    if (readField(buffer, 2, 4, 12) < 2)
        return nullptr;
    iterator.init(loop, buffer, privateDataSpecifier, tag, extensionTag);
    return &iterator;
}

DescriptorIterator* SectionTable::openRawDescriptors(DescriptorIterator& iterator, DescriptorLoop* loop,
                                                     std::span<const uint8_t> descriptors,
                                                     int64_t privateDataSpecifier, int tag, int extensionTag)
{
    if (loop == nullptr || descriptors.size() < 2 || (tag == kTagExtension && extensionTag == -1))
        return nullptr;
    iterator.initRaw(loop, descriptors, privateDataSpecifier, tag, extensionTag);
    return &iterator;
}

}  // namespace orv
