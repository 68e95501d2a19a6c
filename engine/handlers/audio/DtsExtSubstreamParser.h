#pragma once

// DTS extension substream frames (ETSI TS 102 114, sync word 0x64582025): the substream header
// as far as the frame size, the presentations and the assets' sizes, and the frame's
// "DtsExtensionFrame_<n>" element in the log. Frame sizes reach 2^20 bytes and are kept whole.
// A header whose bytes equal those of the header read last is not read again.

#include "engine/handlers/audio/AudioFrameParser.h"

namespace orv {

class AudioStreamInfo;

struct DtsSubstreamHeader {
    static constexpr int kMaxPresentations = 8;
    static constexpr int kMaxAssets = 8;

    uint32_t syncExtSsh = 0;
    uint8_t userDefinedBits = 0;
    uint8_t extSsIndex = 0;
    uint8_t headerSizeType = 0;
    uint32_t extSsHeaderSize = 0;  // bytes (coded value + 1)
    uint32_t extSsFsize = 0;       // bytes (coded value + 1)
    uint8_t staticFieldsPresent = 0;
    uint8_t refClockCode = 0;
    uint32_t frameDuration = 0;    // 512 × (coded value + 1)
    uint8_t timeStampFlag = 0;
    uint64_t timeStamp = 0;
    uint32_t numAudioPresentations = 0;  // coded value + 1
    uint32_t numAssets = 0;              // coded value + 1
    uint8_t activeExSsMask[kMaxPresentations] = {};
    uint8_t activeAssetMask[kMaxPresentations][4] = {};
    uint8_t mixMetadataEnabled = 0;
    uint32_t assetFsize[kMaxAssets] = {};  // bytes (coded value + 1)
};

class DtsExtSubstreamParser final : public AudioFrameParser {
public:
    explicit DtsExtSubstreamParser(AudioStreamInfo& info) : info_(info) {}

    HeaderResult parse(std::span<const uint8_t> bytes, uint32_t& frameLength) override;
    void report() override;
    bool couldStartFrame(std::span<const uint8_t>) const override { return true; }

    const DtsSubstreamHeader& header() const { return header_; }
    uint32_t sampleRate() const { return sampleRate_; }
    uint32_t frameSize() const { return header_.extSsFsize; }
    bool isRepeated() const { return repeated_; }

private:
    void writeHeader() const;

    AudioStreamInfo& info_;
    DtsSubstreamHeader header_;
    HeaderCopy<48> copy_;
    bool repeated_ = false;
    uint32_t frames_ = 0;
    uint32_t sampleRate_ = 0;
};

}  // namespace orv
