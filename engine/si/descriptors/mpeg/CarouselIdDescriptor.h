#pragma once

#include <span>

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// The FormatSpecifier of a carousel_identifier_descriptor with FormatID 1 (ETSI TS 102 812),
// over the bytes after FormatID. Every getter needs at least 16 of them.
class CarouselFormatSpecifier {
public:
    static constexpr size_t kFixedSize = 16;

    void aim(std::span<const uint8_t> bytes) { bytes_ = bytes; }

    uint8_t getModuleVersion() const;
    uint16_t getModuleId() const;
    uint16_t getBlockSize() const;
    uint32_t getModuleSize() const;
    uint8_t getCompressionMethod() const;
    uint32_t getOriginalSize() const;
    uint8_t getTimeOut() const;
    uint8_t getObjectKeyLength() const;
    // The object key; null unless ObjectKeyLength is not 0 and the key lies inside the bytes.
    const uint8_t* getObjectKeyData(uint8_t& length) const;

private:
    uint32_t read(size_t bitOffset, unsigned bits) const;

    std::span<const uint8_t> bytes_{};
};

// 0x13 carousel_identifier_descriptor (ISO/IEC 13818-6, ETSI TS 102 812).
class CarouselIdDescriptor : public DescriptorAccessor {
public:
    explicit CarouselIdDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::CarouselId, context) {}

    // L >= 6.
    uint32_t getCarouselId() const;
    // FormatID, byte 6 (L >= 7).
    uint8_t getFormatId() const;
    // The bytes from byte 6 to the end, FormatID included (L >= 7).
    const uint8_t* getFormatBytes(uint16_t& length) const;
    // The FormatSpecifier; null unless FormatID is 1 and at least two bytes follow it. Valid until
    // this getter is called again on an accessor of this type.
    const CarouselFormatSpecifier* getFormatSpecifier();

private:
    CarouselFormatSpecifier specifier_;
};

}  // namespace orv
