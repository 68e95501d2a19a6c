#pragma once

// Chooses the frame parser of a stream's audio coding by the sync word at each frame start and
// has it read the header there. DTS streams have two parsers, one per sync word (core frames and
// extension substream frames).
//
// A stream whose coding the PMT does not name (kind 0) is searched for the sync words of every
// coding the parsers know: the search (AudioEsBuffer) tries each coding whose sync word it meets
// and takes a coding once one of its frames is followed by kProbeFollowers more of the same coding,
// each where the one before ends; from then on the stream is that coding and nothing else is
// looked for. The search reads headers with parsers of its own, so the parsers that report frames,
// made when the coding is found, read only the frames taken and log the first one whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/handlers/audio/AudioFrameParser.h"

namespace orv {

class AudioStreamInfo;

// The frame syntax an audio kind selects.
enum class AudioParserCode {
    None,       // kind 0 (a coding the PMT does not name) and every kind it does not list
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

// The codings a stream of unnamed coding is searched for, strongest sync word first (DTS 32 bits,
// AC-3 16, ADTS 12, LOAS and MPEG audio 11), so that a frame is read as the coding whose sync word
// says most.
inline constexpr std::array<AudioParserCode, 5> kProbedCodings = {
    AudioParserCode::Dts, AudioParserCode::Ac3, AudioParserCode::Adts, AudioParserCode::Latm,
    AudioParserCode::MpegAudio};

class AudioFrameParserSelector {
public:
    // The longest frame the search can hold whole (its ring keeps one byte free).
    static constexpr uint32_t kMaxFrameLength = 32767;
    // Frames of a coding that must follow a first one before a stream of unnamed coding is taken
    // as that coding: three frames in a row, each where the one before ends, do not occur by
    // chance in other data.
    static constexpr int kProbeFollowers = 2;

    // code None: a stream of unnamed coding, searched for every coding of kProbedCodings.
    AudioFrameParserSelector(AudioParserCode code, AudioStreamInfo& info);
    ~AudioFrameParserSelector();
    AudioFrameParserSelector(const AudioFrameParserSelector&) = delete;
    AudioFrameParserSelector& operator=(const AudioFrameParserSelector&) = delete;

    bool hasParsers() const { return primary_ != nullptr || probing_; }
    // The coding searched for: the named one, the one found, or None while it is searched.
    AudioParserCode code() const { return code_; }
    // The coding is not named and not found yet.
    bool isProbing() const { return probing_; }

    // The parser whose sync word begins the 4 bytes at head, or null (none while probing).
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

    // While probing: the codings whose sync word begins head (4 bytes), in kProbedCodings order;
    // their number. With fewer than 4 bytes, whether they could begin a sync word of any coding.
    size_t probeCodings(const uint8_t* head, std::array<AudioParserCode, kProbedCodings.size()>& out) const;
    bool couldStartProbedSync(std::span<const uint8_t> head) const;
    // While probing: findFrame with the search's own parsers of one coding (the frame is only
    // measured: its parser must not be reported).
    FrameStart findFrameOf(AudioParserCode coding, std::span<const uint8_t> window, size_t available);
    // While probing: the length of a frame of the coding at the start of bytes, read by the
    // search's own parsers. A frame longer than kMaxFrameLength is Invalid.
    HeaderResult measureFrame(AudioParserCode coding, std::span<const uint8_t> bytes, uint32_t& frameLength);
    // Ends the probing: the stream is of this coding from now on, read by parsers of their own.
    void lock(AudioParserCode coding);

private:
    // The parsers of one coding.
    struct Parsers {
        std::unique_ptr<AudioFrameParser> primary;
        std::unique_ptr<AudioFrameParser> secondary;  // DTS extension substream
        AudioFrameParser* forSync(AudioParserCode coding, const uint8_t* head) const;
    };
    static Parsers makeParsers(AudioParserCode code, AudioStreamInfo& info);
    static size_t probeIndex(AudioParserCode coding);
    bool couldStartSync(std::span<const uint8_t> head) const;
    // findFrame with the parser of the sync word at the window's start (null: none).
    FrameStart findWith(AudioFrameParser* parser, std::span<const uint8_t> window, size_t available);

    AudioStreamInfo& info_;
    AudioParserCode code_;
    std::unique_ptr<AudioFrameParser> primary_;
    std::unique_ptr<AudioFrameParser> secondary_;  // DTS extension substream
    bool probing_ = false;
    // While probing, per coding of kProbedCodings: the search's own parsers.
    std::array<Parsers, kProbedCodings.size()> probes_;
    bool failed_ = false;
};

}  // namespace orv
