#pragma once

// What every audio frame parser offers the frame search: read one frame header at a frame start
// and give the frame's length, then report that frame into the stream information and its log.
// A parser keeps the values of the header it read last; report() is called for the frame that
// parse() accepted last.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace orv {

enum class HeaderResult {
    Valid,     // frameLength is the frame's length in bytes, above 0
    Invalid,   // not a frame header: the search goes on one byte later
    CutShort,  // the header goes on past the bytes given: it may be complete with more bytes
};

class AudioFrameParser {
public:
    virtual ~AudioFrameParser() = default;
    // bytes are the stream's bytes from the frame start on (as many as the search holds, up to
    // its window); nothing beyond them is read.
    virtual HeaderResult parse(std::span<const uint8_t> bytes, uint32_t& frameLength) = 0;
    // Counts the frame in the stream information and writes it into the log when there is one.
    virtual void report() = 0;
    // The bytes, which start with this parser's sync word, could begin a frame: their header is
    // valid as far as they go (fewer bytes than a header prove nothing against it). Changes
    // nothing in the parser.
    virtual bool couldStartFrame(std::span<const uint8_t> bytes) const = 0;
};

// A copy of the first bytes of the header a parser read last, by which it knows a header that
// comes again unchanged (the same frame searched once more when its last bytes arrive, or a
// stream whose headers do not change): such a header is not read again.
template <size_t Capacity>
class HeaderCopy {
public:
    // The bytes up to and including the one holding bit endBit, when they are all in data and
    // fewer than Capacity; false (nothing kept) otherwise.
    bool keep(std::span<const uint8_t> data, size_t endBit)
    {
        const size_t count = endBit / 8 + 1;
        has_ = false;
        if (count >= Capacity || count > data.size())
            return false;
        std::memcpy(bytes_, data.data(), count);
        length_ = count;
        has_ = true;
        return true;
    }
    // The data start with the kept bytes.
    bool matches(std::span<const uint8_t> data) const
    {
        return has_ && data.size() >= length_ && std::memcmp(bytes_, data.data(), length_) == 0;
    }
    bool has() const { return has_; }

private:
    uint8_t bytes_[Capacity] = {};
    size_t length_ = 0;
    bool has_ = false;
};

}  // namespace orv
