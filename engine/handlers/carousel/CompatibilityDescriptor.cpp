/*
 * Reads a DSM-CC compatibility descriptor in two steps: parse takes the length and the entry count
 * and keeps the descriptor's bytes, and getEntries walks those bytes anew at each call.
 */
#include "engine/handlers/carousel/CompatibilityDescriptor.h"

namespace orv {

using namespace dsmcc;

std::optional<CompatibilityDescriptor> CompatibilityDescriptor::parse(ByteSpan bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    CompatibilityDescriptor out;
    out.length_ = u16At(bytes, 0);
    // A length below 2 does not cover the count field, so the count is taken as 0.
    out.descriptorCount_ = out.length_ >= 2 ? u16At(bytes, 2) : 0;
    // The entries are read inside the descriptor only, never in what follows it.
    out.bytes_ = clampedAt(bytes, 0, out.getTotalLength());
    return out;
}

std::vector<CompatibilityEntry> CompatibilityDescriptor::getEntries() const
{
    std::vector<CompatibilityEntry> entries;
    uint64_t position = 4;
    for (uint16_t i = 0; i < descriptorCount_; ++i) {
        // A count larger than the bytes can hold ends the walk early, so fewer entries than
        // descriptorCount_ may be returned.
        if (!fitsAt(bytes_, position, kEntryFixedBytes))
            break;
        CompatibilityEntry entry;
        entry.descriptorType = u8At(bytes_, position);
        entry.descriptorLength = u8At(bytes_, position + 1);
        entry.specifierType = u8At(bytes_, position + 2);
        entry.specifierData = beAt(bytes_, position + 3, 3);
        entry.model = u16At(bytes_, position + 6);
        entry.version = u16At(bytes_, position + 8);
        entry.subDescriptorCount = u8At(bytes_, position + 10);
        entries.push_back(entry);
        // descriptorLength counts what follows its own byte: with 9, an entry at 4 is followed by
        // one at 15.
        position += 2u + entry.descriptorLength;
    }
    return entries;
}

}  // namespace orv
