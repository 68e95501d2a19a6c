/*
 * Decodes the bit stream header of a DTS core frame and logs it. parse reads the fields in bit
 * order into a local header and stores it, with its rates and frame size, only when every field
 * was there. report works from that stored state, so it belongs after a parse that returned Valid.
 * When the bytes match the header kept in copy_, parse reads nothing and only marks the frame as
 * repeated, which shortens its log entry.
 */
#include "engine/handlers/audio/DtsCoreFrameParser.h"

#include <cstdio>

#include "engine/core/runtime/BitReader.h"
#include "engine/handlers/audio/AudioStreamInfo.h"
#include "orvane/TreeDoc.h"

namespace orv {

namespace {

// hz is 0 for a code without a rate; text is what the log shows in either case.
struct SampleRateRow {
    uint32_t hz;
    const char* text;
};
// The row number is the 4-bit SFREQ code itself, so the order of the rows matters: code 13 gives
// 48000 Hz.
constexpr SampleRateRow kSampleRates[16] = {
    {0, "Invalid"},     {8000, "8 kHz"},        {16000, "16 kHz"},      {32000, "32 kHz"},
    {0, "Invalid"},     {0, "Invalid"},         {11025, "11,025 kHz"},  {22050, "22,05 kHz"},
    {44100, "44,1 kHz"}, {0, "Invalid"},        {0, "Invalid"},         {12000, "12 kHz"},
    {24000, "24 kHz"},  {48000, "48 kHz"},      {0, "Invalid"},         {0, "Invalid"},
};

struct BitRateRow {
    uint32_t kbps;
    const char* text;
};
// Indexed by the 5-bit RATE code: code 15 is 768 kbit/s. Code 29 has a text of its own, "open",
// but like the invalid codes no number.
constexpr BitRateRow kBitRates[32] = {
    {32, "32"},     {56, "56"},     {64, "64"},       {96, "96"},     {112, "112"},   {128, "128"},
    {192, "192"},   {224, "224"},   {256, "256"},     {320, "320"},   {384, "384"},   {448, "448"},
    {512, "512"},   {576, "576"},   {640, "640"},     {768, "768"},   {960, "960"},   {1024, "1024"},
    {1152, "1152"}, {1280, "1280"}, {1344, "1344"},   {1408, "1408"}, {1411, "1411,2"}, {1472, "1472"},
    {1536, "1536"}, {0, "Invalid"}, {0, "Invalid"},   {0, "Invalid"}, {0, "Invalid"}, {0, "open"},
    {0, "Invalid"}, {0, "Invalid"},
};

// Only 16 of the 64 values of the 6-bit AMODE have a text, so writeHeader tests the range before
// it indexes.
constexpr const char* kAmodeTexts[16] = {
    "A",
    "A + B (dual mono)",
    "L + R (stereo)",
    "(L+R) + (L-R) (sum-difference)",
    "LT +RT (left and right total)",
    "C + L + R",
    "L + R+ S",
    "C + L + R+ S",
    "L + R+ SL+SR",
    "C + L + R+ SL+SR",
    "CL + CR + L + R + SL + SR",
    "C + L + R+ LR + RR + OV",
    "CF+ CR+LF+ RF+LR + RR",
    "CL + C + CR + L + R + SL + SR",
    "CL + CR + L + R + SL1 + SL2+ SR1 + SR2",
    "CL + C+ CR + L + R + SL + S+ SR",
};

constexpr const char* kPcmrTexts[8] = {"16 bits", "16 bits", "20 bits", "20 bits",
                                       "Invalid", "24 bits", "24 bits", "Invalid"};

}  // namespace

uint32_t dtsCoreSampleRate(uint8_t sfreq)
{
    return kSampleRates[sfreq & 15].hz;
}

uint32_t dtsCoreBitRate(uint8_t rate)
{
    // The mask keeps any argument inside the 32 rows. The table holds kbit/s, so code 15 returns
    // 768000.
    return kBitRates[rate & 31].kbps * 1000;
}

HeaderResult DtsCoreFrameParser::parse(std::span<const uint8_t> bytes, uint32_t& frameLength)
{
    if (copy_.matches(bytes)) {
        repeated_ = true;
        frameLength = frameSize_;
        return HeaderResult::Valid;
    }
    BitReader r(bytes);
    DtsCoreHeader h;
    h.sync = r.readU32();
    h.ftype = uint8_t(r.readBits(1));
    h.shortCount = uint8_t(r.readBits(5));
    h.cpf = uint8_t(r.readBits(1));
    h.nblks = uint8_t(r.readBits(7));
    h.fsize = uint16_t(r.readBits(14));
    h.amode = uint8_t(r.readBits(6));
    h.sfreq = uint8_t(r.readBits(4));
    h.rate = uint8_t(r.readBits(5));
    r.readBits(1);  // reserved
    h.dynf = uint8_t(r.readBits(1));
    h.timef = uint8_t(r.readBits(1));
    h.auxf = uint8_t(r.readBits(1));
    h.hdcd = uint8_t(r.readBits(1));
    h.extAudioId = uint8_t(r.readBits(3));
    h.extAudio = uint8_t(r.readBits(1));
    h.aspf = uint8_t(r.readBits(1));
    h.lff = uint8_t(r.readBits(2));
    h.hflag = uint8_t(r.readBits(1));
    // Without a CRC the field keeps the value of the last header that had one.
    h.hcrc = h.cpf != 0 ? uint16_t(r.readBits(16)) : header_.hcrc;
    h.filts = uint8_t(r.readBits(1));
    h.vernum = uint8_t(r.readBits(4));
    h.chist = uint8_t(r.readBits(2));
    h.pcmr = uint8_t(r.readBits(3));
    h.sumf = uint8_t(r.readBits(1));
    h.sums = uint8_t(r.readBits(1));
    h.dialnorm = uint8_t(r.readBits(4));
    // One test after the last read covers all the fields. It stands before the members are set, so
    // a header cut short leaves the earlier header, its copy and its rates in place.
    if (r.hasError())
        return HeaderResult::CutShort;
    // The gain depends on the version: DIALNORM 3 means -19 dB under VERNUM 6 and -3 dB under
    // VERNUM 7. Under other versions both values become 0, also in the log.
    switch (h.vernum) {
    case 6:
        h.dng = -16 - int32_t(h.dialnorm);
        break;
    case 7:
        h.dng = -int32_t(h.dialnorm);
        break;
    default:
        h.dialnorm = 0;
        h.dng = 0;
        break;
    }
    header_ = h;
    // The position passed is the end of the header: 104 bits without a CRC, 120 with one.
    copy_.keep(bytes, r.getBitPosition());
    repeated_ = false;
    sampleRate_ = dtsCoreSampleRate(h.sfreq);
    bitRate_ = dtsCoreBitRate(h.rate);
    // FSIZE codes the size less one: 1005 stands for a frame of 1006 bytes, and its 14 bits reach
    // 16384.
    frameSize_ = uint32_t(h.fsize) + 1;
    frameLength = frameSize_;
    return HeaderResult::Valid;
}

// Counts repeated frames like the others. The count goes up before the log is written, so the
// first element is DtsCoreFrame_1, and it runs on without a log too.
void DtsCoreFrameParser::report()
{
    info_.reportDtsFrame(sampleRate_, bitRate_);
    ++frames_;
    if (info_.getLogDoc() != nullptr)
        writeHeader();
}

void DtsCoreFrameParser::writeHeader() const
{
    TreeDoc& doc = *info_.getLogDoc();
    const DtsCoreHeader& h = header_;
    const auto field = [&doc](const char* name, int value) { doc.writeFormattedElement(name, "%d", value); };
    char name[64];
    std::snprintf(name, sizeof name, "DtsCoreFrame_%u", frames_);
    doc.startElement(0, 0, name);
    doc.startElement(0, 0, "BitStreamHeader");
    if (repeated_) {
        doc.writeFormattedElement("(Repeated)", "%s", "");
    } else {
        doc.writeFormattedElement("SYNC", "0x%X", h.sync);
        doc.writeFormattedElement("FTYPE", "%s (%d)", h.ftype != 0 ? "normal" : "termination", h.ftype);
        field("SHORT", h.shortCount);
        doc.writeFormattedElement("CPF", "%s", h.cpf != 0 ? "TRUE" : "FALSE");
        field("NBLKS", h.nblks);
        doc.writeFormattedElement("FSIZE", "%d bytes", h.fsize);
        doc.writeFormattedElement("AMODE", "%s (%d)", h.amode < 16 ? kAmodeTexts[h.amode] : "", h.amode);
        doc.writeFormattedElement("SFREQ", "%s (%d)", kSampleRates[h.sfreq & 15].text, h.sfreq);
        doc.writeFormattedElement("RATE", "%s (%d)", kBitRates[h.rate & 31].text, h.rate);
        field("DYNF", h.dynf);
        field("TIMEF", h.timef);
        field("AUXF", h.auxf);
        field("HDCD", h.hdcd);
        field("EXT_AUDIO_ID", h.extAudioId);
        field("EXT_AUDIO", h.extAudio);
        field("ASPF", h.aspf);
        field("LFF", h.lff);
        field("HFLAG", h.hflag);
        field("HCRC", h.hcrc);
        field("FILTS", h.filts);
        field("VERNUM", h.vernum);
        field("CHIST", h.chist);
        doc.writeFormattedElement("PCMR", "%s (%d)", kPcmrTexts[h.pcmr & 7], h.pcmr);
        field("SUMF", h.sumf);
        field("SUMS", h.sums);
        field("DIALNORM", h.dialnorm);
        doc.writeFormattedElement("DNG", "%d (dB)", int(h.dng));
    }
    doc.endElement();
    // Nothing after the header is parsed, so these two elements stay empty.
    doc.startElement(0, 0, "PrimaryAudioCodingHeader");
    doc.endElement();
    doc.startElement(0, 0, "SubFrames");
    doc.endElement();
    doc.endElement();
}

}  // namespace orv
