#pragma once

// Writes bit fields most significant bit first, for hand-built headers of the stream's own
// syntaxes (audio frames, subtitling segments).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::test {

using Bytes = std::vector<uint8_t>;

// Writes fields most significant bit first.
class BitWriter {
public:
    BitWriter& put(uint64_t value, unsigned bits)
    {
        for (unsigned i = bits; i-- > 0;) {
            if (used_ % 8 == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() |= uint8_t(0x80 >> (used_ % 8));
            ++used_;
        }
        return *this;
    }
    BitWriter& bytes(const Bytes& more)
    {
        for (uint8_t b : more)
            put(b, 8);
        return *this;
    }
    // Zero bits up to the next byte boundary.
    BitWriter& align()
    {
        used_ = bytes_.size() * 8;
        return *this;
    }
    // Zero bytes up to a total of n bytes (nothing when longer already).
    Bytes padded(size_t n) const
    {
        Bytes out = bytes_;
        if (out.size() < n)
            out.resize(n, 0);
        return out;
    }
    const Bytes& bytes() const { return bytes_; }
    size_t bitCount() const { return used_; }

private:
    Bytes bytes_;
    size_t used_ = 0;
};

}  // namespace orv::test
