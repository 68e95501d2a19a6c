#include "engine/core/sicache/RoutedSection.h"

#include "engine/core/runtime/BitReader.h"

namespace orv {

RoutedSection RoutedSection::parse(std::span<const uint8_t> bytes, uint16_t pid, uint64_t position)
{
    RoutedSection section;
    section.bytes = bytes;
    section.pid = pid;
    section.position = position;
    if (bytes.empty())
        return section;

    // Each field needs the bytes up to its own end: a short section keeps the fields it has and
    // reads the rest as 0.
    BitReader reader(bytes);
    section.tableId = reader.readU8();
    if (bytes.size() < 3)
        return section;
    section.sectionSyntaxIndicator = static_cast<uint8_t>(reader.readBits(1));
    section.privateIndicator = static_cast<uint8_t>(reader.readBits(1));
    reader.skipBits(2);
    section.sectionLength = static_cast<uint16_t>(reader.readBits(12));
    if (bytes.size() < 5)
        return section;
    section.tableIdExtension = reader.readU16();
    if (bytes.size() < 6)
        return section;
    reader.skipBits(2);
    section.versionNumber = static_cast<uint8_t>(reader.readBits(5));
    section.currentNextIndicator = static_cast<uint8_t>(reader.readBits(1));
    if (bytes.size() < 7)
        return section;
    section.sectionNumber = reader.readU8();
    if (bytes.size() < 8)
        return section;
    section.lastSectionNumber = reader.readU8();
    return section;
}

}  // namespace orv
