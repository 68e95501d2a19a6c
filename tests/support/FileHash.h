#pragma once
// A hash of a file's bytes, for tests that pin what a dump holds without keeping the dump itself.

#include <cstdint>

namespace orv::test {

// FNV-1a (64 bits) of the bytes (a std::string or a vector of bytes).
template <class ByteRange>
uint64_t fnv1a(const ByteRange& bytes)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const auto c : bytes) {
        hash ^= uint8_t(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

}  // namespace orv::test
