#pragma once

// AC-3 and Enhanced AC-3 syncframes (ETSI TS 102 366): the sync information and the bit stream
// information, told apart by bsid (up to 10 AC-3, 11 to 16 Enhanced AC-3), the frame size and
// the frame's "Frame" element in the log. Every frame is logged in full: an AC-3 header is never
// taken for a repeated one.

#include "engine/handlers/audio/AudioFrameParser.h"
#include "engine/core/runtime/BitReader.h"

namespace orv {

class AudioStreamInfo;

// The bit stream information of an AC-3 syncframe; an optional field counts only when its flag
// says it was read in the last frame.
struct Ac3Bsi {
    uint16_t crc1 = 0;
    uint8_t fscod = 0, frmsizecod = 0, bsid = 0, bsmod = 0, acmod = 0;
    uint8_t cmixlev = 0, surmixlev = 0, dsurmod = 0;
    bool hasCmixlev = false, hasSurmixlev = false, hasDsurmod = false;
    uint8_t lfeon = 0, dialnorm = 0, compre = 0, compr = 0, langcode = 0, langcod = 0;
    uint8_t audprodie = 0, mixlevel = 0, roomtyp = 0;
    uint8_t dialnorm2 = 0, compr2e = 0, compr2 = 0, langcod2e = 0, langcod2 = 0;
    uint8_t audprodi2e = 0, mixlevel2 = 0, roomtyp2 = 0;
    uint8_t copyrightb = 0, origbs = 0, timecod1e = 0, timecod2e = 0, addbsie = 0, addbsil = 0;
    uint16_t timecod1 = 0, timecod2 = 0;
};

// The start of the bit stream information of an Enhanced AC-3 syncframe.
struct Eac3Bsi {
    uint8_t strmtyp = 0, substreamid = 0;
    uint16_t frmsiz = 0;
    uint8_t fscod = 0, fscod2 = 0, numblkscod = 0, acmod = 0, lfeon = 0, bsid = 0, dialnorm = 0, compre = 0;
};

// The AC-3 frame size code table: nominal bit rate (kbit/s) of frmsizecod 0 to 37, and 16-bit
// words per syncframe at fscod 0 (48 kHz), 1 (44.1 kHz) and 2 (32 kHz); 0 outside the table.
uint32_t ac3NominalBitRateKbps(uint8_t frmsizecod);
uint32_t ac3WordsPerSyncframe(uint8_t fscod, uint8_t frmsizecod);

class Ac3FrameParser final : public AudioFrameParser {
public:
    explicit Ac3FrameParser(AudioStreamInfo& info) : info_(info) {}

    HeaderResult parse(std::span<const uint8_t> bytes, uint32_t& frameLength) override;
    void report() override;
    bool couldStartFrame(std::span<const uint8_t> bytes) const override;

    bool isEnhanced() const { return variant_ == kEnhanced; }
    const Ac3Bsi& ac3() const { return ac3_; }
    const Eac3Bsi& eac3() const { return eac3_; }
    uint32_t sampleRate() const { return sampleRate_; }
    uint32_t bitRate() const { return bitRate_; }
    uint32_t frameSize() const { return frameSize_; }

private:
    static constexpr uint16_t kPlain = 6;
    static constexpr uint16_t kEnhanced = 7;

    HeaderResult parseAc3(BitReader& reader);
    HeaderResult parseEac3(BitReader& reader);
    void writeAc3() const;
    void writeEac3() const;

    AudioStreamInfo& info_;
    uint16_t syncword_ = 0;
    Ac3Bsi ac3_;
    Eac3Bsi eac3_;
    uint16_t variant_ = kPlain;
    uint32_t sampleRate_ = 0;
    uint32_t bitRate_ = 0;  // of the last AC-3 frame; Enhanced AC-3 frames carry none
    uint32_t frameSize_ = 0;
};

}  // namespace orv
