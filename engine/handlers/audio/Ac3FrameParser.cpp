/*
 * Reads the header of one AC-3 or Enhanced AC-3 syncframe, works out the frame's size and rates,
 * and reports it to the stream information and the log. parse checks the syncword, looks ahead to
 * bsid and hands the reader to the parser of that syntax, which fills a local structure and stores
 * it in the object only once the header is complete. report then writes what the last valid parse
 * stored, so it belongs after a parse that returned Valid. couldStartFrame is a cheaper test on
 * raw bytes that changes nothing.
 */
#include "engine/handlers/audio/Ac3FrameParser.h"

#include "engine/handlers/audio/AudioStreamInfo.h"
#include "orvane/TreeDoc.h"

namespace orv {

namespace {

constexpr uint16_t kSyncword = 0x0B77;
// parse and couldStartFrame both use these two limits, so they agree on which syntax a frame has.
constexpr uint8_t kLastAc3Bsid = 10;
constexpr uint8_t kLastEac3Bsid = 16;
// The table below has 19 rows of two codes each, hence codes 0 to 37. The field is 6 bits wide and
// can hold up to 63, so it must be compared with this before it is used as an index.
constexpr uint8_t kLastFrmsizecod = 37;

// One row per pair of frmsizecod values (the even code and the odd one share a nominal rate).
struct FrameSizeRow {
    uint16_t kbps;
    uint16_t words48;
    // A syncframe is 1536 samples, which at 44.1 kHz does not fill a whole number of words: 32
    // kbps gives about 69.7, so the even code stands for 69 words and the odd one for 70.
    uint16_t words44[2];  // even, odd code
    uint16_t words32;
};
// Indexed by frmsizecod / 2. Code 9, for example, is row 4: 64 kbps, and at 44.1 kHz the odd
// entry, 140 words or 280 bytes.
constexpr FrameSizeRow kFrameSizes[19] = {
    {32, 64, {69, 70}, 96},         {40, 80, {87, 88}, 120},        {48, 96, {104, 105}, 144},
    {56, 112, {121, 122}, 168},     {64, 128, {139, 140}, 192},     {80, 160, {174, 175}, 240},
    {96, 192, {208, 209}, 288},     {112, 224, {243, 244}, 336},    {128, 256, {278, 279}, 384},
    {160, 320, {348, 349}, 480},    {192, 384, {417, 418}, 576},    {224, 448, {487, 488}, 672},
    {256, 512, {557, 558}, 768},    {320, 640, {696, 697}, 960},    {384, 768, {835, 836}, 1152},
    {448, 896, {975, 976}, 1344},   {512, 1024, {1114, 1115}, 1536}, {576, 1152, {1253, 1254}, 1728},
    {640, 1280, {1393, 1394}, 1920},
};

constexpr uint32_t kSampleRates[3] = {48000, 44100, 32000};

uint32_t sampleRateOf(uint8_t fscod)
{
    // fscod 3 has no entry in the table and gives 0.
    return fscod < 3 ? kSampleRates[fscod] : 0;
}

const char* fscodText(uint8_t fscod)
{
    // The fourth text answers fscod 3, and the mask below keeps any other value inside the array.
    constexpr const char* kTexts[4] = {"48 kHz", "44,1 kHz", "32 kHz", "Unknown"};
    return kTexts[fscod & 3];
}

}  // namespace

uint32_t ac3NominalBitRateKbps(uint8_t frmsizecod)
{
    return frmsizecod <= kLastFrmsizecod ? kFrameSizes[frmsizecod / 2].kbps : 0;
}

uint32_t ac3WordsPerSyncframe(uint8_t fscod, uint8_t frmsizecod)
{
    // A result of 0 means that no such frame exists. Both callers take it as a refusal, so this
    // function must not return 0 for a usable pair.
    if (frmsizecod > kLastFrmsizecod)
        return 0;
    const FrameSizeRow& row = kFrameSizes[frmsizecod / 2];
    switch (fscod) {
    case 0:
        return row.words48;
    case 1:
        return row.words44[frmsizecod & 1];
    case 2:
        return row.words32;
    default:
        return 0;
    }
}

HeaderResult Ac3FrameParser::parse(std::span<const uint8_t> bytes, uint32_t& frameLength)
{
    BitReader reader(bytes);
    // 45 bits are the syncword and the look-ahead for bsid, so fewer than 6 bytes is CutShort,
    // even when the first bytes are already wrong.
    if (reader.bitsLeft() < 16 + 29)
        return HeaderResult::CutShort;
    if (reader.readBits(16) != kSyncword)
        return HeaderResult::Invalid;
    // bsid sits at the same place in both syntaxes: the low 5 of the next 29 bits.
    const uint8_t bsid = reader.peekBits(29) & 0x1F;
    // The 29 bits are 16 + 2 + 6 + 5 in AC-3 and 2 + 3 + 11 + 2 + 2 + 3 + 1 + 5 in Enhanced AC-3.
    // They were only peeked at, so the chosen parser starts right after the syncword. A bsid above
    // 16 reaches neither parser and stays Invalid.
    HeaderResult result = HeaderResult::Invalid;
    if (bsid <= kLastAc3Bsid)
        result = parseAc3(reader);
    else if (bsid <= kLastEac3Bsid)
        result = parseEac3(reader);
    // frameLength is written for a valid header only; otherwise the caller's value is left as it
    // was.
    if (result == HeaderResult::Valid) {
        syncword_ = kSyncword;
        frameLength = frameSize_;
    }
    return result;
}

bool Ac3FrameParser::couldStartFrame(std::span<const uint8_t> bytes) const
{
    // syncword, crc1, fscod and frmsizecod, then bsid in the top bits of byte 5.
    if (bytes.size() < 6)
        return true;
    // The syncword is not compared, so a true answer means only that these fields do not rule a
    // frame out.
    const uint8_t bsid = bytes[5] >> 3;
    // A byte 4 of 0x1E is fscod 0 and frmsizecod 30, which is 896 words, so the frame is possible.
    if (bsid <= kLastAc3Bsid)
        return ac3WordsPerSyncframe(bytes[4] >> 6, bytes[4] & 0x3F) != 0;
    return bsid <= kLastEac3Bsid;
}

// Reads the fields strictly in bit order: one optional field read or left out wrongly would shift
// everything after it.
HeaderResult Ac3FrameParser::parseAc3(BitReader& r)
{
    Ac3Bsi b;
    b.crc1 = r.readU16();
    b.fscod = uint8_t(r.readBits(2));
    b.frmsizecod = uint8_t(r.readBits(6));
    const uint32_t words = ac3WordsPerSyncframe(b.fscod, b.frmsizecod);
    // Refused before the rest is read, so a bad size code is Invalid even if the header is also
    // cut short.
    if (words == 0)
        return HeaderResult::Invalid;
    b.bsid = uint8_t(r.readBits(5));
    b.bsmod = uint8_t(r.readBits(3));
    b.acmod = uint8_t(r.readBits(3));
    // True for acmod 3, 5 and 7, the modes with a centre channel beside left and right. The next
    // two tests pick the modes with surround channels (4 to 7) and plain stereo (2).
    if ((b.acmod & 1) != 0 && b.acmod != 1) {
        b.cmixlev = uint8_t(r.readBits(2));
        b.hasCmixlev = true;
    }
    if ((b.acmod & 4) != 0) {
        b.surmixlev = uint8_t(r.readBits(2));
        b.hasSurmixlev = true;
    }
    if (b.acmod == 2) {
        b.dsurmod = uint8_t(r.readBits(2));
        b.hasDsurmod = true;
    }
    b.lfeon = uint8_t(r.readBits(1));
    b.dialnorm = uint8_t(r.readBits(5));
    // The flag is stored and tested in one step, and the field it announces is in the stream only
    // when it is 1. The same pattern recurs below.
    if ((b.compre = uint8_t(r.readBits(1))) != 0)
        b.compr = r.readU8();
    if ((b.langcode = uint8_t(r.readBits(1))) != 0)
        b.langcod = r.readU8();
    if ((b.audprodie = uint8_t(r.readBits(1))) != 0) {
        b.mixlevel = uint8_t(r.readBits(5));
        b.roomtyp = uint8_t(r.readBits(2));
    }
    // acmod 0 is two independent mono channels, and the second one brings its own set of these
    // fields.
    if (b.acmod == 0) {
        b.dialnorm2 = uint8_t(r.readBits(5));
        if ((b.compr2e = uint8_t(r.readBits(1))) != 0)
            b.compr2 = r.readU8();
        if ((b.langcod2e = uint8_t(r.readBits(1))) != 0)
            b.langcod2 = r.readU8();
        if ((b.audprodi2e = uint8_t(r.readBits(1))) != 0) {
            b.mixlevel2 = uint8_t(r.readBits(5));
            b.roomtyp2 = uint8_t(r.readBits(2));
        }
    }
    b.copyrightb = uint8_t(r.readBits(1));
    b.origbs = uint8_t(r.readBits(1));
    if ((b.timecod1e = uint8_t(r.readBits(1))) != 0)
        b.timecod1 = uint16_t(r.readBits(14));
    if ((b.timecod2e = uint8_t(r.readBits(1))) != 0)
        b.timecod2 = uint16_t(r.readBits(14));
    if ((b.addbsie = uint8_t(r.readBits(1))) != 0) {
        b.addbsil = uint8_t(r.readBits(6));
        // addbsil is the length less one: 0 skips 1 byte and 63 skips 64. The bytes themselves are
        // not kept.
        r.skipBytes(size_t(b.addbsil) + 1);
    }
    // One check after the last read covers all of them. It has to come before the members are set,
    // so that a cut header leaves the previous frame's values whole.
    if (r.hasError())
        return HeaderResult::CutShort;
    ac3_ = b;
    variant_ = kPlain;
    sampleRate_ = sampleRateOf(b.fscod);
    bitRate_ = ac3NominalBitRateKbps(b.frmsizecod) * 1000;
    // The table counts 16-bit words, while the frame size is in bytes.
    frameSize_ = words * 2;
    return HeaderResult::Valid;
}

HeaderResult Ac3FrameParser::parseEac3(BitReader& r)
{
    Eac3Bsi b;
    b.strmtyp = uint8_t(r.readBits(2));
    b.substreamid = uint8_t(r.readBits(3));
    b.frmsiz = uint16_t(r.readBits(11));
    b.fscod = uint8_t(r.readBits(2));
    // Either branch takes 2 bits, so acmod and the fields after it stay at the same place.
    if (b.fscod == 3)
        b.fscod2 = uint8_t(r.readBits(2));
    else
        b.numblkscod = uint8_t(r.readBits(2));
    b.acmod = uint8_t(r.readBits(3));
    b.lfeon = uint8_t(r.readBits(1));
    b.bsid = uint8_t(r.readBits(5));
    b.dialnorm = uint8_t(r.readBits(5));
    b.compre = uint8_t(r.readBits(1));
    if (r.hasError())
        return HeaderResult::CutShort;
    eac3_ = b;
    variant_ = kEnhanced;
    sampleRate_ = sampleRateOf(b.fscod);
    // frmsiz is the number of 16-bit words less one: 767 gives 1536 bytes, and the 11-bit maximum
    // of 2047 gives 4096.
    frameSize_ = (uint32_t(b.frmsiz) + 1) * 2;
    return HeaderResult::Valid;
}

void Ac3FrameParser::report()
{
    // Comes before the log test, so the stream information is updated for every reported frame,
    // with or without a log.
    info_.reportAc3Frame(variant_, sampleRate_, bitRate_);
    if (info_.getLogDoc() == nullptr)
        return;
    TreeDoc& doc = *info_.getLogDoc();
    doc.startElement(0, 0, "Frame");
    doc.startElement(0, 0, "Header");
    // Only the structure that variant_ names belongs to the last frame; the other may still hold
    // an earlier one.
    if (variant_ == kEnhanced)
        writeEac3();
    else
        writeAc3();
    doc.endElement();
    doc.endElement();
}

// Uses the log document without a null test, so it may be called only after report has made sure
// there is one.
void Ac3FrameParser::writeAc3() const
{
    TreeDoc& doc = *info_.getLogDoc();
    const Ac3Bsi& b = ac3_;
    const auto field = [&doc](const char* name, int value) { doc.writeFormattedElement(name, "%d", value); };
    doc.writeFormattedElement("Syncword", "0x%X", syncword_);
    field("Length", int(frameSize_));
    doc.writeFormattedElement("crc1", "0x%X", b.crc1);
    doc.writeFormattedElement("fscod", "%s (%d)", fscodText(b.fscod), b.fscod);
    doc.writeFormattedElement("frmsizecod", "%d kbps (%d)", int(ac3NominalBitRateKbps(b.frmsizecod)), b.frmsizecod);
    field("bsid", b.bsid);
    field("bsmod", b.bsmod);
    field("acmod", b.acmod);
    // The flag decides rather than the value, because 0 is a legal level and would look the same
    // as a field that was not read.
    if (b.hasCmixlev)
        field("cmixlev", b.cmixlev);
    if (b.hasSurmixlev)
        field("surmixlev", b.surmixlev);
    if (b.hasDsurmod)
        field("dsurmod", b.dsurmod);
    field("lfeon", b.lfeon);
    field("dialnorm", b.dialnorm);
    field("compre", b.compre);
    if (b.compre != 0)
        field("compr", b.compr);
    field("langcode", b.langcode);
    if (b.langcode != 0)
        field("langcod", b.langcod);
    field("audprodie", b.audprodie);
    if (b.audprodie != 0) {
        field("mixlevel", b.mixlevel);
        field("roomtyp", b.roomtyp);
    }
    field("acmod", b.acmod);
    if (b.acmod == 0) {
        field("dialnorm2", b.dialnorm2);
        field("compr2e", b.compr2e);
        if (b.compr2e != 0)
            field("compr2", b.compr2);
        field("langcod2e", b.langcod2e);
        if (b.langcod2e != 0)
            field("langcod2", b.langcod2);
        field("audprodi2e", b.audprodi2e);
        if (b.audprodi2e != 0) {
            field("mixlevel2", b.mixlevel2);
            field("roomtyp2", b.roomtyp2);
        }
    }
    field("copyrightb", b.copyrightb);
    field("origbs", b.origbs);
    field("timecod1e", b.timecod1e);
    if (b.timecod1e != 0)
        field("timecod1", b.timecod1);
    field("timecod2e", b.timecod2e);
    if (b.timecod2e != 0)
        field("timecod2", b.timecod2);
    field("addbsie", b.addbsie);
    if (b.addbsie != 0)
        field("addbsil", b.addbsil);
}

// Like writeAc3 it relies on the null test in report. These fields have no conditions, since
// parseEac3 reads each of them from every frame.
void Ac3FrameParser::writeEac3() const
{
    TreeDoc& doc = *info_.getLogDoc();
    const Eac3Bsi& b = eac3_;
    const auto field = [&doc](const char* name, int value) { doc.writeFormattedElement(name, "%d", value); };
    doc.writeFormattedElement("Syncword", "0x%X", syncword_);
    field("Length", int(frameSize_));
    field("frmsiz", b.frmsiz);
    doc.writeFormattedElement("fscod", "%s (%d)", fscodText(b.fscod), b.fscod);
    field("acmod", b.acmod);
    field("lfeon", b.lfeon);
    field("bsid", b.bsid);
    field("dialnorm", b.dialnorm);
    field("compre", b.compre);
}

}  // namespace orv
