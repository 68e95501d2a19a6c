#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/runtime/BitReader.h"

namespace orv {

// Bounded field reads over the bytes of a descriptor or of a structure inside one, shared by
// every accessor and nested structure. All reads go through one BitReader over the real bytes.

// A reader over `bytes`, positioned at byte `offset` (at the end, error latched, when beyond).
inline BitReader fieldReaderAt(std::span<const uint8_t> bytes, size_t offset)
{
    BitReader reader(bytes);
    reader.skipBytes(offset);
    return reader;
}

// `bits` bits from bit `bitOffset` when bytes.size() >= minLength and they fit; else fallback.
inline uint32_t readField(std::span<const uint8_t> bytes, size_t minLength, size_t bitOffset, unsigned bits,
                          uint32_t fallback = 0)
{
    if (bytes.size() < minLength)
        return fallback;
    BitReader reader(bytes);
    reader.skipBits(bitOffset);
    uint32_t value = reader.readBits(bits);
    return reader.hasError() ? fallback : value;
}

// The `count` bytes from byte `offset` when they all lie inside; else null and length 0 (also
// for count 0).
inline const uint8_t* readByteRun(std::span<const uint8_t> bytes, size_t offset, size_t count, uint16_t& length)
{
    BitReader reader = fieldReaderAt(bytes, offset);
    std::span<const uint8_t> run = reader.readBytes(count);
    if (reader.hasError() || run.empty()) {
        length = 0;
        return nullptr;
    }
    length = static_cast<uint16_t>(run.size());
    return run.data();
}

// The bytes from byte `offset` to the end when at least one is there; else null and length 0.
inline const uint8_t* readBytesFrom(std::span<const uint8_t> bytes, size_t offset, uint16_t& length)
{
    if (offset >= bytes.size()) {
        length = 0;
        return nullptr;
    }
    return readByteRun(bytes, offset, bytes.size() - offset, length);
}

}  // namespace orv
