// The AAC (ADTS, LATM/LOAS) and DTS (core, extension substream) frame parsers on hand-built
// frames: lengths, sample and bit rates, the fields read, invalid and repeated headers, frames
// across PES packets, and what each frame writes into the log.

#include <future>

#include "AudioTestKit.h"
#include "engine/handlers/audio/AdtsFrameParser.h"
#include "engine/handlers/audio/DtsCoreFrameParser.h"
#include "engine/handlers/audio/DtsExtSubstreamParser.h"
#include "engine/handlers/audio/LatmFrameParser.h"

namespace orv::test {
namespace {

// Puts the parts one behind the other in the order given, with nothing between them, as frames lie
// in a packet's payload. The parts are copied, so a frame may be used again afterwards.
Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A parser of one kind over its own stream information.
template <class Parser>
struct ParserRig {
    // The order of these members matters: info takes the folder's path and the parser is built on
    // info, so each must exist before the next. They are destroyed the other way round.
    TempFolder folder;
    AudioStreamInfo info{folder.path(), nullptr, 1, nullptr};
    Parser parser{info};
    // Calls the parser directly, without the analyser's search for a sync word or its gathering of
    // bytes across packets. The bytes must therefore start at a header.
    HeaderResult parse(const Bytes& bytes, uint32_t& length) { return parser.parse(bytes, length); }
};

// ---- ADTS ----

TEST(AdtsFrames, LengthAndSampleRate)
{
    ParserRig<AdtsFrameParser> rig;
    uint32_t length = 0;
    ASSERT_EQ(rig.parse(adtsFrame(371, 3), length), HeaderResult::Valid);
    EXPECT_EQ(length, 371u);
    EXPECT_EQ(rig.parser.sampleRate(), 48000u);
    ASSERT_EQ(rig.parse(adtsFrame(371, 12), length), HeaderResult::Valid);
    EXPECT_EQ(rig.parser.sampleRate(), 0u);
    // A frame of length 0 would never move the search forward, so it is refused.
    EXPECT_EQ(rig.parse(adtsFrame(0, 3), length), HeaderResult::Invalid);
    // Six bytes already hold the whole length field, but an ADTS header has at least seven: the
    // last bits of the buffer fullness and the block count are missing, so the result is CutShort
    // and not Invalid.
    EXPECT_EQ(rig.parse(truncated(adtsFrame(371, 4), 6), length), HeaderResult::CutShort);
    rig.parser.report();
    EXPECT_STREQ(rig.info.getCodecName(), "AAC");
    EXPECT_EQ(rig.info.getProfile(), 0u);
    EXPECT_EQ(rig.info.getBitRate(), 0u);
}

// Both frames count as headers, but the second equals the first and is logged as its sync word and
// "(Repeated)" only. Hence two values for syncword and a single one for aac_frame_length.
TEST(AdtsFrames, LogsEveryHeaderFieldThenRepeatedHeaders)
{
    AnalyserRig rig(4);
    rig.feed(audioPes(joined({adtsFrame(371, 3), adtsFrame(371, 3)})));
    EXPECT_EQ(rig.info.getHeaderCount(), 2u);
    EXPECT_EQ(rig.info.getSampleRate(), 48000u);
    const auto lines = rig.finish();
    EXPECT_EQ(childrenOf(lines, "Frame"),
              (std::vector<std::vector<std::string>>{
                  {"syncword", "ID", "layer", "protection_absent", "profile_ObjectType", "sampling_frequency_index",
                   "private_bit", "channel_configuration", "original_copy", "home", "copyright_identification_bit",
                   "copyright_identification_start", "aac_frame_length", "adts_buffer_fullness",
                   "number_of_raw_data_blocks_in_frame"},
                  {"syncword", "(Repeated)"}}));
    EXPECT_EQ(leafValues(lines, "syncword"), (std::vector<std::string>{"0xFFF", "0xFFF"}));
    EXPECT_EQ(leafValues(lines, "aac_frame_length"), (std::vector<std::string>{"371"}));
    EXPECT_EQ(leafValues(lines, "sampling_frequency_index"), (std::vector<std::string>{"48000 Hz (3)"}));
}

// The first packet carries the header and 100 of the 371 bytes, the second the other 271. Neither
// the cut nor the start of the second packet may count as a lost sync or as another frame.
TEST(AdtsFrames, AFrameSplitOverTwoPacketsIsReportedOnce)
{
    AnalyserRig rig(4);
    const Bytes frame = adtsFrame(371, 3);
    rig.feed(audioPes(truncated(frame, 100)));
    rig.feed(audioPes(Bytes(frame.begin() + 100, frame.end())));
    EXPECT_EQ(rig.info.getHeaderCount(), 1u);
    const auto lines = rig.finish();
    EXPECT_EQ(countOpened(lines, "Frame"), 1);
    EXPECT_EQ(countOpened(lines, "FrameSyncError"), 0);
}

// ---- LATM/LOAS ----

TEST(LatmFrames, LatmGetValue)
{
    // In bits: 01, then 00000001, then 00000010. The first two bits hold the number of value bytes
    // less one, so two bytes follow: 1 * 256 + 2 = 258, after 2 + 16 = 18 bits.
    const Bytes bytes = {0x40, 0x40, 0x80};  // bytesForValue 1, then 0x01 and 0x02
    BitReader reader(bytes);
    EXPECT_EQ(LatmFrameParser::latmGetValue(reader), 258u);
    EXPECT_EQ(reader.getBitPosition(), 18u);
}

TEST(LatmFrames, FrameLengthIsTheMuxLengthPlusThree)
{
    ParserRig<LatmFrameParser> rig;
    const Bytes frame = loasFrame({}, 392);
    ASSERT_EQ(frame.size(), 403u);
    // The mux length has 13 bits: the low five of the second byte, then the third byte. Here 1 *
    // 256 + 0x90 = 400, and it leaves out the three bytes of sync word and length, so the frame
    // takes 403.
    EXPECT_EQ(((frame[1] & 0x1F) << 8) | frame[2], 400);
    uint32_t length = 0;
    ASSERT_EQ(rig.parse(frame, length), HeaderResult::Valid);
    EXPECT_EQ(length, 403u);
    EXPECT_EQ(rig.parser.sampleRate(), 48000u);
    // Not whole yet: its length unread, so that the search waits for it.
    ParserRig<LatmFrameParser> waiting;
    ASSERT_EQ(waiting.parse(truncated(frame, 402), length), HeaderResult::Valid);
    EXPECT_EQ(length, 403u);
    // No record filled means that no configuration was taken from the incomplete frame.
    EXPECT_EQ(waiting.parser.state().recordsFilled, 0u);
}

TEST(LatmFrames, AFrameAcrossPacketsIsReportedWhenItsLastByteComes)
{
    AnalyserRig rig(3);
    const Bytes frame = loasFrame({}, 392);
    // 403 + 402 bytes: the first frame is whole and the second lacks one byte, so only one header
    // may be counted until the next packet brings that byte.
    rig.feed(audioPes(joined({frame, truncated(frame, 402)})));
    EXPECT_EQ(rig.info.getHeaderCount(), 1u);
    rig.feed(audioPes(Bytes(frame.end() - 1, frame.end())));
    EXPECT_EQ(rig.info.getHeaderCount(), 2u);
    const auto lines = rig.finish();
    EXPECT_EQ(countOpened(lines, "FrameSyncError"), 0);
    EXPECT_EQ(leafValues(lines, "audioMuxLengthBytes"), (std::vector<std::string>{"400", "400"}));
}

// One row of the rate table. The name becomes the end of the test's name, so it must be unique and
// made of letters, digits and underscores.
struct LatmRateCase {
    const char* name;
    LoasFields fields;
    uint32_t sampleRate;
};

class LatmSampleRates : public ::testing::TestWithParam<LatmRateCase> {};

TEST_P(LatmSampleRates, FromTheFirstProgramsFirstLayer)
{
    ParserRig<LatmFrameParser> rig;
    uint32_t length = 0;
    ASSERT_EQ(rig.parse(loasFrame(GetParam().fields, 200), length), HeaderResult::Valid);
    // For HE-AAC the rate is that of the core, 24000 Hz at index 6, and not the doubled rate of
    // the extension. Index 15 is the escape: the frequency itself follows in the stream.
    EXPECT_EQ(rig.parser.sampleRate(), GetParam().sampleRate);
    // Whatever came before it, the layer's fields after its configuration were read in place.
    EXPECT_EQ(rig.parser.state().configs[0][0].latmBufferFullness, 0xFF);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LatmSampleRates,
    ::testing::Values(LatmRateCase{"Index3", {}, 48000},
                      LatmRateCase{"Index12", {.samplingFrequencyIndex = 12}, 7350},
                      LatmRateCase{"ExplicitFrequency", {.samplingFrequencyIndex = 15, .samplingFrequency = 44100}, 44100},
                      LatmRateCase{"HeAacReportsTheCoreRate", {.audioObjectType = 5, .samplingFrequencyIndex = 6}, 24000},
                      LatmRateCase{"HeAacV2ReportsTheCoreRate", {.audioObjectType = 29, .samplingFrequencyIndex = 6}, 24000},
                      LatmRateCase{"AudioMuxVersion1", {.audioMuxVersion = 1}, 48000}),
    [](const auto& info) { return std::string(info.param.name); });

// An object type of 5 announces an extension. The parser moves it to extensionAudioObjectType,
// with index 3 for the extension's rate, and then reads the core's own type, 2. A fullness of 0xFF
// behind the configuration shows that its bits were consumed exactly: one bit too many or too few
// would shift the fields that follow.
TEST(LatmFrames, HeAacConfigurationReadsTheCoresGaSpecificConfig)
{
    ParserRig<LatmFrameParser> rig;
    uint32_t length = 0;
    ASSERT_EQ(rig.parse(loasFrame({.audioObjectType = 5, .samplingFrequencyIndex = 6}, 100), length),
              HeaderResult::Valid);
    const LatmLayerConfig& config = rig.parser.state().configs[0][0];
    EXPECT_EQ(config.audioObjectType, 2);
    EXPECT_EQ(config.extensionAudioObjectType, 5);
    EXPECT_EQ(config.samplingFrequencyIndex, 6);
    EXPECT_EQ(config.extensionSamplingFrequencyIndex, 3);
    EXPECT_EQ(config.frameLengthType, 0);
    EXPECT_EQ(config.latmBufferFullness, 0xFF);
}

// Version 1 puts the tara fullness and a length before each configuration. If either were skipped
// or misread, the layer's fullness would no longer come out as 0xFF.
TEST(LatmFrames, AudioMuxVersion1ReadsTheTaraFullnessAndTheConfigLength)
{
    ParserRig<LatmFrameParser> rig;
    uint32_t length = 0;
    ASSERT_EQ(rig.parse(loasFrame({.audioMuxVersion = 1}, 100), length), HeaderResult::Valid);
    EXPECT_EQ(rig.parser.state().taraBufferFullness, 0x1234u);
    EXPECT_EQ(rig.parser.state().configs[0][0].latmBufferFullness, 0xFF);
}

// The count keeps the stream's value, 10, while the records stop at 8. Code that walks the records
// must go by recordsFilled, as numProgram can be larger. The sample rate comes from the first
// program and is not affected.
TEST(LatmFrames, TenProgramsKeepEight)
{
    ParserRig<LatmFrameParser> rig;
    uint32_t length = 0;
    ASSERT_EQ(rig.parse(loasFrame({.numProgram = 10}, 100), length), HeaderResult::Valid);
    EXPECT_EQ(rig.parser.state().numProgram, 10u);
    EXPECT_EQ(rig.parser.state().recordsFilled, 8u);
    EXPECT_EQ(rig.parser.sampleRate(), 48000u);
}

TEST(LatmFrames, ACorruptOtherDataLengthFailsAtOnce)
{
    // otherDataLenBits escaped over and over: the length runs past the frame long before its end.
    LoasFields fields;
    // Each pair is the escape bit and eight length bits, and each step multiplies the length by
    // 256. Two steps give 255 * 256 + 255 = 65535 bits, more than the largest mux length of 8191
    // bytes, or 65528 bits, can hold.
    fields.otherDataLength.assign(300, {true, 0xFF});
    const Bytes frame = loasFrame(fields, 10);
    ParserRig<LatmFrameParser> rig;
    // The parse runs on a thread of its own so that the test can put a limit on its time. The
    // lambda holds references to rig and frame: they are declared before the future, whose
    // destructor waits for the thread, so they outlive it.
    auto parse = std::async(std::launch::async, [&rig, &frame] {
        uint32_t length = 0;
        return rig.parse(frame, length);
    });
    ASSERT_EQ(parse.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(parse.get(), HeaderResult::Invalid);
}

// The first frame brings the configuration; the other two only refer to it, and the sample rate
// stays 48000. The second frame differs from the first in its flag and is logged again, the third
// equals the second and is logged as repeated.
TEST(LatmFrames, SameStreamMuxFramesGoOnWithTheLastConfiguration)
{
    AnalyserRig rig(3);
    rig.feed(audioPes(joined({loasFrame({}, 200), loasFrame({.useSameStreamMux = true}, 200),
                              loasFrame({.useSameStreamMux = true}, 200)})));
    EXPECT_EQ(rig.info.getHeaderCount(), 3u);
    EXPECT_EQ(rig.info.getSampleRate(), 48000u);
    const auto lines = rig.finish();
    EXPECT_EQ(leafValues(lines, "useSameStreamMux"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(childrenOf(lines, "AudioMuxElement"),
              (std::vector<std::vector<std::string>>{{"useSameStreamMux", "StreamMuxConfig"},
                                                     {"useSameStreamMux", "StreamMuxConfig"},
                                                     {"(Repeated)"}}));
    // Only the first StreamMuxConfig is compared, the one whose fields come from the frame itself.
    EXPECT_EQ(childrenOf(lines, "StreamMuxConfig")[0],
              (std::vector<std::string>{"audioMuxVersion", "audioMuxVersionA", "allStreamsSameTimeFraming",
                                        "numSubFrames", "numProgram", "Program"}));
    EXPECT_EQ(childrenOf(lines, "Program")[0],
              (std::vector<std::string>{"numLayer", "streamID", "useSameConfig", "AudioSpecificConfig"}));
}

// ---- DTS ----

struct DtsCoreCase {
    // One row of the core frame table: the fields to build the frame from, the values expected in
    // the stream information, and one log field with its expected text. Fields left out of a row
    // keep the builder's defaults.
    const char* name;
    DtsCoreFields fields;
    uint32_t frameSize, sampleRate, bitRate;
    const char* field;
    const char* text;
};

class DtsCoreFrames : public ::testing::TestWithParam<DtsCoreCase> {};

TEST_P(DtsCoreFrames, ValuesAndLog)
{
    const DtsCoreCase& c = GetParam();
    AnalyserRig rig(5);
    // The selector picks the parser by the sync word at the start of the bytes. The temporary
    // frame lives to the end of this statement, so the parser must not be expected to hold on to
    // it.
    auto& parser = *rig.selector.parserForSync(dtsCoreFrame({}).data());
    uint32_t length = 0;
    ASSERT_EQ(parser.parse(dtsCoreFrame(c.fields), length), HeaderResult::Valid);
    // FSIZE is coded as the length less one: 2047 stands for 2048 bytes, 1023 for 1024.
    EXPECT_EQ(length, c.frameSize);
    // No packet is fed here, so the test calls report() itself before it looks at the stream
    // information and the log.
    parser.report();
    EXPECT_EQ(rig.info.getSampleRate(), c.sampleRate);
    EXPECT_EQ(rig.info.getBitRate(), c.bitRate);
    EXPECT_STREQ(rig.info.getCodecName(), "DTS");
    const auto lines = rig.finish();
    EXPECT_EQ(countOpened(lines, "DtsCoreFrame_1"), 1);
    EXPECT_EQ(leafValues(lines, c.field), (std::vector<std::string>{c.text}));
}

// An open rate has a name in the log but no number, so the bit rate is 0. For rate 22 the log
// shows 1411,2 while the stream information holds 1411000. With version 6 the gain is -(16 + 5) =
// -21 dB; version 5 has no dialogue normalisation, so both fields are 0.
INSTANTIATE_TEST_SUITE_P(
    Table, DtsCoreFrames,
    ::testing::Values(DtsCoreCase{"Fsize2047At48k768k", {}, 2048, 48000, 768000, "FSIZE", "2047 bytes"},
                      DtsCoreCase{"RateOpen", {.rate = 29}, 2048, 48000, 0, "RATE", "open (29)"},
                      DtsCoreCase{"Rate1411", {.rate = 22}, 2048, 48000, 1411000, "RATE", "1411,2 (22)"},
                      DtsCoreCase{"Vernum6Dialnorm5", {.vernum = 6}, 2048, 48000, 768000, "DNG", "-21 (dB)"},
                      DtsCoreCase{"Vernum5NoDialnorm", {.vernum = 5}, 2048, 48000, 768000, "DIALNORM", "0"},
                      DtsCoreCase{"Vernum5NoGain", {.vernum = 5}, 2048, 48000, 768000, "DNG", "0 (dB)"},
                      DtsCoreCase{"Pcmr0", {.pcmr = 0}, 2048, 48000, 768000, "PCMR", "16 bits (0)"},
                      DtsCoreCase{"Sfreq8", {.fsize = 1023, .sfreq = 8}, 1024, 44100, 768000, "SFREQ", "44,1 kHz (8)"},
                      DtsCoreCase{"AmodeStereo", {}, 2048, 48000, 768000, "AMODE", "L + R (stereo) (2)"},
                      DtsCoreCase{"WithHeaderCrc", {.cpf = 1}, 2048, 48000, 768000, "HCRC", "51966"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DtsSubstreamFrames, HeaderSizeTypesAndFrameSizes)
{
    ParserRig<DtsExtSubstreamParser> rig;
    uint32_t length = 0;
    ASSERT_EQ(rig.parse(dtsSubstreamFrame({.headerSizeType = 0, .fsizeCoded = 4095}), length), HeaderResult::Valid);
    EXPECT_EQ(length, 4096u);
    EXPECT_EQ(rig.parser.header().extSsHeaderSize, 16u);
    // 0x12345 does not fit into 16 bits, which is why this frame needs the longer header form.
    ASSERT_EQ(rig.parse(dtsSubstreamFrame({.headerSizeType = 1, .fsizeCoded = 0x12345}), length),
              HeaderResult::Valid);
    EXPECT_EQ(length, 0x12346u);  // above 65535, kept whole
    EXPECT_EQ(rig.parser.frameSize(), 0x12346u);
    // The asset takes what the header leaves: 0x12346 - 16 bytes, the same as 0x12345 - 15.
    EXPECT_EQ(rig.parser.header().assetFsize[0], 0x12345u - 15);
    EXPECT_EQ(rig.parser.sampleRate(), 48000u);
}

// Both frames go through the same parser on purpose: the reserved code 3 sets no rate, so the
// 44100 seen at the end is the one the first frame left.
TEST(DtsSubstreamFrames, ReferenceClockGivesTheSampleRate)
{
    ParserRig<DtsExtSubstreamParser> rig;
    uint32_t length = 0;
    ASSERT_EQ(rig.parse(dtsSubstreamFrame({.refClockCode = 1}), length), HeaderResult::Valid);
    EXPECT_EQ(rig.parser.sampleRate(), 44100u);
    ASSERT_EQ(rig.parse(dtsSubstreamFrame({.refClockCode = 3, .staticFields = true}), length), HeaderResult::Valid);
    EXPECT_EQ(rig.parser.sampleRate(), 44100u);  // reserved: kept
}

TEST(DtsFrames, CoreAndSubstreamInEveryAccessUnitReportTheLastFrame)
{
    AnalyserRig rig(5);
    // A core frame of 1024 bytes followed by a substream frame of 512; fed twice, that makes four
    // headers.
    Bytes unit = joined({dtsCoreFrame({.fsize = 1023}), dtsSubstreamFrame({.fsizeCoded = 511, .refClockCode = 2})});
    rig.feed(audioPes(joined({unit, unit})));
    EXPECT_EQ(rig.info.getHeaderCount(), 4u);
    EXPECT_STREQ(rig.info.getCodecName(), "DTS");
    EXPECT_EQ(rig.info.getSampleRate(), 48000u);
    // The last frame is a substream frame, which carries no bit rate, so the core's 768000 is not
    // what remains at the end.
    EXPECT_EQ(rig.info.getBitRate(), 0u);
    const auto lines = rig.finish();
    EXPECT_TRUE(isBalancedTree(lines));
    // The two kinds are numbered apart, each from 1, though they alternate in the stream.
    EXPECT_EQ(countOpened(lines, "DtsCoreFrame_1"), 1);
    EXPECT_EQ(countOpened(lines, "DtsCoreFrame_2"), 1);
    EXPECT_EQ(countOpened(lines, "DtsExtensionFrame_1"), 1);
    EXPECT_EQ(countOpened(lines, "DtsExtensionFrame_2"), 1);
    EXPECT_EQ(childrenOf(lines, "BitStreamHeader")[1], (std::vector<std::string>{"(Repeated)"}));
    EXPECT_EQ(childrenOf(lines, "ExtSubStreamHeader")[0],
              (std::vector<std::string>{"SYNCEXTSSH", "UserDefinedBits", "nExtSSIndex", "bHeaderSizeType",
                                        "nuExtSSHeaderSize", "nuExtSSFsize", "bStaticFieldsPresent",
                                        "nuRefClockCode", "nuExSSFrameDurationCode", "bTimeStampFlag",
                                        "nuNumAudioPresnt", "nuNumAssets", "nuActiveExSSMasks",
                                        "nuActiveAssetMasks", "bMixMetadataEnbl", "Assets"}));
    // One value for two substream frames, as the second header is a repeat and its fields are not
    // written again.
    EXPECT_EQ(leafValues(lines, "nuExtSSFsize"), (std::vector<std::string>{"512 bytes"}));
    EXPECT_EQ(leafValues(lines, "UserDefinedBits"), (std::vector<std::string>{"0x00000020"}));
    EXPECT_EQ(leafValues(lines, "nuExSSFrameDurationCode"), (std::vector<std::string>{"2048"}));
}

TEST(DtsFrames, AFrameLongerThanTheRingIsSkippedAndTheNextFrameFound)
{
    // A substream header announcing 0x12346 bytes: it could never be held whole, so the search
    // takes it for a failed header and finds the core frames behind it.
    AnalyserRig rig(5);
    rig.feed(audioPes(joined({dtsSubstreamFrame({.headerSizeType = 1, .fsizeCoded = 0x12345}),
                              dtsCoreFrame({.fsize = 1023}), dtsCoreFrame({.fsize = 1023})})));
    // The two headers counted are the core frames. The bit rate confirms it: a reported substream
    // frame would have left 0. The skipped stretch gives a single sync error, however many bytes
    // it covers.
    EXPECT_EQ(rig.info.getHeaderCount(), 2u);
    EXPECT_EQ(rig.info.getBitRate(), 768000u);
    EXPECT_EQ(countOpened(rig.finish(), "FrameSyncError"), 1);
}

}  // namespace
}  // namespace orv::test
