/*
 * Splits each 2-byte entry, the first at byte 2, into two 4-bit values and one whole byte: the
 * bytes 0x14 0x05 read as 1, 4 and 5.
 */
#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// 0x54 content_descriptor (EN 300 468): 2-byte entries of content_nibble_level_1,
// content_nibble_level_2 and user_byte.
class ContentDescriptor : public FixedEntryLoopDescriptor {
public:
    explicit ContentDescriptor(const DescriptorContext* context = nullptr)
        : FixedEntryLoopDescriptor(DescriptorKind::Content, context, 2, 2) {}

    uint8_t getContentNibbleLevel1() const { return static_cast<uint8_t>(entryField(0, 4)); }
    uint8_t getContentNibbleLevel2() const { return static_cast<uint8_t>(entryField(4, 4)); }
    uint8_t getUserByte() const { return static_cast<uint8_t>(entryField(8, 8)); }
};

}  // namespace orv
