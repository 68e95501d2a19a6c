/*
 * Turns the four header bytes of an MPEG audio frame into fields, then into sample rate, bit rate
 * and frame length, and hands the result to the stream info and, when there is one, to its log.
 * readMpegAudioHeader splits the bytes and mpegAudioFrameValues does the arithmetic;
 * couldStartFrame and parse both go through them, so they judge the same four bytes alike. parse
 * keeps the last valid header in the members and report works from those, so report belongs after
 * a parse that returned Valid.
 */
#include "engine/handlers/audio/MpegAudioFrameParser.h"

#include "engine/handlers/audio/AudioStreamInfo.h"
#include "orvane/TreeDoc.h"

namespace orv {

namespace {

// kbit/s by bitrate_index 0 to 14 (ISO/IEC 11172-3 for MPEG-1, ISO/IEC 13818-3 for the lower
// sampling frequencies); index 0 is free format.
constexpr uint16_t kMpeg1LayerI[15] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
constexpr uint16_t kMpeg1LayerII[15] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr uint16_t kMpeg1LayerIII[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr uint16_t kMpeg2LayerI[15] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
constexpr uint16_t kMpeg2LayersIIandIII[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// Hz by sampling_frequency 0 to 2 for MPEG-1; MPEG-2 halves them, MPEG-2.5 quarters them.
constexpr uint32_t kMpeg1SampleRates[3] = {44100, 48000, 32000};

constexpr uint8_t kForbiddenBitrateIndex = 15;
constexpr uint8_t kSingleChannel = 3;

// The reserved ID 1 gives 0, which leaves mpegAudioFrameValues without a sample rate or a bit rate
// table and so ends in no frame.
uint16_t versionNumber(uint8_t id)
{
    switch (id) {
    case 3:
        return 1;
    case 2:
        return 2;
    case 0:
        return 3;
    default:
        return 0;
    }
}

const char* idText(uint8_t id)
{
    switch (id) {
    case 3:
        return "mpeg1";
    case 2:
        return "mpeg2";
    case 0:
        return "mpeg2.5";
    default:
        return "Unknown";
    }
}

const char* layerText(uint8_t layer)
{
    constexpr const char* kTexts[4] = {"Unknown", "Layer III", "Layer II", "Layer I"};
    // The mask keeps the index inside the four texts whatever the caller passes.
    return kTexts[layer & 3];
}

const char* modeText(uint8_t mode)
{
    constexpr const char* kTexts[4] = {"stereo", "joint_stereo", "dual_channel", "single_channel"};
    return kTexts[mode & 3];
}

const char* emphasisText(uint8_t emphasis)
{
    constexpr const char* kTexts[4] = {"no emphasis", "50/15 microsec. emphasis", "reserved", "CCITT J.17"};
    return kTexts[emphasis & 3];
}

}  // namespace

MpegAudioFrameValues mpegAudioFrameValues(const MpegAudioHeader& header)
{
    MpegAudioFrameValues v;
    v.version = versionNumber(header.id);
    // The codes run backwards: 3 is Layer I, so 4 - 3 gives 1, and code 1 gives 3.
    v.layerNumber = header.layer == 0 ? 0 : uint16_t(4 - header.layer);
    v.channels = header.mode == kSingleChannel ? 1 : 2;
    // Code 3 has no entry in the table of three and must be kept out here. The shift does the
    // halving: 44100 Hz stays as it is for version 1, becomes 22050 for 2 and 11025 for 3.
    if (v.version != 0 && header.samplingFrequency < 3)
        v.sampleRate = kMpeg1SampleRates[header.samplingFrequency] >> (v.version - 1);
    // The tables end at index 14, so 15 must not reach the lookup.
    if (header.bitrateIndex < kForbiddenBitrateIndex) {
        const uint16_t* table = nullptr;
        if (v.version == 1)
            table = v.layerNumber == 1 ? kMpeg1LayerI : v.layerNumber == 2 ? kMpeg1LayerII : kMpeg1LayerIII;
        else if (v.version != 0)
            table = v.layerNumber == 1 ? kMpeg2LayerI : kMpeg2LayersIIandIII;
        if (table != nullptr)
            v.bitRate = uint32_t(table[header.bitrateIndex]) * 1000;
    }
    // Leaves with frameLength 0, which parse and couldStartFrame take as no frame. The sample rate
    // test also keeps the divisions below from dividing by zero.
    if (v.sampleRate == 0 || v.layerNumber == 0 || header.bitrateIndex == kForbiddenBitrateIndex)
        return v;
    const uint64_t rate = v.bitRate;
    if (v.layerNumber == 1)
        v.frameLength = uint32_t((12 * rate / v.sampleRate + header.paddingBit) * 4);
    else if (v.layerNumber == 2 || v.version == 1)
        v.frameLength = uint32_t(144 * rate / v.sampleRate + header.paddingBit);
    else
        v.frameLength = uint32_t(72 * rate / v.sampleRate + header.paddingBit);
    return v;
}

// Reads b[0] to b[3] without a length check, so the caller must have four bytes there.
MpegAudioHeader readMpegAudioHeader(const uint8_t* b)
{
    MpegAudioHeader h;
    // Eleven bits: all of the first byte and the top three of the second, so 0xFF 0xFB gives
    // 0x7FF.
    h.syncword = uint16_t((b[0] << 3) | (b[1] >> 5));
    h.id = (b[1] >> 3) & 3;
    h.layer = (b[1] >> 1) & 3;
    h.protectionBit = b[1] & 1;
    h.bitrateIndex = b[2] >> 4;
    h.samplingFrequency = (b[2] >> 2) & 3;
    h.paddingBit = (b[2] >> 1) & 1;
    h.privateBit = b[2] & 1;
    h.mode = b[3] >> 6;
    h.modeExtension = (b[3] >> 4) & 3;
    h.copyright = (b[3] >> 3) & 1;
    h.originalHome = (b[3] >> 2) & 1;
    h.emphasis = b[3] & 3;
    return h;
}

bool MpegAudioFrameParser::couldStartFrame(std::span<const uint8_t> bytes) const
{
    // Too few bytes to rule a frame out, so the position stays a candidate.
    if (bytes.size() < 4)
        return true;
    const MpegAudioHeader h = readMpegAudioHeader(bytes.data());
    return h.syncword == 0x7FF && mpegAudioFrameValues(h).frameLength > 0;
}

HeaderResult MpegAudioFrameParser::parse(std::span<const uint8_t> bytes, uint32_t& frameLength)
{
    // previous_ is stored only with a valid header, so equal bytes mean values_ still holds and
    // nothing needs computing again.
    if (hasPrevious_ && bytes.size() >= 4 && std::memcmp(previous_, bytes.data(), 4) == 0) {
        repeated_ = true;
        frameLength = values_.frameLength;
        return HeaderResult::Valid;
    }
    if (bytes.size() < 4)
        return HeaderResult::CutShort;
    const uint8_t* b = bytes.data();
    MpegAudioHeader h = readMpegAudioHeader(b);
    if (h.syncword != 0x7FF)
        return HeaderResult::Invalid;
    const MpegAudioFrameValues v = mpegAudioFrameValues(h);
    if (v.frameLength == 0)
        return HeaderResult::Invalid;
    // The CRC is read before any member is set, so a cut-short header leaves the previous frame's
    // state whole and the call can be made again with more bytes.
    if (h.protectionBit == 0) {
        if (bytes.size() < 6)
            return HeaderResult::CutShort;
        h.crcCheck = uint16_t((b[4] << 8) | b[5]);
    }
    // From here the header is accepted; header_, values_ and previous_ must change together, or a
    // later repeat would return the length of another header.
    header_ = h;
    values_ = v;
    std::memcpy(previous_, b, 4);
    hasPrevious_ = true;
    repeated_ = false;
    frameLength = v.frameLength;
    return HeaderResult::Valid;
}

void MpegAudioFrameParser::report()
{
    info_.reportMpegAudioFrame(values_.version, values_.layerNumber, values_.sampleRate, values_.bitRate,
                               values_.channels);
    // writeHeader dereferences the log document, so this test has to come first.
    if (info_.getLogDoc() != nullptr)
        writeHeader();
}

void MpegAudioFrameParser::writeHeader() const
{
    TreeDoc& doc = *info_.getLogDoc();
    const MpegAudioHeader& h = header_;
    doc.startElement(0, 0, "Frame");
    doc.startElement(0, 0, "Header");
    // A repeated header is logged as one empty element in place of its fields.
    if (repeated_) {
        doc.writeFormattedElement("(Repeated)", "%s", "");
    } else {
        doc.writeFormattedElement("Syncword", "0x%X", h.syncword);
        doc.writeFormattedElement("Length", "%d", int(values_.frameLength));
        doc.writeFormattedElement("ID", "%s (%d)", idText(h.id), h.id);
        doc.writeFormattedElement("Layer", "%s (%d)", layerText(h.layer), h.layer);
        doc.writeFormattedElement("ProtectionBit", "%s (%d)", h.protectionBit == 0 ? "CRC" : "No CRC",
                                  h.protectionBit);
        doc.writeFormattedElement("BitRateIndex", "%d bps (%d)", int(values_.bitRate), h.bitrateIndex);
        doc.writeFormattedElement("SamplingFreqIndex", "%d Hz (%d)", int(values_.sampleRate), h.samplingFrequency);
        doc.writeFormattedElement("PrivateBit", "%d", h.privateBit);
        doc.writeFormattedElement("Mode", "%s (%d)", modeText(h.mode), h.mode);
        doc.writeFormattedElement("ModeExtension", "%d", h.modeExtension);
        doc.writeFormattedElement("Copyright", "%s (%d)", h.copyright == 0 ? "no copyright" : "copyright",
                                  h.copyright);
        doc.writeFormattedElement("Original/home", "%s (%d)", h.originalHome == 0 ? "copy" : "original",
                                  h.originalHome);
        doc.writeFormattedElement("Emphasis", "%s (%d)", emphasisText(h.emphasis), h.emphasis);
        if (h.protectionBit == 0)
            doc.writeFormattedElement("crc_check", "0x%04X", h.crcCheck);
    }
    doc.endElement();
    // AudioData and AncillaryData are written as empty elements; the last endElement closes Frame.
    doc.startElement(0, 0, "AudioData");
    doc.endElement();
    doc.startElement(0, 0, "AncillaryData");
    doc.endElement();
    doc.endElement();
}

}  // namespace orv
