/*
 * Walks entries whose size depends on the low two bits of their first byte, and offers each as a
 * view that reaches to the descriptor's end. There is one entry object, aimed again by getEntry,
 * so a loop calls getEntry, uses the result, and then calls next.
 */
#include "engine/si/descriptors/dvb/ContentIdentifierDescriptor.h"

#include <algorithm>

namespace orv {

namespace {
constexpr uint8_t kCridCarried = 0;
constexpr uint8_t kCridReferenced = 1;
}  // namespace

const uint8_t* ContentIdentifierEntry::getCrid(uint16_t& length) const
{
    length = 0;
    if (byteCount() < 2 || getCridLocation() != kCridCarried)
        return nullptr;
    return readByteRun(viewBytes(), 2, at(1, 0, 8), length);
}

const uint8_t* ContentIdentifierEntry::getCridInside(uint16_t& length) const
{
    length = 0;
    if (byteCount() < 3 || getCridLocation() != kCridCarried)
        return nullptr;
    // A length byte of 20 in a 12-byte view is cut to 10, since two bytes go to the entry's own
    // header. The byteCount() test above keeps the subtraction from wrapping.
    const size_t claimed = at(1, 0, 8);
    return readByteRun(viewBytes(), 2, std::min(claimed, byteCount() - 2), length);
}

uint16_t ContentIdentifierEntry::getCridRef() const
{
    if (byteCount() < 3 || getCridLocation() != kCridReferenced)
        return kNoCridRef;
    return static_cast<uint16_t>(at(1, 0, 16));
}

bool ContentIdentifierDescriptor::next()
{
    if (!hasEntry())
        return false;
    size_t size = 1;
    switch (field(0, position_ * 8 + 6, 2)) {
    case kCridCarried:
        size = 2 + field(0, (position_ + 1) * 8, 8);
        break;
    case kCridReferenced:
        size = 3;
        break;
    default:
        break;
    }
    position_ = stepWithin(position_, size, wholeLength());
    return true;
}

ContentIdentifierEntry* ContentIdentifierDescriptor::getEntry()
{
    if (!hasEntry())
        return nullptr;
    entry_.aim(readerAt(position_).remainingBytes());
    return &entry_;
}

}  // namespace orv
