#pragma once

// Bounded reads at byte offsets of one carousel structure (a message, a module, a BIOP message).
// DSM-CC and BIOP structures are walked by adding lengths read from the stream to a position, so
// positions are 64-bit: a 32-bit length added to a position can never wrap, and "does it fit" is
// one comparison. Every field read goes through the engine's BitReader over the real bytes; a
// field that does not fit reads as 0 (callers test fitsAt first where 0 is a valid value).

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/runtime/BitReader.h"

namespace orv::dsmcc {

using ByteSpan = std::span<const uint8_t>;

// count bytes from offset lie inside bytes.
inline bool fitsAt(ByteSpan bytes, uint64_t offset, uint64_t count)
{
    return offset <= bytes.size() && count <= bytes.size() - offset;
}

// The big-endian number of `width` bytes (1 to 4) at offset; 0 when they do not fit.
inline uint32_t beAt(ByteSpan bytes, uint64_t offset, unsigned width)
{
    if (width == 0 || width > 4 || !fitsAt(bytes, offset, width))
        return 0;
    BitReader reader(bytes.subspan(size_t(offset), width));
    return reader.readBits(8 * width);
}
inline uint8_t u8At(ByteSpan bytes, uint64_t offset) { return uint8_t(beAt(bytes, offset, 1)); }
inline uint16_t u16At(ByteSpan bytes, uint64_t offset) { return uint16_t(beAt(bytes, offset, 2)); }
inline uint32_t u32At(ByteSpan bytes, uint64_t offset) { return beAt(bytes, offset, 4); }

// The count bytes from offset; empty when they do not all fit.
inline ByteSpan sliceAt(ByteSpan bytes, uint64_t offset, uint64_t count)
{
    if (!fitsAt(bytes, offset, count))
        return {};
    return bytes.subspan(size_t(offset), size_t(count));
}

// The bytes from offset to the end; empty when offset lies at or beyond the end.
inline ByteSpan tailFrom(ByteSpan bytes, uint64_t offset)
{
    if (offset >= bytes.size())
        return {};
    return bytes.subspan(size_t(offset));
}

// At most count bytes from offset (a length that is only a claim is cut to what is there).
inline ByteSpan clampedAt(ByteSpan bytes, uint64_t offset, uint64_t count)
{
    const ByteSpan rest = tailFrom(bytes, offset);
    return rest.first(count < rest.size() ? size_t(count) : rest.size());
}

}  // namespace orv::dsmcc
