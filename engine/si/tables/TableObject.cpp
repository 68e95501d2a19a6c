/*
 * Holds what the section-based tables share: taking over a section's header, and preparing the
 * iterator a table keeps for its descriptors. A table calls take() for each section, and its
 * header values then describe the latest one while the section and byte counts add up.
 */
#include "engine/si/tables/TableObject.h"

#include "engine/si/descriptors/DescriptorFields.h"

namespace orv {

namespace {
constexpr int kTagExtension = 0x7F;
}

// Deletes the object itself, so it must have been created with new and no unique_ptr may still own
// it. The result is 0 in every case.
int TableObject::release()
{
    delete this;
    return 0;
}

bool SectionTable::take(const SectionReader& section)
{
    if (!section.whole())
        return false;
    tableId_ = section.tableId();
    sectionSyntaxIndicator_ = section.syntaxIndicator() ? 1 : 0;
    versionNumber_ = section.versionNumber();
    // A last_section_number of 255 gives 256, which is why the count needs 16 bits.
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
    // Plain descriptor bytes have no length field in front, so the span's own size is checked
    // here.
    if (loop == nullptr || descriptors.size() < 2 || (tag == kTagExtension && extensionTag == -1))
        return nullptr;
    iterator.initRaw(loop, descriptors, privateDataSpecifier, tag, extensionTag);
    return &iterator;
}

}  // namespace orv
