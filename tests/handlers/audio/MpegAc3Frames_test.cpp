// The MPEG audio and AC-3 family frame parsers on hand-built headers: frame lengths, the values
// reported, invalid headers, and what each frame writes into the log.

#include "AudioTestKit.h"
#include "engine/handlers/audio/Ac3FrameParser.h"
#include "engine/handlers/audio/MpegAudioFrameParser.h"

namespace orv::test {
namespace {

// Feeds hand-built headers to the two frame parsers and checks the verdict, the computed frame
// length and the values passed on. The work has two steps: parse() reads the header, gives the
// length and returns Valid, Invalid or CutShort; report() then hands the values of that frame to
// the shared AudioStreamInfo and the log, so it belongs after a Valid parse(). The two tables use
// a fresh parser per case, while the tests that follow them keep one parser over several calls to
// show what it carries along. AnalyserRig supplies the selector, the info and the log lines where
// the log is checked.
struct MpegCase {
    const char* name;
    MpegHeaderFields fields;
    HeaderResult result;
    uint32_t length;
    uint32_t sampleRate;
    uint32_t bitRate;
};

class MpegAudioLengths : public ::testing::TestWithParam<MpegCase> {};

// The braces in the table fill id, layer, protection bit, bit rate index, sampling index and
// padding, in that order.
TEST_P(MpegAudioLengths, FrameLengthAndValues)
{
    const MpegCase& c = GetParam();
    TempFolder folder;
    AudioStreamInfo info(folder.path(), nullptr, 1, nullptr);
    MpegAudioFrameParser parser(info);
    // Eight bytes are enough although the frames are mostly far longer: the length comes from the
    // header alone, and the body need not have arrived.
    const Bytes header = mpegFrame(c.fields, 8);
    uint32_t length = 0;
    ASSERT_EQ(parser.parse(header, length), c.result);
    // The zeros in the rows for invalid headers are fillers and are not compared.
    if (c.result != HeaderResult::Valid)
        return;
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(parser.values().sampleRate, c.sampleRate);
    EXPECT_EQ(parser.values().bitRate, c.bitRate);
}

// id: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved; layer: 3 I, 2 II, 1 III.
INSTANTIATE_TEST_SUITE_P(
    Table, MpegAudioLengths,
    ::testing::Values(
        MpegCase{"LayerII_192k_48k", {3, 2, 1, 10, 1, 0}, HeaderResult::Valid, 576, 48000, 192000},
        MpegCase{"LayerII_192k_44k1", {3, 2, 1, 10, 0, 0}, HeaderResult::Valid, 626, 44100, 192000},
        MpegCase{"LayerII_192k_44k1_padded", {3, 2, 1, 10, 0, 1}, HeaderResult::Valid, 627, 44100, 192000},
        MpegCase{"LayerI_384k_44k1", {3, 3, 1, 12, 0, 0}, HeaderResult::Valid, 416, 44100, 384000},
        MpegCase{"LayerI_384k_44k1_padded", {3, 3, 1, 12, 0, 1}, HeaderResult::Valid, 420, 44100, 384000},
        MpegCase{"Mpeg2LayerIII_64k_24k", {2, 1, 1, 8, 1, 0}, HeaderResult::Valid, 192, 24000, 64000},
        MpegCase{"Mpeg1LayerIII_128k_44k1", {3, 1, 1, 9, 0, 0}, HeaderResult::Valid, 417, 44100, 128000},
        MpegCase{"Mpeg25LayerIII_32k_8k", {0, 1, 1, 4, 2, 0}, HeaderResult::Valid, 288, 8000, 32000},
        MpegCase{"FreeFormatPaddedLayerII", {3, 2, 1, 0, 1, 1}, HeaderResult::Valid, 1, 48000, 0},
        MpegCase{"FreeFormatPaddedLayerI", {3, 3, 1, 0, 1, 1}, HeaderResult::Valid, 4, 48000, 0},
        MpegCase{"FreeFormatUnpadded", {3, 2, 1, 0, 1, 0}, HeaderResult::Invalid, 0, 0, 0},
        MpegCase{"ReservedId", {1, 2, 1, 10, 1, 0}, HeaderResult::Invalid, 0, 0, 0},
        MpegCase{"SamplingIndex3", {3, 2, 1, 10, 3, 0}, HeaderResult::Invalid, 0, 0, 0},
        MpegCase{"BitrateIndex15", {3, 2, 1, 15, 1, 0}, HeaderResult::Invalid, 0, 0, 0},
        MpegCase{"BitrateIndex15Padded", {3, 2, 1, 15, 1, 1}, HeaderResult::Invalid, 0, 0, 0},
        MpegCase{"ReservedLayer", {3, 0, 1, 10, 1, 0}, HeaderResult::Invalid, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// CutShort differs from Invalid: the bytes so far are not wrong, there are just too few. The same
// parser gets the header from its start each time, so a short attempt must leave nothing behind
// that spoils the next one.
TEST(MpegAudioFrameParser, ShortHeadersWaitForTheirBytes)
{
    TempFolder folder;
    AudioStreamInfo info(folder.path(), nullptr, 1, nullptr);
    MpegAudioFrameParser parser(info);
    // A protection bit of 0 means that a CRC is present, which makes this header 4 + 2 = 6 bytes
    // long.
    const Bytes header = mpegHeader({.protectionBit = 0, .crc = 0xBEEF});
    uint32_t length = 0;
    EXPECT_EQ(parser.parse(std::span(header).first(3), length), HeaderResult::CutShort);
    // The crc_check follows a protected header: 4 bytes are not enough, 6 are.
    EXPECT_EQ(parser.parse(std::span(header).first(4), length), HeaderResult::CutShort);
    ASSERT_EQ(parser.parse(header, length), HeaderResult::Valid);
    EXPECT_EQ(parser.header().crcCheck, 0xBEEF);
}

TEST(MpegAudioFrameParser, LogsEveryFieldThenRepeatedHeaders)
{
    AnalyserRig rig(1);
    // The selector returns the base type. The cast holds because a Layer II sync in a rig of kind
    // 1 selects the MPEG audio parser; header() and isRepeated() are reached through that type.
    MpegAudioFrameParser& parser = *static_cast<MpegAudioFrameParser*>(rig.selector.parserForSync(layer2Frame().data()));
    const Bytes frame = mpegFrame({.protectionBit = 0, .mode = 3, .crc = 0x1234}, 576);
    uint32_t length = 0;
    // The frames are logged inside a PES element, which the test opens and closes itself because
    // no PES packet is parsed here. Without the matching endElement() the tree would not balance.
    rig.info.getLogDoc()->startElement(0, 0, "PES");
    ASSERT_EQ(parser.parse(frame, length), HeaderResult::Valid);
    parser.report();
    ASSERT_EQ(parser.parse(frame, length), HeaderResult::Valid);
    // The second header equals the first, so it is flagged as repeated, but the length must still
    // be filled in.
    EXPECT_TRUE(parser.isRepeated());
    EXPECT_EQ(length, 576u);
    parser.report();
    rig.info.getLogDoc()->endElement();

    // A repeated header still counts as a header: two reports, two headers.
    EXPECT_EQ(rig.info.getHeaderCount(), 2u);
    // Mode 3 is single_channel, hence one channel.
    EXPECT_EQ(rig.info.getChannels(), 1u);
    EXPECT_STREQ(rig.info.getCodecName(), "layer II");
    const auto lines = rig.finish();
    ASSERT_TRUE(isBalancedTree(lines));
    const auto headers = childrenOf(lines, "Header");
    ASSERT_EQ(headers.size(), 2u);
    // The crc_check leaf is there because the protection bit is 0.
    EXPECT_EQ(headers[0], (std::vector<std::string>{"Syncword", "Length", "ID", "Layer", "ProtectionBit",
                                                    "BitRateIndex", "SamplingFreqIndex", "PrivateBit", "Mode",
                                                    "ModeExtension", "Copyright", "Original/home", "Emphasis",
                                                    "crc_check"}));
    EXPECT_EQ(headers[1], (std::vector<std::string>{"(Repeated)"}));
    EXPECT_EQ(childrenOf(lines, "Frame")[0], (std::vector<std::string>{"Header", "AudioData", "AncillaryData"}));
    // One value for two frames: the repeated header logs no fields of its own. The syncword is
    // taken as 11 bits, 0x7FF, which leaves two bits for the ID and so room for MPEG-2.5 as ID 0.
    EXPECT_EQ(leafValues(lines, "Syncword"), (std::vector<std::string>{"0x7FF"}));
    EXPECT_EQ(leafValues(lines, "ID"), (std::vector<std::string>{"mpeg1 (3)"}));
    EXPECT_EQ(leafValues(lines, "Layer"), (std::vector<std::string>{"Layer II (2)"}));
    EXPECT_EQ(leafValues(lines, "ProtectionBit"), (std::vector<std::string>{"CRC (0)"}));
    EXPECT_EQ(leafValues(lines, "BitRateIndex"), (std::vector<std::string>{"192000 bps (10)"}));
    EXPECT_EQ(leafValues(lines, "SamplingFreqIndex"), (std::vector<std::string>{"48000 Hz (1)"}));
    EXPECT_EQ(leafValues(lines, "Mode"), (std::vector<std::string>{"single_channel (3)"}));
    EXPECT_EQ(leafValues(lines, "Original/home"), (std::vector<std::string>{"original (1)"}));
    EXPECT_EQ(leafValues(lines, "Emphasis"), (std::vector<std::string>{"no emphasis (0)"}));
    EXPECT_EQ(leafValues(lines, "crc_check"), (std::vector<std::string>{"0x1234"}));
}

// The variant is what getProfile() must return after report(): 6 for AC-3, 7 for enhanced AC-3. In
// rows that are not Valid, the numbers are not compared.
struct Ac3Case {
    const char* name;
    Bytes frame;
    HeaderResult result;
    uint32_t length;
    uint32_t sampleRate;
    uint16_t variant;
};

class Ac3Lengths : public ::testing::TestWithParam<Ac3Case> {};

TEST_P(Ac3Lengths, FrameSizeAndVariant)
{
    const Ac3Case& c = GetParam();
    TempFolder folder;
    AudioStreamInfo info(folder.path(), nullptr, 1, nullptr);
    Ac3FrameParser parser(info);
    uint32_t length = 0;
    ASSERT_EQ(parser.parse(c.frame, length), c.result);
    if (c.result != HeaderResult::Valid)
        return;
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(parser.sampleRate(), c.sampleRate);
    // The profile reaches the info object through report(), not through parse(), so this call has
    // to come before the check below.
    parser.report();
    EXPECT_EQ(info.getProfile(), c.variant);
}

// An AC-3 frame lasts 1536 samples: 448000 bit/s at 48 kHz is 32 ms, or 1792 bytes. At 44.1 kHz
// the size is no whole number of 16-bit words, so an odd frmsizecod adds one word: 417 words are
// 834 bytes, 418 are 836. Enhanced frames give their size directly, (767 + 1) * 2 = 1536 bytes.
// The bsid separates the two forms: 10 is still AC-3, 11 is enhanced, 17 is refused. The highest
// frmsizecod is 37, so 38 is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Table, Ac3Lengths,
    ::testing::Values(
        Ac3Case{"Ac3_48k_448k", ac3Frame({.fscod = 0, .frmsizecod = 30}, 64), HeaderResult::Valid, 1792, 48000, 6},
        Ac3Case{"Ac3_44k1_192k_even", ac3Frame({.fscod = 1, .frmsizecod = 20}, 64), HeaderResult::Valid, 834, 44100, 6},
        Ac3Case{"Ac3_44k1_192k_odd", ac3Frame({.fscod = 1, .frmsizecod = 21}, 64), HeaderResult::Valid, 836, 44100, 6},
        Ac3Case{"Ac3_32k_32k", ac3Frame({.fscod = 2, .frmsizecod = 0}, 64), HeaderResult::Valid, 192, 32000, 6},
        Ac3Case{"Ac3_44k1_640k", ac3Frame({.fscod = 1, .frmsizecod = 37}, 64), HeaderResult::Valid, 2788, 44100, 6},
        Ac3Case{"Bsid10IsAc3", ac3Frame({.bsid = 10}, 64), HeaderResult::Valid, 1792, 48000, 6},
        Ac3Case{"Bsid11IsEnhanced", eac3Frame(767, 0, 11), HeaderResult::Valid, 1536, 48000, 7},
        Ac3Case{"Eac3Frmsiz767", eac3Frame(767), HeaderResult::Valid, 1536, 48000, 7},
        Ac3Case{"Frmsizecod38", ac3Frame({.frmsizecod = 38}, 64), HeaderResult::Invalid, 0, 0, 0},
        Ac3Case{"Fscod3", ac3Frame({.fscod = 3}, 64), HeaderResult::Invalid, 0, 0, 0},
        Ac3Case{"Bsid17", eac3Frame(767, 0, 17), HeaderResult::Invalid, 0, 0, 0},
        Ac3Case{"CutInTheBsi", truncated(ac3Frame({}, 64), 7), HeaderResult::CutShort, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One parser and one info object see enhanced, AC-3 and enhanced again. The codec name follows the
// latest frame, while the bit rate is set by AC-3 frames only: 0 at first, then 448000, and still
// 448000 after the last frame.
TEST(Ac3FrameParser, EnhancedFramesKeepTheLastAc3BitRate)
{
    TempFolder folder;
    AudioStreamInfo info(folder.path(), nullptr, 1, nullptr);
    Ac3FrameParser parser(info);
    uint32_t length = 0;
    ASSERT_EQ(parser.parse(eac3Frame(767), length), HeaderResult::Valid);
    parser.report();
    EXPECT_EQ(info.getBitRate(), 0u);
    EXPECT_STREQ(info.getCodecName(), "EAC-3");
    ASSERT_EQ(parser.parse(ac3Frame({.frmsizecod = 30}, 64), length), HeaderResult::Valid);
    parser.report();
    EXPECT_EQ(info.getBitRate(), 448000u);
    EXPECT_STREQ(info.getCodecName(), "AC-3");
    ASSERT_EQ(parser.parse(eac3Frame(767), length), HeaderResult::Valid);
    parser.report();
    EXPECT_EQ(info.getBitRate(), 448000u);
    EXPECT_EQ(info.getHeaderCount(), 3u);
}

TEST(Ac3FrameParser, LogsTheBitStreamInformationOfEveryFrame)
{
    AnalyserRig rig(6);
    // The short frame is a temporary that ends with this statement; it serves only to pick the
    // parser, which belongs to the rig and is used on.
    AudioFrameParser& parser = *rig.selector.parserForSync(ac3Frame({}, 64).data());
    // With acmod 0 the frame carries two independent mono channels, so the fields from dialnorm to
    // audprodie come a second time for the second channel.
    const Bytes dualMono = ac3Frame({.acmod = 0}, 1792);
    uint32_t length = 0;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(parser.parse(dualMono, length), HeaderResult::Valid);
        parser.report();
    }
    // The same parser takes the enhanced frame, so no new one has to be selected when the stream
    // changes form.
    ASSERT_EQ(parser.parse(eac3Frame(767), length), HeaderResult::Valid);
    parser.report();
    const auto lines = rig.finish();
    ASSERT_TRUE(isBalancedTree(lines));
    const auto headers = childrenOf(lines, "Header");
    ASSERT_EQ(headers.size(), 3u);
    // AC-3 is never taken for a repeated header; acmod 0 logs acmod again just before dialnorm2.
    const std::vector<std::string> ac3 = {"Syncword", "Length", "crc1", "fscod", "frmsizecod", "bsid", "bsmod",
                                          "acmod", "lfeon", "dialnorm", "compre", "langcode", "audprodie", "acmod",
                                          "dialnorm2", "compr2e", "langcod2e", "audprodi2e", "copyrightb", "origbs",
                                          "timecod1e", "timecod2e", "addbsie"};
    EXPECT_EQ(headers[0], ac3);
    EXPECT_EQ(headers[1], ac3);
    // The enhanced header has its own, shorter list, with frmsiz in place of frmsizecod and no
    // crc1.
    EXPECT_EQ(headers[2], (std::vector<std::string>{"Syncword", "Length", "frmsiz", "fscod", "acmod", "lfeon", "bsid",
                                                    "dialnorm", "compre"}));
    // Two values for three frames, since the enhanced frame has no frmsizecod; fscod is in both
    // forms and gives three.
    EXPECT_EQ(leafValues(lines, "frmsizecod"), (std::vector<std::string>{"448 kbps (30)", "448 kbps (30)"}));
    EXPECT_EQ(leafValues(lines, "fscod"), (std::vector<std::string>{"48 kHz (0)", "48 kHz (0)", "48 kHz (0)"}));
    // The 16-bit syncword 0x0B77 is logged without its leading zero.
    EXPECT_EQ(leafValues(lines, "Syncword")[0], "0xB77");
    EXPECT_EQ(leafValues(lines, "Length"), (std::vector<std::string>{"1792", "1792", "1536"}));
}

// Which mix fields follow acmod depends on its value, so each one shifts the later leaves of the
// header. A parser that read a field that is not there, or missed one that is, would take all
// later fields from the wrong bits.
TEST(Ac3FrameParser, OptionalMixLevelsAreLoggedWhenPresent)
{
    AnalyserRig rig(6);
    AudioFrameParser& parser = *rig.selector.parserForSync(ac3Frame({}, 64).data());
    uint32_t length = 0;
    ASSERT_EQ(parser.parse(ac3Frame({.acmod = 7}, 1792), length), HeaderResult::Valid);  // 3/2: both mix levels
    parser.report();
    ASSERT_EQ(parser.parse(ac3Frame({.acmod = 2}, 1792), length), HeaderResult::Valid);  // 2/0: dsurmod
    parser.report();
    const auto headers = childrenOf(rig.finish(), "Header");
    ASSERT_EQ(headers.size(), 2u);
    // Seven leaves, Syncword to bsmod, come before acmod, so it stands at index 7. Three names are
    // compared for acmod 7 and two for acmod 2.
    EXPECT_EQ(std::vector<std::string>(headers[0].begin() + 7, headers[0].begin() + 10),
              (std::vector<std::string>{"acmod", "cmixlev", "surmixlev"}));
    EXPECT_EQ(std::vector<std::string>(headers[1].begin() + 7, headers[1].begin() + 9),
              (std::vector<std::string>{"acmod", "dsurmod"}));
}

}  // namespace
}  // namespace orv::test
