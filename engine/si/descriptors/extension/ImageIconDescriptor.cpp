/*
 * Finds the variable-length runs of an icon descriptor, whose layout depends on descriptor_number,
 * position_flag and the transport mode. In the first descriptor the icon type comes first, and its
 * length must be read to find the data or URL behind it. Later descriptors hold one data run, led
 * by its length at byte 5.
 */
#include "engine/si/descriptors/extension/ImageIconDescriptor.h"

namespace orv {

namespace {
constexpr size_t kMinRunLength = 10;
constexpr int kModeLocalData = 0;
constexpr int kModeUrl = 1;
}  // namespace

int ImageIconDescriptor::firstOnly(size_t bitOffset, unsigned bits) const
{
    if (wholeLength() < 6 || getDescriptorNumber() != 0)
        return -1;
    return static_cast<int>(field(6, bitOffset, bits));
}

uint32_t ImageIconDescriptor::positioned(size_t bitOffset, unsigned bits) const
{
    // The flag is -1 for a later descriptor, so this test also rules out any descriptor_number but
    // 0.
    if (wholeLength() < kMinRunLength || getPositionFlag() != 1)
        return 0;
    return field(kMinRunLength, bitOffset, bits);
}

size_t ImageIconDescriptor::iconTypeLengthOffset() const
{
    // The coordinate origins take bytes 6 to 8 when the flag is set, which pushes the length byte
    // to 9.
    return getPositionFlag() == 1 ? 9 : 6;
}

const uint8_t* ImageIconDescriptor::lengthPrefixedRun(size_t lengthOffset, uint16_t& length) const
{
    length = 0;
    if (wholeLength() < kMinRunLength || lengthOffset >= wholeLength())
        return nullptr;
    return byteRun(lengthOffset + 1, field(0, lengthOffset * 8, 8), length);
}

const uint8_t* ImageIconDescriptor::getIconType(uint16_t& length) const
{
    if (getDescriptorNumber() != 0)
        return getIconData(length);
    return lengthPrefixedRun(iconTypeLengthOffset(), length);
}

const uint8_t* ImageIconDescriptor::getIconData(uint16_t& length) const
{
    if (getDescriptorNumber() != 0)
        return lengthPrefixedRun(5, length);
    length = 0;
    if (getIconTransportMode() != kModeLocalData || wholeLength() < kMinRunLength)
        return nullptr;
    size_t typeLengthAt = iconTypeLengthOffset();
    // Skips the type's length byte and its characters: without a position, a type of 9 bytes fills
    // bytes 7 to 15 and the data length is at 16.
    return lengthPrefixedRun(typeLengthAt + 1 + field(0, typeLengthAt * 8, 8), length);
}

const uint8_t* ImageIconDescriptor::getUrl(uint16_t& length) const
{
    length = 0;
    if (getDescriptorNumber() != 0 || getIconTransportMode() != kModeUrl || wholeLength() < kMinRunLength)
        return nullptr;
    size_t typeLengthAt = iconTypeLengthOffset();
    return lengthPrefixedRun(typeLengthAt + 1 + field(0, typeLengthAt * 8, 8), length);
}

}  // namespace orv
