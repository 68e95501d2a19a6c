/*
 * Reads a carousel's identifier and, for format 1, exposes the bytes after FormatID through an
 * embedded view. That view numbers its bits from its own first byte, not from the descriptor's
 * start.
 */
#include "engine/si/descriptors/mpeg/CarouselIdDescriptor.h"

namespace orv {

uint32_t CarouselFormatSpecifier::read(size_t bitOffset, unsigned bits) const
{
    // Asking for kFixedSize on each read makes the fixed fields all present or all absent; the
    // last one ends at bit 128, which is byte 16.
    return readField(bytes_, kFixedSize, bitOffset, bits);
}

uint8_t CarouselFormatSpecifier::getModuleVersion() const { return static_cast<uint8_t>(read(0, 8)); }
uint16_t CarouselFormatSpecifier::getModuleId() const { return static_cast<uint16_t>(read(8, 16)); }
uint16_t CarouselFormatSpecifier::getBlockSize() const { return static_cast<uint16_t>(read(24, 16)); }
uint32_t CarouselFormatSpecifier::getModuleSize() const { return read(40, 32); }
uint8_t CarouselFormatSpecifier::getCompressionMethod() const { return static_cast<uint8_t>(read(72, 8)); }
uint32_t CarouselFormatSpecifier::getOriginalSize() const { return read(80, 32); }
uint8_t CarouselFormatSpecifier::getTimeOut() const { return static_cast<uint8_t>(read(112, 8)); }
uint8_t CarouselFormatSpecifier::getObjectKeyLength() const { return static_cast<uint8_t>(read(120, 8)); }

const uint8_t* CarouselFormatSpecifier::getObjectKeyData(uint8_t& length) const
{
    length = 0;
    uint8_t keyLength = getObjectKeyLength();
    if (keyLength == 0)
        return nullptr;
    uint16_t runLength = 0;
    // The key starts right after the fixed part, at byte 16 of the view.
    const uint8_t* key = readByteRun(bytes_, kFixedSize, keyLength, runLength);
    // The length stays 0 when the key runs past the bytes, so it matches the null result.
    if (key != nullptr)
        length = keyLength;
    return key;
}

uint32_t CarouselIdDescriptor::getCarouselId() const
{
    return field(6, 16, 32);
}

uint8_t CarouselIdDescriptor::getFormatId() const
{
    return static_cast<uint8_t>(field(7, 48, 8));
}

const uint8_t* CarouselIdDescriptor::getFormatBytes(uint16_t& length) const
{
    return bytesFrom(6, length);
}

const CarouselFormatSpecifier* CarouselIdDescriptor::getFormatSpecifier()
{
    // Nine bytes are tag, length, the 4-byte id, FormatID and two more.
    if (wholeLength() < 9 || getFormatId() != 1)
        return nullptr;
    uint16_t length = 0;
    const uint8_t* after = bytesFrom(7, length);
    if (after == nullptr)
        return nullptr;
    // The one member view is re-aimed here, so a pointer returned earlier now shows these bytes.
    specifier_.aim(std::span<const uint8_t>(after, length));
    return &specifier_;
}

}  // namespace orv
