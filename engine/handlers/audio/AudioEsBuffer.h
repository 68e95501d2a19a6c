#pragma once

// The elementary stream buffer of an audio handler: the PES payloads of the stream in a ring of
// 32 KiB, searched frame by frame. Every payload also goes, unchanged, to the track file.
//
// A payload larger than the ring's free space is taken in pieces: the caller stores what fits,
// takes the frames it completes, and stores the next piece into the room they leave, so frames
// are found in a payload of any size and a frame that straddles two pieces is kept whole. The
// search always frees room in a full ring (see below), so every piece finds some.
//
// The search reads each header from a window that holds exactly the stream's bytes from the
// frame start on: up to 8192 of them, read in place even where they wrap (the ring's first 8192
// bytes are kept a second time after its end). A frame longer than what is buffered waits there
// for the packets that complete it, and so does a header, or the start of a sync word, cut short
// by the end of what is buffered.
//
// A complete frame is taken at once while the search is in step with the stream: it starts where
// the frame taken before it ended (or at the stream's first byte). A frame found after skipped
// bytes is taken only when the bytes after it begin a valid frame header, and waits for them when
// they are not buffered yet (unless the ring is full: then it is not taken): the short sync words
// also occur by chance inside other data (the header of an ADTS frame, scrambled bytes), and a
// header found there is seldom followed by one. Bytes that start no frame are skipped one at a
// time, so the search always moves on.
//
// A stream of unnamed coding (see AudioFrameParserSelector) is never in step until its coding is
// found: a frame is taken only when AudioFrameParserSelector::kProbeFollowers frames of its coding
// follow it, one after the other. The search waits for followers only while the ring could hold
// the whole run: a run it could never hold (frames announced too long for it) is skipped like any
// other false start, so the search never stands waiting for bytes that cannot come, looking at the
// whole ring again for each few bytes it is given.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace orv {

class AudioFrameParser;
class AudioFrameParserSelector;
class EsFileSink;
enum class AudioParserCode;

class AudioEsBuffer {
public:
    static constexpr size_t kRingSize = 32768;   // holds at most kRingSize - 1 bytes
    static constexpr size_t kWindowSize = 8192;

    // All borrowed; the file sink may be null.
    AudioEsBuffer(AudioFrameParserSelector& selector, EsFileSink* fileSink);
    AudioEsBuffer(const AudioEsBuffer&) = delete;
    AudioEsBuffer& operator=(const AudioEsBuffer&) = delete;

    // Writes the payload, unchanged, to the track file.
    void writeTrack(const uint8_t* data, size_t length);
    // Stores as much of the data as the ring has room for; the number of bytes stored.
    size_t store(const uint8_t* data, size_t length);
    // Room left in the ring (it keeps one byte free).
    size_t room() const { return kRingSize - 1 - available(); }

    // The parser of the next complete frame, whose bytes the buffer then leaves behind; null when
    // no complete frame is buffered. wasSkipping() tells whether bytes were skipped on the way.
    AudioFrameParser* nextFrame();
    bool wasSkipping() const { return skipping_; }

    size_t available() const { return (write_ + kRingSize - read_) % kRingSize; }

    // The positions the search of streams of unnamed coding has looked at so far, in every buffer
    // of the process: the search's work as a count, which the tests hold against the bytes given.
    static uint64_t probedPositions();

private:
    // The next n bytes (at most kWindowSize) from offset bytes past the read position, in place.
    std::span<const uint8_t> window(size_t n, size_t offset = 0);
    // Copies n bytes into the ring at `at` (n <= kRingSize - at), and into its copy of the first
    // kWindowSize bytes.
    void copyIn(size_t at, const uint8_t* data, size_t n);
    // Up to kFollowingBytes bytes from offset bytes past the read position (at most left - offset).
    std::span<const uint8_t> bytesAfter(size_t offset, size_t left);
    void advance(size_t n) { read_ = (read_ + n) % kRingSize; }
    // left bytes from the read position on fill the ring: no more can come before some are taken.
    static bool full(size_t left) { return left >= kRingSize - 1; }
    // n bytes fit in the ring at once.
    static bool canHold(size_t n) { return n <= kRingSize - 1; }

    // What the search does at one position of a stream of unnamed coding.
    enum class Probe { Take, Wait, Skip };
    struct ProbedFrame {
        AudioParserCode coding{};
        uint32_t length = 0;
    };
    // The search of a stream of unnamed coding over the left bytes buffered.
    AudioFrameParser* probeFrame(size_t left);
    // Tries each coding whose sync word is offset bytes past the read position; on Take, the
    // frame there, whose coding is confirmed.
    Probe probeAt(size_t offset, size_t left, ProbedFrame& frame);
    // The frames that follow a frame of frameLength bytes, offset bytes past the read position,
    // are of the coding.
    Probe confirmRun(AudioParserCode coding, size_t offset, uint32_t frameLength, size_t left);

    AudioFrameParserSelector& selector_;
    EsFileSink* fileSink_;
    // The ring, then a copy of its first kWindowSize bytes: a window that wraps is read in place.
    std::unique_ptr<std::array<uint8_t, kRingSize + kWindowSize>> ring_;
    static constexpr size_t kFollowingBytes = 16;

    uint8_t following_[kFollowingBytes] = {};
    size_t read_ = 0;
    size_t write_ = 0;
    bool skipping_ = false;
    bool inStep_ = true;  // the read position is where the last frame taken ended
};

}  // namespace orv
