/*
 * Reads the multiplex header of AAC frames in LATM/LOAS: the sync layer, the stream configuration
 * and the payload length fields, not the audio. A frame may rely on the configuration of an
 * earlier one, so parse copies the accepted state_ into next_, reads the new fields over it and
 * swaps the two only when the header was read whole; a refused frame leaves state_ alone. The read
 * helpers share one BitReader and must consume the fields in coded order. report logs the state of
 * the last accepted frame.
 */
#include "engine/handlers/audio/LatmFrameParser.h"

#include <algorithm>

#include "engine/handlers/audio/AdtsFrameParser.h"
#include "engine/handlers/audio/AudioEsBuffer.h"
#include "engine/handlers/audio/AudioStreamInfo.h"
#include "orvane/TreeDoc.h"

namespace orv {

namespace {

constexpr uint16_t kSyncword = 0x2B7;
constexpr size_t kSyncLayerBytes = 3;  // syncword and audioMuxLengthBytes
constexpr uint8_t kEscapeObjectType = 31;
constexpr uint8_t kSbrObjectType = 5;
constexpr uint8_t kPsObjectType = 29;
constexpr uint8_t kEscapeFrequencyIndex = 15;
constexpr size_t kHeaderCopyBytes = 48;

// Hz of a LATM sampling frequency index: the ISO/IEC 14496-3 table, 7350 for index 12.
uint32_t latmSampleRate(uint8_t index)
{
    return index == 12 ? 7350 : aacSampleRate(index);
}

// Tells which object types continue with a GASpecificConfig; for the others no further
// configuration bits are read.
bool hasGaSpecificConfig(uint8_t audioObjectType)
{
    switch (audioObjectType) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 17: case 19: case 20: case 21: case 22: case 23:
        return true;
    default:
        return false;
    }
}

uint8_t readAudioObjectType(BitReader& r)
{
    // Types above 30 take 11 bits: 31, then the type less 32, so 31 followed by 5 gives 37.
    const uint8_t type = uint8_t(r.readBits(5));
    return type == kEscapeObjectType ? uint8_t(32 + r.readBits(6)) : type;
}

void readSamplingFrequency(BitReader& r, uint8_t& index, uint32_t& frequency)
{
    // frequency is written only with the escape index, which is how parse later tells a coded
    // frequency from a table index.
    index = uint8_t(r.readBits(4));
    if (index == kEscapeFrequencyIndex)
        frequency = r.readBits(24);
}

// The values are dropped, but their bits must be consumed: in version 0 the layer's
// frameLengthType is read straight after them.
void readGaSpecificConfig(BitReader& r, uint8_t audioObjectType)
{
    r.readBits(1);  // frameLengthFlag
    if (r.readBits(1) != 0)  // dependsOnCoreCoder
        r.readBits(14);  // coreCoderDelay
    const bool extensionFlag = r.readBits(1) != 0;
    // No program_config_element is read for channelConfiguration 0.
    if (audioObjectType == 6 || audioObjectType == 20)
        r.readBits(3);  // layerNr
    if (!extensionFlag)
        return;
    if (audioObjectType == 22) {
        r.readBits(5);   // numOfSubFrame
        r.readBits(11);  // layer_length
    }
    if (audioObjectType == 17 || audioObjectType == 19 || audioObjectType == 20 || audioObjectType == 23)
        r.readBits(3);  // the three resilience flags
    r.readBits(1);  // extensionFlag3
}

// Reads an AudioSpecificConfig into config; the bits it used.
size_t readAudioSpecificConfig(BitReader& r, LatmLayerConfig& config)
{
    const size_t start = r.getBitPosition();
    config.audioObjectType = readAudioObjectType(r);
    readSamplingFrequency(r, config.samplingFrequencyIndex, config.samplingFrequency);
    config.channelConfiguration = uint8_t(r.readBits(4));
    // Explicit HE-AAC (SBR) and HE-AAC v2 (SBR and PS) signalling: the extension's sampling
    // frequency, then the core's object type.
    if (config.audioObjectType == kSbrObjectType || config.audioObjectType == kPsObjectType) {
        // The extension type is 5 for type 29 as well. audioObjectType is then replaced by the
        // core's type: a 5 followed by a 2 ends as type 2, and it is the core's type that decides
        // about the GASpecificConfig below.
        config.extensionAudioObjectType = kSbrObjectType;
        readSamplingFrequency(r, config.extensionSamplingFrequencyIndex, config.extensionSamplingFrequency);
        config.audioObjectType = readAudioObjectType(r);
    }
    if (hasGaSpecificConfig(config.audioObjectType))
        readGaSpecificConfig(r, config.audioObjectType);
    return r.getBitPosition() - start;
}

// A length coded in escaped bytes: each step adds 8 bits while the escape bit is 1. Held at the
// largest 32-bit value once past it (no frame has that many bits).
uint32_t readEscapedLength(BitReader& r)
{
    // 64 bits let the sum pass the 32-bit limit before min holds it there. Bytes 1 and 44, the
    // first with its escape bit set, give 1 * 256 + 44 = 300.
    uint64_t value = 0;
    bool escape = true;
    while (escape && !r.hasError()) {
        escape = r.readBits(1) != 0;
        value = std::min<uint64_t>(value * 256 + r.readBits(8), UINT32_MAX);
    }
    return uint32_t(value);
}

void readStreamMuxConfig(BitReader& r, LatmMuxState& s)
{
    s.audioMuxVersion = uint8_t(r.readBits(1));
    // Coded only in version 1. When it is 1, the rest of the configuration is not read, and parse
    // leaves out the payload lengths too.
    s.audioMuxVersionA = s.audioMuxVersion != 0 ? uint8_t(r.readBits(1)) : 0;
    if (s.audioMuxVersionA != 0)
        return;
    if (s.audioMuxVersion != 0)
        s.taraBufferFullness = LatmFrameParser::latmGetValue(r);
    s.allStreamsSameTimeFraming = uint8_t(r.readBits(1));
    // The counts are coded less one: 1 to 64 subframes, 1 to 16 programs and, below, 1 to 8
    // layers.
    s.numSubFrames = r.readBits(6) + 1;
    s.numProgram = r.readBits(4) + 1;
    // streamCount starts anew with each configuration, while recordsFilled runs on across frames;
    // parse only asks whether it is above 0.
    s.streamCount = 0;
    for (uint32_t program = 0; program < s.numProgram; ++program) {
        s.numLayer = r.readBits(3) + 1;
        for (uint32_t layer = 0; layer < s.numLayer; ++layer) {
            // Only 8 programs of 8 layers are kept; the others are not read at all.
            if (program >= uint32_t(LatmMuxState::kMaxPrograms) || layer >= uint32_t(LatmMuxState::kMaxLayers))
                continue;
            LatmLayerConfig& config = s.configs[program][layer];
            // Clears what an earlier frame left in this slot, as s began as a copy of the last
            // state.
            config = LatmLayerConfig{};
            ++s.recordsFilled;
            s.currentProgram = int(program);
            s.currentLayer = int(layer);
            if (s.streamCount < LatmMuxState::kMaxStreams) {
                s.streams[s.streamCount] = {uint8_t(program), uint8_t(layer)};
                config.streamIndex = uint16_t(s.streamCount++);
            }
            // The very first layer has none before it to share with, so its flag is not coded and
            // it brings its own configuration.
            s.useSameConfig = program == 0 && layer == 0 ? 0 : uint8_t(r.readBits(1));
            if (s.useSameConfig == 0) {
                if (s.audioMuxVersion == 0) {
                    readAudioSpecificConfig(r, config);
                } else {
                    // Version 1 gives the configuration's length in bits, so a tail that is not
                    // parsed can be skipped: of 40 bits with 33 used, 7 are passed over. If more
                    // were used than announced, nothing is skipped.
                    const uint32_t ascLength = LatmFrameParser::latmGetValue(r);
                    const size_t used = readAudioSpecificConfig(r, config);
                    if (ascLength > used)
                        r.skipBits(ascLength - used);
                }
            }
            config.frameLengthType = uint8_t(r.readBits(3));
            switch (config.frameLengthType) {
            case 0: {
                config.latmBufferFullness = r.readU8();
                const uint8_t type = config.audioObjectType;
                const uint8_t before = layer > 0 ? s.configs[program][layer - 1].audioObjectType : 0;
                // The offset is coded only for a scalable layer (type 6 or 20) directly above a
                // layer of type 8 or 24, and only when the streams do not share their time
                // framing.
                if (s.allStreamsSameTimeFraming == 0 && layer > 0 && (type == 6 || type == 20) &&
                    (before == 8 || before == 24))
                    config.coreFrameOffset = uint8_t(r.readBits(6));
                break;
            }
            case 1:
                config.frameLength = uint16_t(r.readBits(9));
                break;
            case 3:
            case 4:
            case 5:
                config.celpFrameLengthTableIndex = uint8_t(r.readBits(6));
                break;
            case 6:
            case 7:
                config.hvxcFrameLengthTableIndex = uint8_t(r.readBits(1));
                break;
            default:
                break;
            }
        }
    }
    s.otherDataPresent = uint8_t(r.readBits(1));
    // Version 0 codes the length with an escape bit before each byte, version 1 with a byte count
    // in front.
    if (s.otherDataPresent != 0)
        s.otherDataLenBits = s.audioMuxVersion != 0 ? LatmFrameParser::latmGetValue(r) : readEscapedLength(r);
    s.crcCheckPresent = uint8_t(r.readBits(1));
    if (s.crcCheckPresent != 0)
        s.crcCheckSum = r.readU8();
}

// MuxSlotLengthBytes: bytes up to the first that is not 255.
void readSlotLengthBytes(BitReader& r)
{
    // Bytes 255, 255, 10 take three reads; their sum is not kept.
    while (r.readBits(8) == 255 && !r.hasError()) {
    }
}

void readPayloadLengthInfo(BitReader& r, const LatmMuxState& s)
{
    const LatmLayerConfig* current = s.current();
    const uint8_t type = current != nullptr ? current->frameLengthType : 0;
    const bool coded = type == 3 || type == 5 || type == 7;
    if (s.allStreamsSameTimeFraming != 0) {
        for (uint32_t program = 0; program < s.numProgram && !r.hasError(); ++program)
            for (uint32_t layer = 0; layer < s.numLayer && !r.hasError(); ++layer) {
                if (type == 0)
                    readSlotLengthBytes(r);
                else if (coded)
                    r.readBits(2);  // MuxSlotLengthCoded
            }
        return;
    }
    const uint32_t chunks = r.readBits(4) + 1;
    for (uint32_t chunk = 0; chunk < chunks && !r.hasError(); ++chunk) {
        r.readBits(4);  // streamIndx
        if (type == 0) {
            readSlotLengthBytes(r);
            r.readBits(1);  // AuEndFlag
        } else if (coded) {
            r.readBits(2);
        }
    }
}

}  // namespace

LatmFrameParser::LatmFrameParser(AudioStreamInfo& info)
    : info_(info), state_(std::make_unique<LatmMuxState>()), next_(std::make_unique<LatmMuxState>())
{
}

LatmFrameParser::~LatmFrameParser() = default;

uint32_t LatmFrameParser::latmGetValue(BitReader& reader)
{
    // Two bits give the number of bytes less one, so the value never exceeds 32 bits: code 1 with
    // bytes 1 and 44 gives 300.
    const uint32_t bytes = reader.readBits(2) + 1;
    uint32_t value = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        value = value * 256 + reader.readBits(8);
    return value;
}

HeaderResult LatmFrameParser::parse(std::span<const uint8_t> bytes, uint32_t& frameLength)
{
    // The kept bytes begin with the sync layer, so a match also means the same
    // audioMuxLengthBytes, and frameLength_ still holds.
    if (copy_.matches(bytes)) {
        repeated_ = true;
        frameLength = frameLength_;
        return HeaderResult::Valid;
    }
    if (bytes.size() < kSyncLayerBytes)
        return HeaderResult::CutShort;
    // For bytes 56 E1 2C (hex), 0x56 << 3 is 0x2B0 and the top three bits of 0xE1 are 7, together
    // 0x2B7. The length is 0x12C, or 300, which does not count the sync layer, so the frame takes
    // 303 bytes.
    const uint16_t syncword = uint16_t((bytes[0] << 3) | (bytes[1] >> 5));
    const uint16_t muxLength = uint16_t(((bytes[1] & 0x1F) << 8) | bytes[2]);
    if (syncword != kSyncword)
        return HeaderResult::Invalid;
    const size_t length = size_t(muxLength) + kSyncLayerBytes;
    // Not whole yet: its length, so that the search waits for the rest. A frame longer than the
    // search's window is read from the window when it is there.
    if (length > bytes.size() && bytes.size() < AudioEsBuffer::kWindowSize) {
        // Valid speaks only for the sync layer here. Nothing is stored, so report would still
        // describe the frame before; parse has to run again once the rest is there.
        frameLength = uint32_t(length);
        return HeaderResult::Valid;
    }

    // The reader ends with the frame, so a header running over it raises an error instead of
    // taking bits of the next frame.
    BitReader r(bytes.first(std::min(length, bytes.size())));
    r.skipBytes(kSyncLayerBytes);
    LatmMuxState& s = *next_;
    // With useSameStreamMux 1 the frame carries no configuration, and the one copied here applies.
    s = *state_;
    s.syncword = syncword;
    s.audioMuxLengthBytes = muxLength;
    s.useSameStreamMux = uint8_t(r.readBits(1));
    if (s.useSameStreamMux == 0)
        readStreamMuxConfig(r, s);
    if (s.audioMuxVersionA == 0) {
        for (uint32_t i = 0; i < s.numSubFrames && !r.hasError(); ++i)
            readPayloadLengthInfo(r, s);
        if (s.otherDataPresent != 0)
            r.skipBits(s.otherDataLenBits);
    }
    // A field that runs past the frame, or a header too long to be known again, is no header.
    const size_t endBit = r.getBitPosition();
    // Bit 376 is the first end position refused: 376 / 8 + 1 = 48.
    if (r.hasError() || endBit / 8 + 1 >= kHeaderCopyBytes)
        return HeaderResult::Invalid;
    copy_.keep(bytes, endBit);
    std::swap(state_, next_);
    repeated_ = false;
    frameLength_ = uint32_t(length);
    // Until a configuration has been read the rate stays as it was. A frequency coded in full wins
    // over the table index, and the extension's frequency is not used.
    if (state_->recordsFilled > 0) {
        const LatmLayerConfig& first = state_->configs[0][0];
        sampleRate_ = first.samplingFrequency > 0 ? first.samplingFrequency
                                                  : latmSampleRate(first.samplingFrequencyIndex);
    }
    frameLength = frameLength_;
    return HeaderResult::Valid;
}

void LatmFrameParser::report()
{
    info_.reportAacFrame(0, sampleRate_, 0);
    TreeDoc* doc = info_.getLogDoc();
    if (doc == nullptr)
        return;
    const LatmMuxState& s = *state_;
    const auto field = [doc](const char* name, uint32_t value) { doc->writeFormattedElement(name, "%d", int(value)); };
    doc->startElement(0, 0, "Frame");
    doc->writeFormattedElement("syncword", "0x%X", s.syncword);
    field("audioMuxLengthBytes", s.audioMuxLengthBytes);
    doc->startElement(0, 0, "AudioMuxElement");
    if (repeated_) {
        doc->writeFormattedElement("(Repeated)", "%s", "");
    } else {
        field("useSameStreamMux", s.useSameStreamMux);
        // Written whatever useSameStreamMux says; when it is 1, the values are those carried over
        // from the earlier configuration.
        doc->startElement(0, 0, "StreamMuxConfig");
        field("audioMuxVersion", s.audioMuxVersion);
        field("audioMuxVersionA", s.audioMuxVersionA);
        if (s.audioMuxVersion == 1)
            field("taraBufferFullness", s.taraBufferFullness);
        field("allStreamsSameTimeFraming", s.allStreamsSameTimeFraming);
        field("numSubFrames", s.numSubFrames);
        field("numProgram", s.numProgram);
        for (uint32_t program = 0; program < s.numProgram; ++program) {
            doc->startElement(0, 0, "Program");
            field("numLayer", s.numLayer);
            field("streamID", 0);
            field("useSameConfig", s.useSameConfig);
            if (s.useSameConfig == 0) {
                doc->startElement(0, 0, "AudioSpecificConfig");
                doc->endElement();
            }
            doc->endElement();
        }
        doc->endElement();
    }
    doc->endElement();
    doc->endElement();
}

}  // namespace orv
