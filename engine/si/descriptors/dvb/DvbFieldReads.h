#pragma once

// Field reads that the DVB, extension and user-private accessors share on top of the bounded
// reads of DescriptorFields.h: three-letter codes, BCD numbers, text and UTC_time fields, and the
// step of a variable-length walker. Every read goes through the one BitReader.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/runtime/BitReader.h"
#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/DescriptorFields.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "engine/si/time/UtcTimeHelper.h"

namespace orv {

// Copies the three-letter code (ISO 639 language, ISO 3166 country) at byte `offset` into
// code[0..2], without terminator: 0, or -1 and nothing copied when code is null or the three bytes
// are not all there.
inline int copyThreeLetterCode(std::span<const uint8_t> bytes, size_t offset, char* code)
{
    uint16_t length = 0;
    const uint8_t* run = readByteRun(bytes, offset, 3, length);
    if (code == nullptr || run == nullptr)
        return -1;
    for (size_t i = 0; i < 3; ++i)
        code[i] = static_cast<char>(run[i]);
    return 0;
}

// Writes three spaces into code (when not null): the answer of code getters that blank the
// caller's buffer before they look.
inline void blankThreeLetterCode(char* code)
{
    if (code != nullptr)
        code[0] = code[1] = code[2] = ' ';
}

// `digits` BCD digits from bit `bitOffset`, most significant first, combined into one decimal
// number (a four-bit group above 9 counts with its value, unchecked); fallback unless
// bytes.size() >= minLength and all the digits are there.
inline uint32_t readBcd(std::span<const uint8_t> bytes, size_t minLength, size_t bitOffset, unsigned digits,
                        uint32_t fallback = 0)
{
    if (bytes.size() < minLength)
        return fallback;
    BitReader reader(bytes);
    reader.skipBits(bitOffset);
    uint32_t value = 0;
    for (unsigned i = 0; i < digits; ++i)
        value = value * 10 + reader.readBits(4);
    return reader.hasError() ? fallback : value;
}

// The text of the `count` bytes from byte `offset` (an empty text for count 0), decoded by the
// parser's one decoder: null when there is no context or the bytes are not all there.
inline DvbString* decodeTextAt(const DescriptorContext* context, std::span<const uint8_t> bytes, size_t offset,
                               size_t count)
{
    if (context == nullptr)
        return nullptr;
    BitReader reader = fieldReaderAt(bytes, offset);
    std::span<const uint8_t> run = reader.readBytes(count);
    if (reader.hasError())
        return nullptr;
    return context->textDecoder()->decode(run);
}

// The text of a field led by its own length byte at `lengthOffset`: null unless the length byte
// and all the bytes it declares are there.
inline DvbString* decodeLengthPrefixedTextAt(const DescriptorContext* context, std::span<const uint8_t> bytes,
                                             size_t lengthOffset)
{
    if (lengthOffset >= bytes.size())
        return nullptr;
    size_t count = readField(bytes, 0, lengthOffset * 8, 8);
    return decodeTextAt(context, bytes, lengthOffset + 1, count);
}

// The UTC_time of the five bytes from byte `offset`, decoded by the parser's one time helper; null
// when there is no context or the bytes are not all there.
inline const UtcTime* decodeTimeAt(const DescriptorContext* context, std::span<const uint8_t> bytes, size_t offset)
{
    if (context == nullptr)
        return nullptr;
    uint16_t length = 0;
    const uint8_t* run = readByteRun(bytes, offset, UtcTimeDecoder::kFieldLength, length);
    if (run == nullptr)
        return nullptr;
    return context->timeHelper()->decode(run, length);
}

// The step of a variable-length walker: the next position is position + size, but never beyond
// `end` (the end of the bytes walked). A declared inner length that runs past the end ends the
// walk there instead of pointing past it; since size is at least 1, every walk terminates.
inline size_t stepWithin(size_t position, size_t size, size_t end)
{
    return std::min(position + std::max<size_t>(size, 1), std::max(end, position));
}

// A byte run as a span, or null and length 0 when empty.
inline const uint8_t* spanRun(std::span<const uint8_t> run, uint16_t& length)
{
    if (run.empty()) {
        length = 0;
        return nullptr;
    }
    length = static_cast<uint16_t>(run.size());
    return run.data();
}

// A view of a structure inside a descriptor (a selector, a sub-loop, an entry's bytes): the
// nested accessors keep one, read through the same bounded reads, and are re-aimed by their
// owner's getter.
class NestedView {
public:
    // Number of bytes of the structure.
    size_t byteCount() const { return bytes_.size(); }

protected:
    void aimView(std::span<const uint8_t> bytes) { bytes_ = bytes; }
    std::span<const uint8_t> viewBytes() const { return bytes_; }
    // `bits` bits from bit `bitInByte` of byte `byteOffset`; fallback when they do not fit.
    uint32_t at(size_t byteOffset, size_t bitInByte, unsigned bits, uint32_t fallback = 0) const
    {
        return readField(bytes_, 0, byteOffset * 8 + bitInByte, bits, fallback);
    }

private:
    std::span<const uint8_t> bytes_{};
};

}  // namespace orv
