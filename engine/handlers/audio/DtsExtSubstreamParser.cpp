/*
 * Reads the header of a DTS extension substream frame, a chain of fields whose presence and width
 * depend on earlier ones, so a field must be consumed even where its value is dropped. parse fills
 * a local header and stores it only when the data lasted to the final field; if the bytes match
 * the header kept before, it just marks the frame as repeated. report, meant to follow a Valid
 * parse, passes the sample rate on, counts the frame and logs the stored header.
 */
#include "engine/handlers/audio/DtsExtSubstreamParser.h"

#include <cstdio>

#include "engine/core/runtime/BitReader.h"
#include "engine/handlers/audio/AudioStreamInfo.h"
#include "orvane/TreeDoc.h"

namespace orv {

namespace {

// Hz of the reference clock codes 0 to 2; code 3 (reserved) keeps the rate before.
constexpr uint32_t kReferenceClocks[3] = {32000, 44100, 48000};

// What is read of one asset descriptor: its leading fields; the rest is not passed over.
void readAssetDescriptor(BitReader& r, bool staticFields)
{
    // Size and index stand in every descriptor; the fields after them are coded only with static
    // fields.
    r.readBits(9);  // nuAssetDescriptFsize
    r.readBits(3);  // nuAssetIndex
    if (!staticFields)
        return;
    if (r.readBits(1) != 0)  // bAssetTypeDescrPresent
        r.readBits(4);       // nuAssetTypeDescriptor
    if (r.readBits(1) != 0)  // bLanguageDescrPresent
        r.readBits(24);      // LanguageDescriptor
    // The text length is coded less one: 11 means 12 bytes to skip.
    if (r.readBits(1) != 0)  // bInfoTextPresent
        r.skipBytes(r.readBits(10) + 1);  // nuInfoTextByteSize, then the text
    r.readBits(5);  // nuBitResolution
    r.readBits(4);  // nuMaxSampleRate
    r.readBits(8);  // nuTotalNumChs
    if (r.readBits(1) == 0)  // bOne2OneMapChannels2Speakers
        r.readBits(3);       // nuRepresentationType
}

}  // namespace

HeaderResult DtsExtSubstreamParser::parse(std::span<const uint8_t> bytes, uint32_t& frameLength)
{
    if (copy_.matches(bytes)) {
        repeated_ = true;
        frameLength = header_.extSsFsize;
        return HeaderResult::Valid;
    }
    BitReader r(bytes);
    DtsSubstreamHeader h;
    h.syncExtSsh = r.readU32();
    h.userDefinedBits = r.readU8();
    h.extSsIndex = uint8_t(r.readBits(2));
    h.headerSizeType = uint8_t(r.readBits(1));
    // The size type sets both widths: with 0 a header has at most 256 bytes and a frame 65536,
    // with 1 the limits are 4096 and 1048576. The asset sizes further down use the same frame
    // width.
    const unsigned headerSizeBits = h.headerSizeType == 0 ? 8 : 12;
    const unsigned frameSizeBits = h.headerSizeType == 0 ? 16 : 20;
    h.extSsHeaderSize = r.readBits(headerSizeBits) + 1;
    h.extSsFsize = r.readBits(frameSizeBits) + 1;
    h.staticFieldsPresent = uint8_t(r.readBits(1));
    // From 1 to 4: the width of each activeExSsMask and the number of entries used in each row of
    // activeAssetMask.
    const uint32_t substreams = uint32_t(h.extSsIndex) + 1;
    if (h.staticFieldsPresent != 0) {
        h.refClockCode = uint8_t(r.readBits(2));
        h.frameDuration = 512 * (r.readBits(3) + 1);
        h.timeStampFlag = uint8_t(r.readBits(1));
        if (h.timeStampFlag != 0) {
            // The stamp has 36 bits. The upper 32 are read first, then moved up by 4 to make room
            // for the rest, which needs a 64-bit field.
            h.timeStamp = r.readU32();
            h.timeStamp = h.timeStamp * 16 + r.readBits(4);
        }
        // Three bits plus one give 1 to 8, exactly what the arrays indexed by these counts can
        // hold.
        h.numAudioPresentations = r.readBits(3) + 1;
        h.numAssets = r.readBits(3) + 1;
        for (uint32_t p = 0; p < h.numAudioPresentations; ++p)
            h.activeExSsMask[p] = uint8_t(r.readBits(substreams));
        // An asset mask is coded only for a substream whose bit is set in the presentation's mask:
        // with mask 5 and three substreams, two bytes are read, for substreams 0 and 2, and
        // substream 1 gets 0. The asset masks follow the masks of all presentations, hence a
        // second loop.
        for (uint32_t p = 0; p < h.numAudioPresentations; ++p)
            for (uint32_t ss = 0; ss < substreams; ++ss)
                h.activeAssetMask[p][ss] = ((h.activeExSsMask[p] >> ss) & 1) != 0 ? r.readU8() : 0;
        h.mixMetadataEnabled = uint8_t(r.readBits(1));
        if (h.mixMetadataEnabled != 0) {
            r.readBits(2);  // nuMixMetadataAdjLevel
            // A mask has 4, 8, 12 or 16 bits and there are 1 to 4 of them, read only to reach the
            // asset sizes.
            const unsigned maskBits = 4 * (r.readBits(2) + 1);
            const uint32_t configs = r.readBits(2) + 1;
            for (uint32_t c = 0; c < configs; ++c)
                r.readBits(maskBits);
        }
    } else {
        // The counts are not coded without static fields; one of each is assumed, so the loops
        // below run once.
        h.numAudioPresentations = 1;
        h.numAssets = 1;
    }
    for (uint32_t a = 0; a < h.numAssets; ++a)
        h.assetFsize[a] = r.readBits(frameSizeBits) + 1;
    for (uint32_t a = 0; a < h.numAssets; ++a)
        readAssetDescriptor(r, h.staticFieldsPresent != 0);
    for (uint32_t p = 0; p < h.numAudioPresentations; ++p)
        if (r.readBits(1) != 0) {  // bBcCorePresent
            r.readBits(2);         // nuBcCoreExtSSIndex
            r.readBits(3);         // nuBcCoreAssetIndex
        }
    // Tested before a member changes, so a header cut short leaves the last complete one and its
    // copy in place.
    if (r.hasError())
        return HeaderResult::CutShort;
    header_ = h;
    copy_.keep(bytes, r.getBitPosition());
    repeated_ = false;
    if (h.refClockCode < 3)
        sampleRate_ = kReferenceClocks[h.refClockCode];
    frameLength = h.extSsFsize;
    return HeaderResult::Valid;
}

void DtsExtSubstreamParser::report()
{
    // The bit rate is passed as 0, as no field read here gives one.
    info_.reportDtsFrame(sampleRate_, 0);
    ++frames_;
    if (info_.getLogDoc() != nullptr)
        writeHeader();
}

void DtsExtSubstreamParser::writeHeader() const
{
    TreeDoc& doc = *info_.getLogDoc();
    const DtsSubstreamHeader& h = header_;
    const auto field = [&doc](const char* name, uint32_t value) { doc.writeFormattedElement(name, "%d", int(value)); };
    char name[64];
    std::snprintf(name, sizeof name, "DtsExtensionFrame_%u", frames_);
    doc.startElement(0, 0, name);
    doc.startElement(0, 0, "ExtSubStreamHeader");
    if (repeated_) {
        doc.writeFormattedElement("(Repeated)", "%s", "");
    } else {
        doc.writeFormattedElement("SYNCEXTSSH", "0x%X", h.syncExtSsh);
        doc.writeFormattedElement("UserDefinedBits", "0x%08X", h.userDefinedBits);
        field("nExtSSIndex", h.extSsIndex);
        field("bHeaderSizeType", h.headerSizeType);
        doc.writeFormattedElement("nuExtSSHeaderSize", "%u bytes", h.extSsHeaderSize);
        doc.writeFormattedElement("nuExtSSFsize", "%u bytes", h.extSsFsize);
        field("bStaticFieldsPresent", h.staticFieldsPresent);
        // The counts assumed for a header without static fields are not logged.
        if (h.staticFieldsPresent != 0) {
            field("nuRefClockCode", h.refClockCode);
            field("nuExSSFrameDurationCode", h.frameDuration);
            field("bTimeStampFlag", h.timeStampFlag);
            if (h.timeStampFlag != 0)
                doc.writeFormattedElement("nuTimeStamp", "%d", int(uint32_t(h.timeStamp)));
            field("nuNumAudioPresnt", h.numAudioPresentations);
            field("nuNumAssets", h.numAssets);
            doc.startElement(0, 0, "nuActiveExSSMasks");
            for (uint32_t p = 0; p < h.numAudioPresentations; ++p)
                doc.writeFormattedElement("nuActiveExSSMask", "0x%X", h.activeExSsMask[p]);
            doc.endElement();
            doc.startElement(0, 0, "nuActiveAssetMasks");
            for (uint32_t p = 0; p < h.numAudioPresentations; ++p) {
                doc.startElement(0, 0, "Audio");
                for (uint32_t ss = 0; ss <= h.extSsIndex; ++ss)
                    doc.writeFormattedElement("nuActiveAssetMask", "0x%X", h.activeAssetMask[p][ss]);
                doc.endElement();
            }
            doc.endElement();
            doc.writeFormattedElement("bMixMetadataEnbl", "0x%X", h.mixMetadataEnabled);
            doc.startElement(0, 0, "Assets");
            for (uint32_t a = 0; a < h.numAssets; ++a) {
                doc.startElement(0, 0, "Asset");
                doc.writeFormattedElement("nuAssetFsize", "%u bytes", h.assetFsize[a]);
                // Left empty, since readAssetDescriptor keeps none of the values it reads.
                doc.startElement(0, 0, "AssetDescriptor");
                doc.endElement();
                doc.endElement();
            }
            doc.endElement();
        }
    }
    doc.endElement();
    doc.endElement();
}

}  // namespace orv
