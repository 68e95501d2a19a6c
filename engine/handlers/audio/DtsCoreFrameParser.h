#pragma once

// DTS core frames (ETSI TS 102 114, sync word 0x7FFE8001): the frame header, the frame size and
// the frame's "DtsCoreFrame_<n>" element in the log. A header whose bytes equal those of the
// header read last is not read again.

#include "engine/handlers/audio/AudioFrameParser.h"

namespace orv {

class AudioStreamInfo;

struct DtsCoreHeader {
    uint32_t sync = 0;
    uint8_t ftype = 0, shortCount = 0, cpf = 0, nblks = 0;
    uint16_t fsize = 0;
    uint8_t amode = 0, sfreq = 0, rate = 0;
    uint8_t dynf = 0, timef = 0, auxf = 0, hdcd = 0, extAudioId = 0, extAudio = 0, aspf = 0, lff = 0, hflag = 0;
    uint16_t hcrc = 0;
    uint8_t filts = 0, vernum = 0, chist = 0, pcmr = 0, sumf = 0, sums = 0, dialnorm = 0;
    int32_t dng = 0;  // dialog normalisation gain, dB
};

// Sample rate (Hz) of SFREQ and bit rate (bit/s) of RATE; 0 for the values without one.
uint32_t dtsCoreSampleRate(uint8_t sfreq);
uint32_t dtsCoreBitRate(uint8_t rate);

class DtsCoreFrameParser final : public AudioFrameParser {
public:
    explicit DtsCoreFrameParser(AudioStreamInfo& info) : info_(info) {}

    HeaderResult parse(std::span<const uint8_t> bytes, uint32_t& frameLength) override;
    void report() override;
    bool couldStartFrame(std::span<const uint8_t>) const override { return true; }

    const DtsCoreHeader& header() const { return header_; }
    uint32_t sampleRate() const { return sampleRate_; }
    uint32_t bitRate() const { return bitRate_; }
    uint32_t frameSize() const { return frameSize_; }
    bool isRepeated() const { return repeated_; }

private:
    void writeHeader() const;

    AudioStreamInfo& info_;
    DtsCoreHeader header_;
    HeaderCopy<32> copy_;
    bool repeated_ = false;
    uint32_t frames_ = 0;
    uint32_t sampleRate_ = 0;
    uint32_t bitRate_ = 0;
    uint32_t frameSize_ = 0;
};

}  // namespace orv
