/*
 * Keeps a bit cursor over bytes owned by the caller, and moves it, hands out sub-spans, or
 * compares and copies ranges. skipBits and readBytes check what is left before moving; when it is
 * too little, fail() parks the cursor at the end, so later reads fall short too. compareBytes and
 * copyBytes take their own bit range and leave the cursor alone. Returned spans point into the
 * caller's buffer, which must outlive them.
 */
#include "engine/core/runtime/BitReader.h"

#include <cstring>

namespace orv {

int BitReader::init(std::span<const uint8_t> data)
{
    data_ = data;
    bitLength_ = data.size() * 8;
    bitPosition_ = 0;
    error_ = false;
    return 0;
}

int BitReader::init(const uint8_t* data, size_t length)
{
    // A null pointer becomes an empty span, so reads fall short instead of dereferencing it.
    if (data == nullptr)
        length = 0;
    return init(std::span<const uint8_t>(data, length));
}

void BitReader::reset()
{
    bitPosition_ = 0;
    error_ = false;
}

void BitReader::fail()
{
    bitPosition_ = bitLength_;
    error_ = true;
}

bool BitReader::skipBits(size_t n)
{
    if (bitsLeft() < n) {
        fail();
        return false;
    }
    bitPosition_ += n;
    return true;
}

void BitReader::alignToByte()
{
    // Rounds up to a multiple of 8: bit 13 becomes 16, and 16 stays.
    size_t aligned = (bitPosition_ + 7) & ~static_cast<size_t>(7);
    bitPosition_ = aligned < bitLength_ ? aligned : bitLength_;
}

std::span<const uint8_t> BitReader::readBytes(size_t n)
{
    if (!isByteAligned() || bytesLeft() < n) {
        fail();
        return {};
    }
    std::span<const uint8_t> out = data_.subspan(bitPosition_ / 8, n);
    bitPosition_ += n * 8;
    return out;
}

std::span<const uint8_t> BitReader::readBytesClamped(size_t n)
{
    alignToByte();
    // Measured after aligning: at bit 3 of 4 bytes the cursor first moves to 8, so a request for
    // 10 bytes yields 3.
    size_t take = n < bytesLeft() ? n : bytesLeft();
    std::span<const uint8_t> out = data_.subspan(bitPosition_ / 8, take);
    bitPosition_ += take * 8;
    return out;
}

std::span<const uint8_t> BitReader::remainingBytes() const
{
    size_t byte = (bitPosition_ + 7) / 8;
    if (byte >= data_.size())
        return {};
    return data_.subspan(byte);
}

bool BitReader::byteRange(size_t startBit, size_t endBit, size_t& first, size_t& count) const
{
    first = startBit / 8;
    // endBit is inclusive: bits 8 to 23 give first 1 and count 15 / 8 + 1 = 2.
    count = (endBit - startBit) / 8 + 1;
    return first < data_.size() && count <= data_.size() - first;
}

int BitReader::compareBytes(const uint8_t* buffer, size_t bufferLength, size_t startBit, size_t endBit) const
{
    if (buffer == nullptr || endBit < startBit)
        return -1;
    size_t first = 0;
    size_t count = 0;
    bool inside = byteRange(startBit, endBit, first, count);
    // The count must be strictly smaller, so comparing 2 bytes needs a bufferLength of at least 3.
    if (count >= bufferLength || !inside)
        return -1;
    for (size_t i = 0; i < count; ++i) {
        uint8_t mine = data_[first + i];
        if (buffer[i] != mine)
            return buffer[i] < mine ? -1 : 1;
    }
    return 0;
}

int BitReader::copyBytes(uint8_t* destination, size_t destinationLength, size_t startBit, size_t endBit)
{
    if (destination == nullptr || startBit >= endBit)
        return -1;
    size_t first = 0;
    size_t count = 0;
    bool inside = byteRange(startBit, endBit, first, count);
    if (count >= destinationLength)
        return -1;
    // Tested after the destination's size, so a destination that is too small never latches the
    // error.
    if (!inside) {
        error_ = true;
        return -1;
    }
    std::memcpy(destination, data_.data() + first, count);
    return 0;
}

}  // namespace orv
