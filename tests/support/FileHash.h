#pragma once
// A hash of a file's bytes, for tests that pin what a dump holds without keeping the dump itself.

#include <cstdint>
#include <string>

namespace orv::test {

// FNV-1a (64 bits) of the bytes.
inline uint64_t fnv1a(const std::string& bytes)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char c : bytes) {
        hash ^= uint8_t(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

}  // namespace orv::test
