/*
 * Reads the ADTS header in front of an AAC frame, gives the caller the frame's length and logs the
 * header's fields. parse first asks copy_ whether the bytes match the last accepted header; if so
 * it reuses the stored one and marks the frame as repeated, else it reads all the fields and
 * replaces the stored state. report works from that state and so belongs after a parse that
 * returned Valid. couldStartFrame judges raw bytes by their length field alone and touches no
 * state.
 */
#include "engine/handlers/audio/AdtsFrameParser.h"

#include "engine/core/runtime/BitReader.h"
#include "engine/handlers/audio/AudioStreamInfo.h"
#include "orvane/TreeDoc.h"

namespace orv {

namespace {

constexpr uint16_t kSyncword = 0xFFF;
// The frame holds its own header: 7 bytes at the least.
constexpr uint16_t kShortestFrame = 7;

constexpr uint32_t kSampleRates[12] = {96000, 88200, 64000, 48000, 44100, 32000,
                                       24000, 22050, 16000, 12000, 11025, 8000};

}  // namespace

uint32_t aacSampleRate(uint8_t samplingFrequencyIndex)
{
    // The index is 4 bits wide; 12 to 15 lie past the table and give 0, while 4 gives 44100. parse
    // does not refuse a header for such an index.
    return samplingFrequencyIndex < 12 ? kSampleRates[samplingFrequencyIndex] : 0;
}

HeaderResult AdtsFrameParser::parse(std::span<const uint8_t> bytes, uint32_t& frameLength)
{
    // header_, copy_ and sampleRate_ are replaced together below, so on a match the stored length
    // and rate belong to these bytes too.
    if (copy_.matches(bytes)) {
        repeated_ = true;
        frameLength = header_.aacFrameLength;
        return HeaderResult::Valid;
    }
    BitReader r(bytes);
    AdtsHeader h;
    // The reads below add up to 56 bits, the 7 bytes of the header, and must stay in this order.
    h.syncword = uint16_t(r.readBits(12));
    h.id = uint8_t(r.readBits(1));
    h.layer = uint8_t(r.readBits(2));
    h.protectionAbsent = uint8_t(r.readBits(1));
    h.profileObjectType = uint8_t(r.readBits(2));
    h.samplingFrequencyIndex = uint8_t(r.readBits(4));
    h.privateBit = uint8_t(r.readBits(1));
    h.channelConfiguration = uint8_t(r.readBits(3));
    h.originalCopy = uint8_t(r.readBits(1));
    h.home = uint8_t(r.readBits(1));
    h.copyrightIdentificationBit = uint8_t(r.readBits(1));
    h.copyrightIdentificationStart = uint8_t(r.readBits(1));
    h.aacFrameLength = uint16_t(r.readBits(13));
    h.adtsBufferFullness = uint16_t(r.readBits(11));
    h.numberOfRawDataBlocksInFrame = uint8_t(r.readBits(2));
    // Tested before the values are judged, so that a short input is CutShort and not Invalid.
    if (r.hasError())
        return HeaderResult::CutShort;
    if (h.syncword != kSyncword || h.aacFrameLength < kShortestFrame)
        return HeaderResult::Invalid;
    // Reached only by an accepted header; a refused one leaves the stored header and its copy in
    // place for the next match.
    header_ = h;
    copy_.keep(bytes, kHeaderBits);
    repeated_ = false;
    sampleRate_ = aacSampleRate(h.samplingFrequencyIndex);
    frameLength = h.aacFrameLength;
    return HeaderResult::Valid;
}

bool AdtsFrameParser::couldStartFrame(std::span<const uint8_t> bytes) const
{
    if (bytes.size() < 6)
        return true;
    // 30 bits come before the 13-bit length, so it takes the low 2 bits of byte 3, all of byte 4
    // and the top 3 bits of byte 5. Bytes 0x80, 0x2E, 0x7F give 0 + 368 + 3 = 371.
    const uint32_t length = ((bytes[3] & 0x03u) << 11) | (uint32_t(bytes[4]) << 3) | (bytes[5] >> 5);
    return length >= kShortestFrame;
}

void AdtsFrameParser::report()
{
    info_.reportAacFrame(0, sampleRate_, 0);
    TreeDoc* doc = info_.getLogDoc();
    if (doc == nullptr)
        return;
    const AdtsHeader& h = header_;
    const auto field = [doc](const char* name, int value) { doc->writeFormattedElement(name, "%d", value); };
    doc->startElement(0, 0, "Frame");
    doc->writeFormattedElement("syncword", "0x%X", kSyncword);
    // A repeated header is logged as a marker in place of its fields, which keeps the log short.
    if (repeated_) {
        doc->writeFormattedElement("(Repeated)", "%s", "");
    } else {
        field("ID", h.id);
        field("layer", h.layer);
        field("protection_absent", h.protectionAbsent);
        field("profile_ObjectType", h.profileObjectType);
        doc->writeFormattedElement("sampling_frequency_index", "%d Hz (%d)", int(sampleRate_),
                                   h.samplingFrequencyIndex);
        field("private_bit", h.privateBit);
        field("channel_configuration", h.channelConfiguration);
        field("original_copy", h.originalCopy);
        field("home", h.home);
        field("copyright_identification_bit", h.copyrightIdentificationBit);
        field("copyright_identification_start", h.copyrightIdentificationStart);
        field("aac_frame_length", h.aacFrameLength);
        doc->writeFormattedElement("adts_buffer_fullness", "0x%X", h.adtsBufferFullness);
        field("number_of_raw_data_blocks_in_frame", h.numberOfRawDataBlocksInFrame);
    }
    doc->endElement();
}

}  // namespace orv
