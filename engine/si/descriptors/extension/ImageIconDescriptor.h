#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// Extension 0x00 image_icon_descriptor (EN 300 468). The first descriptor of an icon
// (descriptor_number 0) carries the transport mode, the optional position, the icon type and then
// the icon data (mode 0) or a URL (mode 1); later descriptors carry only more icon data.
class ImageIconDescriptor : public DescriptorAccessor {
public:
    explicit ImageIconDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::ImageIcon, context) {}

    // L >= 5 for these three.
    uint8_t getDescriptorNumber() const { return static_cast<uint8_t>(field(5, 24, 4)); }
    uint8_t getLastDescriptorNumber() const { return static_cast<uint8_t>(field(5, 28, 4)); }
    uint8_t getIconId() const { return static_cast<uint8_t>(field(5, 37, 3)); }
    // L >= 6; -1 when descriptor_number is not 0.
    int getIconTransportMode() const { return firstOnly(40, 2); }
    int getPositionFlag() const { return firstOnly(42, 1); }
    // L >= 10, descriptor_number 0 and position_flag set; else 0.
    uint8_t getCoordinateSystem() const { return static_cast<uint8_t>(positioned(43, 3)); }
    uint16_t getIconHorizontalOrigin() const { return static_cast<uint16_t>(positioned(48, 12)); }
    uint16_t getIconVerticalOrigin() const { return static_cast<uint16_t>(positioned(60, 12)); }
    // The icon_type_char bytes (descriptor_number 0), or the icon_data bytes (any other number).
    // All three runs need L >= 10 and the run to fit; else null and 0.
    const uint8_t* getIconType(uint16_t& length) const;
    // The icon_data bytes: after the icon type when icon_transport_mode is 0 (descriptor_number
    // 0), from byte 6 for any other descriptor_number. Not empty.
    const uint8_t* getIconData(uint16_t& length) const;
    // The URL bytes after the icon type when icon_transport_mode is 1 (descriptor_number 0 only).
    const uint8_t* getUrl(uint16_t& length) const;

private:
    int firstOnly(size_t bitOffset, unsigned bits) const;
    uint32_t positioned(size_t bitOffset, unsigned bits) const;
    // Offset of the icon_type_length byte of the first descriptor (6, or 9 with a position).
    size_t iconTypeLengthOffset() const;
    // The run led by its length byte at `lengthOffset`, when L >= 10 and it fits.
    const uint8_t* lengthPrefixedRun(size_t lengthOffset, uint16_t& length) const;
};

}  // namespace orv
