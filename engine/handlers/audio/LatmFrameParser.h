#pragma once

// AAC in LATM, carried in the LOAS AudioSyncStream (ISO/IEC 14496-3): the sync layer, the
// AudioMuxElement with its StreamMuxConfig (AudioSpecificConfig included, with the explicit
// HE-AAC and HE-AAC v2 signalling) and PayloadLengthInfo, the frame length, and the frame's
// "Frame" element in the log.
//
// A frame is read only once it is whole: a LOAS frame that the bytes given do not complete yet
// is given its length (audioMuxLengthBytes + 3) unread, and the search waits for the packets that
// complete it. Every length read from the frame is held against the frame's own bytes: a field
// that would run past them makes the header invalid. A header is known again, and not read again,
// by its bytes up to where its reading ended (fewer than 48 of them, or it is invalid).

#include "engine/core/runtime/BitReader.h"
#include "engine/handlers/audio/AudioFrameParser.h"

#include <memory>

namespace orv {

class AudioStreamInfo;

// What one layer of one program was configured with.
struct LatmLayerConfig {
    uint16_t streamIndex = 0;
    uint8_t frameLengthType = 0;
    uint8_t latmBufferFullness = 0;
    uint8_t audioObjectType = 0;
    uint8_t samplingFrequencyIndex = 0;
    uint32_t samplingFrequency = 0;
    uint8_t extensionSamplingFrequencyIndex = 0;
    uint32_t extensionSamplingFrequency = 0;
    uint8_t channelConfiguration = 0;
    uint8_t extensionAudioObjectType = 0;
    uint16_t frameLength = 0;
    uint8_t coreFrameOffset = 0;
    uint8_t celpFrameLengthTableIndex = 0;
    uint8_t hvxcFrameLengthTableIndex = 0;
};

// Everything an AudioMuxElement sets; a frame with useSameStreamMux 1 goes on with what the last
// StreamMuxConfig set.
struct LatmMuxState {
    static constexpr int kMaxPrograms = 8;
    static constexpr int kMaxLayers = 8;
    static constexpr int kMaxStreams = 16;

    uint16_t syncword = 0;
    uint16_t audioMuxLengthBytes = 0;
    uint8_t useSameStreamMux = 0;
    uint8_t audioMuxVersion = 0;
    uint8_t audioMuxVersionA = 0;
    uint32_t taraBufferFullness = 0;
    uint8_t allStreamsSameTimeFraming = 0;
    uint32_t numSubFrames = 0;  // counts: the coded values plus one
    uint32_t numProgram = 0;
    uint32_t numLayer = 0;      // of the last program
    uint8_t useSameConfig = 0;  // of the last layer read
    uint8_t otherDataPresent = 0;
    uint32_t otherDataLenBits = 0;
    uint8_t crcCheckPresent = 0;
    uint8_t crcCheckSum = 0;

    struct StreamEntry {
        uint8_t program = 0;
        uint8_t layer = 0;
    };
    StreamEntry streams[kMaxStreams];
    int streamCount = 0;
    LatmLayerConfig configs[kMaxPrograms][kMaxLayers];
    uint32_t recordsFilled = 0;
    int currentProgram = -1;  // the record read last
    int currentLayer = -1;

    const LatmLayerConfig* current() const
    {
        return currentProgram < 0 ? nullptr : &configs[currentProgram][currentLayer];
    }
};

class LatmFrameParser final : public AudioFrameParser {
public:
    explicit LatmFrameParser(AudioStreamInfo& info);
    ~LatmFrameParser() override;

    HeaderResult parse(std::span<const uint8_t> bytes, uint32_t& frameLength) override;
    void report() override;
    bool couldStartFrame(std::span<const uint8_t>) const override { return true; }

    // LatmGetValue: bytesForValue (2 bits), then that many bytes plus one, most significant first.
    static uint32_t latmGetValue(BitReader& reader);

    const LatmMuxState& state() const { return *state_; }
    uint32_t sampleRate() const { return sampleRate_; }
    bool isRepeated() const { return repeated_; }

private:
    AudioStreamInfo& info_;
    std::unique_ptr<LatmMuxState> state_;
    std::unique_ptr<LatmMuxState> next_;  // what the frame being read sets, kept when it is valid
    HeaderCopy<48> copy_;
    bool repeated_ = false;
    uint32_t sampleRate_ = 0;
    uint32_t frameLength_ = 0;
};

}  // namespace orv
