#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orv {

// The engine's one bounded reader of stream bytes.
//
// Reads bit fields most significant bit first from a byte buffer it does not own. Every read is
// checked against the bytes really there: a read that would run past the end (or asks for more
// bits than the operation allows) gives 0, moves the position to the end so that every later
// read gives 0 too, and latches an error flag. A parser reads all its fields and tests
// hasError() once at the end.
//
// Positions are in bits from the start of the data; the data may be longer than 64 KiB.
class BitReader {
public:
    BitReader() = default;
    explicit BitReader(std::span<const uint8_t> data) { init(data); }
    BitReader(const uint8_t* data, size_t length) { init(data, length); }

    // Starts over on new data at bit 0 and clears the error flag. Returns 0.
    int init(std::span<const uint8_t> data);
    int init(const uint8_t* data, size_t length);

    // Back to bit 0 of the same data; clears the error flag.
    void reset();

    // The next n bits (n <= 32) as an unsigned number; readBits(0) gives 0. When n > 32 or fewer
    // than n bits remain: 0, the position jumps to the end and the error flag is latched.
    uint32_t readBits(unsigned n);
    // As readBits, but the position stays where it was. A look-ahead: a short peek gives 0 and
    // latches nothing.
    uint32_t peekBits(unsigned n) const;
    size_t getBitPosition() const { return bitPosition_; }

    // Compares the (endBit - startBit) / 8 + 1 bytes of the data from byte startBit / 8 with
    // buffer: 0 when equal, -1 or 1 by the first differing byte (-1 when buffer's byte is the
    // smaller). -1 also when endBit < startBit, when that byte count is not smaller than
    // bufferLength, or when those bytes are not all inside the data.
    int compareBytes(const uint8_t* buffer, size_t bufferLength, size_t startBit, size_t endBit) const;
    // Copies the same bytes into destination. 0, or -1 (nothing copied) when startBit >= endBit,
    // when the count is not smaller than destinationLength, or when the bytes are not all inside
    // the data (then the error flag is latched too).
    int copyBytes(uint8_t* destination, size_t destinationLength, size_t startBit, size_t endBit);

    // --- Conveniences for parsers (all bounded, all latch the error flag on a short read) ---

    // Up to 64 bits at once (PCR bases, 33-bit time stamps); same end rules as readBits.
    uint64_t readBits64(unsigned n);
    uint8_t readU8() { return static_cast<uint8_t>(readBits(8)); }
    uint16_t readU16() { return static_cast<uint16_t>(readBits(16)); }
    uint32_t readU24() { return readBits(24); }
    uint32_t readU32() { return readBits(32); }
    bool readFlag() { return readBits(1) != 0; }

    // Moves n bits (bytes) on; false, position at the end and error latched when fewer remain.
    bool skipBits(size_t n);
    bool skipBytes(size_t n) { return skipBits(n * 8); }
    // Moves on to the next byte boundary (nothing when already aligned).
    void alignToByte();
    bool isByteAligned() const { return (bitPosition_ & 7u) == 0; }

    // The next n whole bytes, from the next byte boundary, and moves past them. When fewer remain
    // (or the position is not on a byte boundary) the result is empty, the position moves to the
    // end and the error flag is latched.
    std::span<const uint8_t> readBytes(size_t n);
    // As readBytes, but takes min(n, bytesLeft()) and never latches: for lengths that are claims.
    std::span<const uint8_t> readBytesClamped(size_t n);
    // The bytes from the current byte position to the end (empty when none).
    std::span<const uint8_t> remainingBytes() const;

    size_t bitsLeft() const { return bitLength_ - bitPosition_; }
    size_t bytesLeft() const { return bitsLeft() / 8; }
    size_t byteLength() const { return data_.size(); }
    bool atEnd() const { return bitPosition_ >= bitLength_; }
    std::span<const uint8_t> data() const { return data_; }

    bool hasError() const { return error_; }
    void clearError() { error_ = false; }

private:
    uint64_t fetch(size_t position, unsigned n) const;
    void fail();
    // First byte and byte count of the range [startBit, endBit]; false when not inside the data.
    bool byteRange(size_t startBit, size_t endBit, size_t& first, size_t& count) const;

    std::span<const uint8_t> data_{};
    size_t bitPosition_ = 0;
    size_t bitLength_ = 0;
    bool error_ = false;
};

// The reads every parser makes field by field are inline, so that a constant field width unrolls.

// n bits (n <= 64) from bit position; the caller has checked that they are all inside the data.
inline uint64_t BitReader::fetch(size_t position, unsigned n) const
{
    if (n == 0)
        return 0;
    const uint8_t* bytes = data_.data();
    size_t byte = position / 8;
    unsigned skip = static_cast<unsigned>(position % 8);
    // The first byte, without the bits before the position.
    uint64_t value = bytes[byte] & (0xFFu >> skip);
    unsigned have = 8 - skip;
    while (have < n) {
        ++byte;
        if (have + 8 > 64) {
            // Only when n is close to 64 and the field is not aligned: take the top bits only.
            unsigned take = n - have;
            value = (value << take) | (bytes[byte] >> (8 - take));
            return value;
        }
        value = (value << 8) | bytes[byte];
        have += 8;
    }
    return value >> (have - n);
}

inline uint32_t BitReader::readBits(unsigned n)
{
    if (n > 32) {
        fail();
        return 0;
    }
    return static_cast<uint32_t>(readBits64(n));
}

inline uint32_t BitReader::peekBits(unsigned n) const
{
    if (n == 0 || n > 32 || bitsLeft() < n)
        return 0;
    return static_cast<uint32_t>(fetch(bitPosition_, n));
}

inline uint64_t BitReader::readBits64(unsigned n)
{
    if (n == 0)
        return 0;
    if (n > 64 || bitsLeft() < n) {
        fail();
        return 0;
    }
    uint64_t value = fetch(bitPosition_, n);
    bitPosition_ += n;
    return value;
}

}  // namespace orv
