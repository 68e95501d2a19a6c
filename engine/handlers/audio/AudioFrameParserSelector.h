#pragma once

// Chooses the frame parser of a stream's audio coding by the sync word at each frame start and
// has it read the header there. DTS streams have two parsers, one per sync word (core frames and
// extension substream frames); a stream of no known coding has none.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/handlers/audio/AudioFrameParser.h"

namespace orv {

class AudioStreamInfo;

// The frame syntax an audio kind selects.
enum class AudioParserCode {
    None,       // kind 0 (a coding the system does not know) and every kind it does not list
    MpegAudio,  // kind 1
    Latm,       // kind 3
    Adts,       // kind 4
    Dts,        // kind 5
    Ac3,        // kind 6
};

AudioParserCode audioParserCode(uint32_t kind);
// The track file extension of a kind: "mpa", "aac", "dts" or "ac3".
const char* audioTrackExtension(uint32_t kind);

// What the search does at one position.
struct FrameStart {
    AudioFrameParser* parser = nullptr;  // a frame of frameLength bytes starts here
    uint32_t frameLength = 0;
    bool waitForBytes = false;           // no parser: what is here may start a frame once more bytes come
};

class AudioFrameParserSelector {
public:
    // The longest frame the search can hold whole (its ring keeps one byte free).
    static constexpr uint32_t kMaxFrameLength = 32767;

    AudioFrameParserSelector(AudioParserCode code, AudioStreamInfo& info);
    ~AudioFrameParserSelector();
    AudioFrameParserSelector(const AudioFrameParserSelector&) = delete;
    AudioFrameParserSelector& operator=(const AudioFrameParserSelector&) = delete;

    bool hasParsers() const { return primary_ != nullptr; }
    AudioParserCode code() const { return code_; }

    // The parser whose sync word begins the 4 bytes at head, or null.
    AudioFrameParser* parserForSync(const uint8_t* head) const;

    // Looks for a frame at the start of window: the stream's bytes from the search position on,
    // of which `available` are buffered in all (the window holds all of them or its own limit).
    // - Fewer than 4 bytes: no frame; waitForBytes when they may begin a sync word.
    // - A sync word whose header the parser accepts: the parser and the frame length. A frame
    //   longer than kMaxFrameLength could never be held whole and counts as a failed parse.
    // - A header cut short by the end of the window: waitForBytes when the window holds every
    //   buffered byte (more bytes may complete it), else a failed parse.
    // lastParseFailed() tells afterwards whether a parser refused a header here.
    FrameStart findFrame(std::span<const uint8_t> window, size_t available);
    bool lastParseFailed() const { return failed_; }

    // The bytes that follow a frame could begin the next frame (of either parser): nothing yet,
    // part of a sync word, or a sync word whose header is valid as far as it goes.
    bool couldFollowFrame(std::span<const uint8_t> after) const;

private:
    bool couldStartSync(std::span<const uint8_t> head) const;

    AudioParserCode code_;
    std::unique_ptr<AudioFrameParser> primary_;
    std::unique_ptr<AudioFrameParser> secondary_;  // DTS extension substream
    bool failed_ = false;
};

}  // namespace orv
