#pragma once

// MPEG-1 and MPEG-2 audio frames of layers I, II and III, the MPEG-2.5 low sampling rates
// included (ISO/IEC 11172-3, ISO/IEC 13818-3): the 4-byte frame header, the frame length and the
// frame's "Frame" element in the log.

#include "engine/handlers/audio/AudioFrameParser.h"

namespace orv {

class AudioStreamInfo;

// The fields of one MPEG audio frame header, each as coded.
struct MpegAudioHeader {
    uint16_t syncword = 0;
    uint8_t id = 0;             // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    uint8_t layer = 0;          // 3 Layer I, 2 Layer II, 1 Layer III, 0 reserved
    uint8_t protectionBit = 0;  // 0: a crc_check follows the header
    uint8_t bitrateIndex = 0;
    uint8_t samplingFrequency = 0;
    uint8_t paddingBit = 0;
    uint8_t privateBit = 0;
    uint8_t mode = 0;           // 3 single_channel
    uint8_t modeExtension = 0;
    uint8_t copyright = 0;
    uint8_t originalHome = 0;
    uint8_t emphasis = 0;
    uint16_t crcCheck = 0;
};

// What a header gives.
struct MpegAudioFrameValues {
    uint16_t version = 0;      // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5, 0 reserved ID
    uint16_t layerNumber = 0;  // 1 to 3, 0 reserved
    uint32_t sampleRate = 0;   // Hz
    uint32_t bitRate = 0;      // bit/s; 0 for free format
    uint32_t channels = 0;     // 1 single_channel, else 2
    uint32_t frameLength = 0;  // bytes; 0 when the header gives no frame
};

// The values of a header. bitrate_index 15 (forbidden) gives no frame.
MpegAudioFrameValues mpegAudioFrameValues(const MpegAudioHeader& header);
// The fields of the 4 header bytes at b (crc_check not read).
MpegAudioHeader readMpegAudioHeader(const uint8_t* b);

class MpegAudioFrameParser final : public AudioFrameParser {
public:
    explicit MpegAudioFrameParser(AudioStreamInfo& info) : info_(info) {}

    HeaderResult parse(std::span<const uint8_t> bytes, uint32_t& frameLength) override;
    void report() override;
    bool couldStartFrame(std::span<const uint8_t> bytes) const override;

    const MpegAudioHeader& header() const { return header_; }
    const MpegAudioFrameValues& values() const { return values_; }
    bool isRepeated() const { return repeated_; }

private:
    void writeHeader() const;

    AudioStreamInfo& info_;
    MpegAudioHeader header_;
    MpegAudioFrameValues values_;
    uint8_t previous_[4] = {};
    bool hasPrevious_ = false;
    bool repeated_ = false;
};

}  // namespace orv
