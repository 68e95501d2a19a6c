/*
 * Validates a descriptor loop once, in the constructor, and lets the later walks rely on that
 * result instead of checking bounds again. The readers below take a single descriptor with its tag
 * and length bytes, so their body offsets start at 2.
 */
#include "engine/handlers/carousel/DsmccDescriptors.h"

namespace orv {

using namespace dsmcc;

DsmccDescriptorLoop::DsmccDescriptorLoop(ByteSpan loop) : loop_(loop)
{
    // A length byte of 4 moves on by 6. The loop fits only if the last step lands exactly on the
    // end; a single byte left over fails it. An empty span given here fits, while a
    // default-constructed loop does not.
    uint64_t position = 0;
    while (position < loop_.size()) {
        if (!fitsAt(loop_, position, 2) || !fitsAt(loop_, position + 2, u8At(loop_, position + 1)))
            return;
        position += 2u + u8At(loop_, position + 1);
    }
    fits_ = true;
}

std::vector<DsmccDescriptor> DsmccDescriptorLoop::descriptors(int tag) const
{
    std::vector<DsmccDescriptor> out;
    if (!fits_)
        return out;
    // Safe to read without bounds checks only because fits_ is set.
    uint64_t position = 0;
    while (position < loop_.size()) {
        const uint8_t found = u8At(loop_, position);
        const uint64_t whole = 2u + u8At(loop_, position + 1);
        if (tag < 0 || found == tag)
            out.push_back({found, sliceAt(loop_, position, whole)});
        position += whole;
    }
    return out;
}

std::optional<DsmccDescriptor> DsmccDescriptorLoop::first(uint8_t tag) const
{
    if (!fits_)
        return std::nullopt;
    uint64_t position = 0;
    while (position < loop_.size()) {
        const uint64_t whole = 2u + u8At(loop_, position + 1);
        if (u8At(loop_, position) == tag)
            return DsmccDescriptor{tag, sliceAt(loop_, position, whole)};
        position += whole;
    }
    return std::nullopt;
}

size_t DsmccDescriptorLoop::count(int tag) const
{
    // Builds the whole list to count it, so fits() false gives 0.
    return descriptors(tag).size();
}

CompressedModuleDescriptor CompressedModuleDescriptor::read(const DsmccDescriptor& descriptor)
{
    CompressedModuleDescriptor out;
    if (descriptor.bytes.size() < 7)
        return out;
    // The method is byte 2 and the size bytes 3 to 6, hence the minimum of 7.
    out.compressionMethod = u8At(descriptor.bytes, 2);
    out.originalSize = u32At(descriptor.bytes, 3);
    return out;
}

uint32_t crc32DescriptorValue(const DsmccDescriptor& descriptor)
{
    // A result of 0 can mean a short descriptor or a stored value of 0.
    return descriptor.bytes.size() < 6 ? 0 : u32At(descriptor.bytes, 2);
}

std::optional<InfoDescriptor> InfoDescriptor::read(const DsmccDescriptor& descriptor)
{
    if (descriptor.bytes.size() < 5)
        return std::nullopt;
    InfoDescriptor out;
    out.language = sliceAt(descriptor.bytes, 2, 3);
    // With exactly 5 bytes the text is empty.
    out.text = tailFrom(descriptor.bytes, 5);
    return out;
}

}  // namespace orv
