#pragma once

// AAC frames in ADTS (ISO/IEC 13818-7, ISO/IEC 14496-3): the fixed and variable header, the frame
// length and the frame's "Frame" element in the log, one element per header field in syntax
// order. A header whose first 8 bytes equal those of the header read last is not read again.

#include "engine/handlers/audio/AudioFrameParser.h"

namespace orv {

class AudioStreamInfo;

struct AdtsHeader {
    uint16_t syncword = 0;
    uint8_t id = 0;
    uint8_t layer = 0;
    uint8_t protectionAbsent = 0;
    uint8_t profileObjectType = 0;
    uint8_t samplingFrequencyIndex = 0;
    uint8_t privateBit = 0;
    uint8_t channelConfiguration = 0;
    uint8_t originalCopy = 0;
    uint8_t home = 0;
    uint8_t copyrightIdentificationBit = 0;
    uint8_t copyrightIdentificationStart = 0;
    uint16_t aacFrameLength = 0;
    uint16_t adtsBufferFullness = 0;
    uint8_t numberOfRawDataBlocksInFrame = 0;
};

// Hz by sampling_frequency_index 0 to 11 (ISO/IEC 14496-3); 0 for the others.
uint32_t aacSampleRate(uint8_t samplingFrequencyIndex);

class AdtsFrameParser final : public AudioFrameParser {
public:
    static constexpr size_t kHeaderBits = 56;

    explicit AdtsFrameParser(AudioStreamInfo& info) : info_(info) {}

    HeaderResult parse(std::span<const uint8_t> bytes, uint32_t& frameLength) override;
    void report() override;
    bool couldStartFrame(std::span<const uint8_t> bytes) const override;

    const AdtsHeader& header() const { return header_; }
    uint32_t sampleRate() const { return sampleRate_; }
    bool isRepeated() const { return repeated_; }

private:
    AudioStreamInfo& info_;
    AdtsHeader header_;
    HeaderCopy<48> copy_;
    bool repeated_ = false;
    uint32_t sampleRate_ = 0;
};

}  // namespace orv
