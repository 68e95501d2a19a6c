// The analysis of an audio handler's PES packets, driven one packet at a time: the ES ring and
// the frame search, the PTS spacing check and its violation, the stream_ids that carry audio, and
// the "PES" elements of the log.

#include "AudioTestKit.h"

namespace orv::test {
namespace {

Bytes concatBytes(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes slice(const Bytes& b, size_t from, size_t to)
{
    return Bytes(b.begin() + long(from), b.begin() + long(to));
}

// The children of each "PES" element, by name.
std::vector<std::vector<std::string>> pesChildren(const std::vector<LogLine>& lines)
{
    return childrenOf(lines, "PES");
}

const std::vector<std::string> kPesFields = {"PacketLength", "PCR", "PTS", "PTS Interval", "StreamID",
                                             "ScramblingControl", "DataAlignmentIndicator"};

std::vector<std::string> pesFieldsThen(std::initializer_list<const char*> more)
{
    std::vector<std::string> names = kPesFields;
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

// ---- ES ring ----

struct StoreCase {
    const char* name;
    size_t held;
    size_t payload;
    size_t stored;
};

class EsRingStore : public ::testing::TestWithParam<StoreCase> {};

TEST_P(EsRingStore, StoresWhatLeavesAByteFreeAndTheTrackTakesItAll)
{
    const StoreCase& c = GetParam();
    AnalyserRig rig(0);
    AudioEsBuffer buffer(rig.selector, &rig.track);
    const Bytes held(c.held, 0x11);
    buffer.writeTrack(held.data(), held.size());
    ASSERT_EQ(buffer.store(held.data(), held.size()), c.held);
    const Bytes payload(c.payload, 0x22);
    buffer.writeTrack(payload.data(), payload.size());
    EXPECT_EQ(buffer.store(payload.data(), payload.size()), c.stored);
    EXPECT_EQ(buffer.available(), c.held + c.stored);
    EXPECT_EQ(buffer.room(), AudioEsBuffer::kRingSize - 1 - c.held - c.stored);
    rig.track.close();
    EXPECT_EQ(rig.trackBytes(), std::string(c.held, 0x11) + std::string(c.payload, 0x22));
}

INSTANTIATE_TEST_SUITE_P(Table, EsRingStore,
                         ::testing::Values(StoreCase{"FillsAllButOneByte", 32000, 767, 767},
                                           StoreCase{"OneByteMoreThanTheRoom", 32000, 768, 767},
                                           StoreCase{"EmptyRingTakes32767", 0, 32767, 32767},
                                           StoreCase{"EmptyRingTakes32767Of32768", 0, 32768, 32767},
                                           StoreCase{"FullRingTakesNothing", 32767, 10, 0},
                                           StoreCase{"FortyThousandInPart", 0, 40000, 32767}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EsRing, APayloadLargerThanTheRoomIsSearchedInPieces)
{
    // A frame waiting for its end in the ring, completed by a payload of 60 frames more (34 836
    // bytes, beyond the ring's room): every frame is found, the one that straddles two pieces too,
    // and the search never loses step. The track file holds every byte.
    AnalyserRig rig(1);
    const Bytes frame = layer2Frame();
    rig.feed(audioPes(slice(frame, 0, 300)));
    EXPECT_EQ(rig.buffer.available(), 300u);
    Bytes rest = slice(frame, 300, frame.size());
    for (int i = 0; i < 60; ++i) {
        const Bytes more = layer2Frame(uint8_t(i));
        rest.insert(rest.end(), more.begin(), more.end());
    }
    rig.feed(audioPes(rest));
    EXPECT_EQ(rig.info.getHeaderCount(), 61u);
    EXPECT_EQ(rig.buffer.available(), 0u);
    const auto lines = rig.finish();
    EXPECT_EQ(countOpened(lines, "FrameSyncError"), 0);
    EXPECT_EQ(countFrameElements(lines), 61);
    EXPECT_EQ(rig.trackBytes().size(), 61u * frame.size());
}

TEST(EsRing, AFullRingOfBytesThatStartNoFrameIsSkippedAndTheFramesAfterItFound)
{
    // 40 000 bytes of no frame, then two frames in the same payload: the search skips what fills
    // the ring to make room for the rest, and finds both frames after one resynchronisation.
    AnalyserRig rig(1);
    rig.feed(audioPes(concatBytes({Bytes(40000, 0x00), layer2Frame(), layer2Frame(1)})));
    EXPECT_EQ(rig.info.getHeaderCount(), 2u);
    const auto lines = rig.finish();
    EXPECT_GE(countOpened(lines, "FrameSyncError"), 1);
}

TEST(EsRing, FramesAcrossTheRingsEndAreFoundWhole)
{
    AnalyserRig rig(1);
    // 576-byte frames, fed 5 at a time, go round the 32 KiB ring several times.
    Bytes five;
    for (int i = 0; i < 5; ++i) {
        Bytes f = layer2Frame(uint8_t(i));
        five.insert(five.end(), f.begin(), f.end());
    }
    for (int i = 0; i < 60; ++i)
        rig.feed(audioPes(five));
    EXPECT_EQ(rig.info.getHeaderCount(), 300u);
    EXPECT_EQ(rig.buffer.available(), 0u);
    const auto lines = rig.finish();
    EXPECT_EQ(countOpened(lines, "FrameSyncError"), 0);
}

// ---- Frame search ----

TEST(FrameSearch, AFrameSplitOverTwoPacketsIsReportedOnceWithTheSecond)
{
    AnalyserRig rig(1);
    const Bytes frame = mpegFrame({.layer = 1, .bitrateIndex = 9, .samplingFrequency = 0}, 417);  // Layer III
    rig.feed(audioPes(slice(frame, 0, 200)));
    EXPECT_EQ(rig.info.getHeaderCount(), 0u);
    rig.feed(audioPes(slice(frame, 200, 417)));
    EXPECT_EQ(rig.info.getHeaderCount(), 1u);
    const auto lines = rig.finish();
    const auto pes = pesChildren(lines);
    ASSERT_EQ(pes.size(), 2u);
    EXPECT_EQ(pes[0], kPesFields);
    EXPECT_EQ(pes[1], pesFieldsThen({"Frame"}));
    EXPECT_EQ(childrenOf(lines, "Header"), (std::vector<std::vector<std::string>>{{"(Repeated)"}}));
}

TEST(FrameSearch, GarbageBeforeASyncWordGivesOneFrameSyncErrorThenTheFrame)
{
    AnalyserRig rig(1);
    rig.feed(audioPes(concatBytes({{0x12, 0x34, 0x56}, layer2Frame(), layer2Frame(1)})));
    const auto lines = rig.finish();
    EXPECT_EQ(pesChildren(lines),
              (std::vector<std::vector<std::string>>{pesFieldsThen({"FrameSyncError", "Frame", "Frame"})}));
    EXPECT_EQ(childrenOf(lines, "FrameSyncError"), (std::vector<std::vector<std::string>>{{"SkippedBytes"}}));
    EXPECT_EQ(leafValues(lines, "SkippedBytes"), (std::vector<std::string>{""}));
    EXPECT_EQ(rig.info.getHeaderCount(), 2u);
}

TEST(FrameSearch, AFrameFoundAfterSkippedBytesWaitsForTheNextHeader)
{
    // After a resynchronisation the first frame is confirmed by the header that follows it: when
    // the packet ends with it, it is reported with the next packet.
    AnalyserRig rig(1);
    rig.feed(audioPes(concatBytes({{0x12, 0x34, 0x56}, layer2Frame()})));
    EXPECT_EQ(rig.info.getHeaderCount(), 0u);
    rig.feed(audioPes(layer2Frame(1)));
    EXPECT_EQ(rig.info.getHeaderCount(), 2u);
    const auto lines = rig.finish();
    EXPECT_EQ(pesChildren(lines), (std::vector<std::vector<std::string>>{pesFieldsThen({"FrameSyncError"}),
                                                                         pesFieldsThen({"Frame", "Frame"})}));
}

TEST(FrameSearch, AFalseSyncWordInsideOtherDataIsNotAFrame)
{
    // An ADTS header ends with adts_buffer_fullness 0x7FF: "FF FC" then the first byte of the raw
    // data, which reads as an MPEG-1 Layer II header with CRC. Followed by no MPEG header, it is
    // skipped like any other bytes.
    AnalyserRig rig(1);
    const Bytes adts = {0xFF, 0xF1, 0x4C, 0x80, 0x24, 0xFF, 0xFC, 0x21, 0x19, 0x8F};
    Bytes payload;
    for (int i = 0; i < 20; ++i) {
        payload.insert(payload.end(), adts.begin(), adts.end());
        payload.resize(payload.size() + 290, uint8_t(0x40 + i));
    }
    rig.feed(audioPes(payload));
    EXPECT_EQ(rig.info.getHeaderCount(), 0u);
}

struct SplitCase {
    const char* name;
    uint32_t kind;
    Bytes frame;
    size_t cut;  // bytes of the second frame in the first packet
};

class HeaderAcrossPackets : public ::testing::TestWithParam<SplitCase> {};

TEST_P(HeaderAcrossPackets, WaitsForTheNextPacketInsteadOfSkipping)
{
    const SplitCase& c = GetParam();
    AnalyserRig rig(c.kind);
    const Bytes two = concatBytes({c.frame, c.frame});
    rig.feed(audioPes(slice(two, 0, c.frame.size() + c.cut)));
    rig.feed(audioPes(slice(two, c.frame.size() + c.cut, two.size())));
    EXPECT_EQ(rig.info.getHeaderCount(), 2u);
    EXPECT_EQ(countOpened(rig.finish(), "FrameSyncError"), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, HeaderAcrossPackets,
                         ::testing::Values(SplitCase{"MpegSyncByte", 1, layer2Frame(), 1},
                                           SplitCase{"MpegThreeBytes", 1, layer2Frame(), 3},
                                           SplitCase{"MpegCrcMissing", 1, mpegFrame({.protectionBit = 0}, 576), 5},
                                           SplitCase{"Ac3SyncWord", 6, ac3Frame({}, 1792), 2},
                                           SplitCase{"Ac3InsideTheBsi", 6, ac3Frame({}, 1792), 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameSearch, TailBytesThatCannotStartASyncWordAreSkippedAtOnce)
{
    AnalyserRig rig(1);
    rig.feed(audioPes(concatBytes({layer2Frame(), {0x12, 0x34}})));
    EXPECT_EQ(rig.buffer.available(), 0u);
    const auto lines = rig.finish();
    EXPECT_EQ(pesChildren(lines), (std::vector<std::vector<std::string>>{pesFieldsThen({"Frame", "FrameSyncError"})}));
}

TEST(FrameSearch, AnInvalidHeaderIsSkippedOneByteAtATime)
{
    AnalyserRig rig(1);
    // Reserved ID, then bitrate_index 15 with padding (a 1-byte frame were it accepted), then frames.
    const Bytes reserved = mpegHeader({.id = 1});
    const Bytes forbidden = mpegHeader({.bitrateIndex = 15, .paddingBit = 1});
    rig.feed(audioPes(concatBytes({reserved, forbidden, layer2Frame(), layer2Frame()})));
    EXPECT_EQ(rig.info.getHeaderCount(), 2u);
    EXPECT_EQ(rig.info.getBitRate(), 192000u);
    EXPECT_EQ(countOpened(rig.finish(), "FrameSyncError"), 1);
}

TEST(FrameSearch, KindZeroWritesEveryPayloadAndFindsNoFrameWhereNoCodingIs)
{
    AnalyserRig rig(0);
    Bytes expected;
    for (int i = 0; i < 4; ++i) {
        const Bytes payload = i == 1 ? Bytes{} : Bytes(576, uint8_t(0x55 + i));
        expected.insert(expected.end(), payload.begin(), payload.end());
        rig.feed(audioPes(payload, 900000 + 3600 * i));
    }
    EXPECT_EQ(rig.info.getHeaderCount(), 0u);
    const auto lines = rig.finish();
    // One frame sync error per packet with payload.
    EXPECT_EQ(countOpened(lines, "FrameSyncError"), 3);
    EXPECT_EQ(rig.trackBytes(), std::string(expected.begin(), expected.end()));
}

// A stream whose PMT names no coding (kind 0) is searched for every coding the parsers know, and
// taken as the one whose frames come three in a row.
struct ProbeCase {
    const char* name;
    std::vector<Bytes> frames;  // one PES packet each, the first after three bytes of garbage
    uint32_t found;
    const char* codec;
    uint32_t sampleRate;
};

std::vector<ProbeCase> probeCases()
{
    const auto times = [](const Bytes& frame, int n) { return std::vector<Bytes>(size_t(n), frame); };
    std::vector<Bytes> dts;
    for (int i = 0; i < 3; ++i) {
        dts.push_back(dtsCoreFrame({}));
        dts.push_back(dtsSubstreamFrame({}));
    }
    return {
        {"AC-3", times(ac3Frame({}, 1792), 4), 4, "AC-3", 48000},
        {"Enhanced AC-3", times(eac3Frame(767), 4), 4, "EAC-3", 48000},
        {"DTS core and extension substream", dts, 6, "DTS", 48000},
        {"AAC in ADTS", times(adtsFrame(371), 4), 4, "AAC", 48000},
        {"AAC in LATM", times(loasFrame({}, 300), 4), 4, "AAC", 48000},
        {"MPEG audio layer II", times(layer2Frame(), 4), 4, "layer II", 48000},
        {"MPEG audio layer III", times(mpegFrame({.layer = 1, .bitrateIndex = 9, .samplingFrequency = 0}, 417), 4), 4,
         "layer III", 44100},
        // Two frames in a row are no proof: sync words come by chance in other data.
        {"two frames are not enough", times(ac3Frame({}, 1792), 2), 0, "", 0},
        {"no sync word at all", times(Bytes(1000, 0x55), 4), 0, "", 0},
    };
}

TEST(FrameSearch, KindZeroFindsTheCodingFromThreeFramesInARow)
{
    for (const ProbeCase& c : probeCases()) {
        SCOPED_TRACE(c.name);
        AnalyserRig rig(0);
        for (size_t i = 0; i < c.frames.size(); ++i)
            rig.feed(audioPes(i == 0 ? concatBytes({{0x12, 0x34, 0x56}, c.frames[i]}) : c.frames[i]));
        EXPECT_EQ(rig.info.getHeaderCount(), c.found);
        EXPECT_STREQ(rig.info.getCodecName(), c.codec);
        EXPECT_EQ(rig.info.getSampleRate(), c.sampleRate);
        EXPECT_EQ(rig.selector.isProbing(), c.found == 0);
        const auto lines = rig.finish();
        EXPECT_EQ(countFrameElements(lines), int(c.found));
        // The garbage is skipped before the first frame, and nothing after it.
        const auto firstFrame = std::find_if(lines.begin(), lines.end(), [](const LogLine& l) {
            return l.kind == LogLine::Open && (l.name == "Frame" || l.name.rfind("DtsCoreFrame_", 0) == 0);
        });
        const long syncErrorsAfter = std::count_if(firstFrame, lines.end(), [](const LogLine& l) {
            return l.kind == LogLine::Open && l.name == "FrameSyncError";
        });
        EXPECT_EQ(syncErrorsAfter, 0);
        EXPECT_GE(countOpened(lines, "FrameSyncError"), 1);
    }
}

TEST(FrameSearch, OnceFoundTheCodingIsTheOnlyOneLookedFor)
{
    // AC-3 found, then MPEG audio frames: they are bytes of no frame of the coding found.
    AnalyserRig rig(0);
    for (int i = 0; i < 3; ++i)
        rig.feed(audioPes(ac3Frame({}, 1792)));
    for (int i = 0; i < 4; ++i)
        rig.feed(audioPes(layer2Frame()));
    EXPECT_EQ(rig.selector.code(), AudioParserCode::Ac3);
    EXPECT_EQ(rig.info.getHeaderCount(), 3u);
    EXPECT_STREQ(rig.info.getCodecName(), "AC-3");
}

// ---- Stream ids ----

struct StreamIdCase {
    uint8_t streamId;
    bool audio;
};

class AudioStreamIds : public ::testing::TestWithParam<StreamIdCase> {};

TEST_P(AudioStreamIds, OnlyAudioPayloadIsBufferedAndWritten)
{
    const StreamIdCase& c = GetParam();
    AnalyserRig rig(1);
    const Bytes frame = layer2Frame();
    rig.feed(audioPes(frame, 90000, c.streamId));
    EXPECT_EQ(rig.info.getHeaderCount(), c.audio ? 1u : 0u);
    const auto lines = rig.finish();
    char id[8];
    std::snprintf(id, sizeof id, "0x%02X", c.streamId);
    EXPECT_EQ(leafValues(lines, "StreamID"), (std::vector<std::string>{id}));
    EXPECT_EQ(rig.trackBytes().size(), c.audio ? frame.size() : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, AudioStreamIds,
                         ::testing::Values(StreamIdCase{0xC0, true}, StreamIdCase{0xDF, true},
                                           StreamIdCase{0xBD, true}, StreamIdCase{0xFD, true},
                                           StreamIdCase{0xE0, false}, StreamIdCase{0xBF, false},
                                           StreamIdCase{0xFC, false}),
                         [](const auto& info) {
                             char name[8];
                             std::snprintf(name, sizeof name, "Id%02X", info.param.streamId);
                             return std::string(name);
                         });

TEST(PesLog, HeaderFieldsOfEveryPacket)
{
    AnalyserRig rig(1);
    rig.feed(audioPes(layer2Frame(), 900000, 0xC0, 0x94));  // scrambling 1, data_alignment 1
    rig.feed(audioPes({}, {}, 0xC1, 0x80));
    const auto lines = rig.finish();
    ASSERT_TRUE(isBalancedTree(lines));
    EXPECT_EQ(leafValues(lines, "PacketLength"), (std::vector<std::string>{"590", "9"}));
    EXPECT_EQ(leafValues(lines, "ScramblingControl"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(leafValues(lines, "DataAlignmentIndicator"), (std::vector<std::string>{"Present (1)", "Not defined (0)"}));
    EXPECT_EQ(leafValues(lines, "StreamID"), (std::vector<std::string>{"0xC0", "0xC1"}));
}

// ---- PTS spacing ----

struct SpacingCase {
    const char* name;
    uint64_t first;
    uint64_t second;
    const char* interval;  // the second packet's "PTS Interval"
    uint32_t errors;
};

class PtsSpacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(PtsSpacing, IntervalAndError)
{
    const SpacingCase& c = GetParam();
    AnalyserRig rig(1);
    rig.feed(audioPes(layer2Frame(), c.first));
    rig.feed(audioPes(layer2Frame(), c.second));
    EXPECT_EQ(rig.info.getPtsErrorCount(), c.errors);
    EXPECT_EQ(leafValues(rig.finish(), "PTS Interval"), (std::vector<std::string>{"0 (+0ms)", c.interval}));
}

constexpr uint64_t kWrap = uint64_t{1} << 33;

INSTANTIATE_TEST_SUITE_P(
    Table, PtsSpacing,
    ::testing::Values(SpacingCase{"Under700ms", 900000, 962999, "62999 (+699ms)", 0},
                      SpacingCase{"Exactly700ms", 900000, 963000, "63000 (+700ms)", 0},
                      SpacingCase{"OneTickPast700ms", 900000, 963001, "63001 (+700ms) *PTS_Error*", 1},
                      SpacingCase{"OneSecond", 900000, 990000, "90000 (+1000ms) *PTS_Error*", 1},
                      SpacingCase{"OneSecondBack", 990000, 900000, "90000 (+1000ms) *PTS_Error*", 1},
                      SpacingCase{"AcrossTheWrap", kWrap - 1800, 1800, "3600 (+40ms)", 0},
                      SpacingCase{"BackAcrossTheWrap", 1800, kWrap - 1800, "3600 (+40ms)", 0},
                      SpacingCase{"FromZero", 0, 3600, "3600 (+40ms)", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PtsSpacing, APacketWithoutPtsIsNotAnError)
{
    AnalyserRig rig(1);
    rig.feed(audioPes(layer2Frame(), 900000));
    rig.feed(audioPes(layer2Frame()));
    rig.feed(audioPes(layer2Frame(), 903600));
    EXPECT_EQ(rig.info.getPtsErrorCount(), 0u);
    EXPECT_EQ(leafValues(rig.finish(), "PTS Interval"),
              (std::vector<std::string>{"0 (+0ms)", "0 (+0ms)", "3600 (+40ms)"}));
}

// The demultiplexer stamps each packet with the spacing of the PTS values that arrived on the PID
// (also in the header of a PES packet it could not deliver): the packet's interval is that
// spacing, in the log and against the 700 ms; a packet that came another way is measured from the
// packet before it.
TEST(PtsSpacing, TheSpacingTheDemultiplexerMeasuredIsThePacketsInterval)
{
    AnalyserRig rig(1);
    rig.feed(audioPes(layer2Frame(), 900000), 0, orv::PtsSpacing::of(0));
    rig.feed(audioPes(layer2Frame(), 904320), 0, orv::PtsSpacing::of(2160));  // over a PES packet cut short
    rig.feed(audioPes(layer2Frame(), 1084320), 0, orv::PtsSpacing::of(180000));
    rig.feed(audioPes(layer2Frame()), 0, orv::PtsSpacing::of(0));  // no PTS: nothing to measure
    rig.feed(audioPes(layer2Frame(), 1086480));               // unsaid: from the packet before
    EXPECT_EQ(rig.info.getPtsErrorCount(), 1u);
    EXPECT_EQ(leafValues(rig.finish(), "PTS Interval"),
              (std::vector<std::string>{"0 (+0ms)", "2160 (+24ms)", "180000 (+2000ms) *PTS_Error*", "0 (+0ms)",
                                        "2160 (+24ms)"}));
}

TEST(PtsSpacing, FiftyErrorsGiveOneViolationAndFiftyCounts)
{
    const char language[3] = {0, 0, 0};
    AnalyserRig rig(1, 0x1234, language);
    int counted = 0;
    rig.info.setPtsErrorCounter([&counted] { ++counted; });
    for (int i = 0; i <= 50; ++i)
        rig.feed(audioPes(layer2Frame(), 900000 + uint64_t(i) * 90000));
    EXPECT_EQ(rig.info.getPtsErrorCount(), 50u);
    EXPECT_EQ(counted, 50);
    EXPECT_EQ(findings(rig.sink),
              (std::vector<std::string>{"Audio.PTS_Error|0|Program 4660 (   ) pid 0x100 audio has PTS repetition "
                                        "period exceeding 700 ms"}));
}

TEST(PtsSpacing, TheViolationNamesProgramLanguageAndPid)
{
    AnalyserRig rig(1, 3401, "ita");
    rig.info.setPid(0x28A);
    rig.feed(audioPes(layer2Frame(), 0x100000));
    rig.feed(audioPes(layer2Frame(), 0x200000));
    EXPECT_EQ(findings(rig.sink), (std::vector<std::string>{"Audio.PTS_Error|0|Program 3401 (ita) pid 0x28a audio has "
                                                           "PTS repetition period exceeding 700 ms"}));
}

}  // namespace
}  // namespace orv::test
