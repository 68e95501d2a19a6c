// Whole audio handlers over the engine's real filter road: the files they make, their counts
// after the stop, one PID followed by two handlers, and a worker slower than the input.

#include <chrono>
#include <thread>

#include "AudioTestKit.h"
#include "support/CaptureFeed.h"
#include "support/TsBuilder.h"
#include "engine/handlers/audio/AudioTrackHandler.h"

namespace orv::test {
namespace {

// Builds transport streams in memory, pushes them through a capture feed into real audio track
// handlers, and compares the counts, the track file and the log with what was put in. AudioStream
// remembers the payload bytes and the number of frames it wrote, so a test can demand an exact
// match. HandlerRun holds one handler together with the folder and the sink it works on. Where
// data is fed, the order is start, feed, stop; counts, track and log are read after the stop, when
// the worker has finished.
constexpr uint16_t kAudioPid = 0x2B2;
constexpr uint16_t kPcrPid = 0x208;

// PES packets of 1 to 3 Layer II frames, PTS 24 ms apart, on the audio PID.
struct AudioStream {
    // Packet i holds i % 3 + 1 frames, so packet and frame counts differ: 30 packets give 10 * (1
    // + 2 + 3) = 60 frames, and 40 give 79. A ptsStep other than 2160 makes the PTS drift from the
    // PCR, which keeps its own step of 2160.
    explicit AudioStream(int packets, uint64_t ptsStep = 2160)
    {
        for (int i = 0; i < packets; ++i) {
            Bytes payload;
            for (int f = 0; f <= i % 3; ++f) {
                const Bytes frame = layer2Frame(uint8_t(i + f));
                payload.insert(payload.end(), frame.begin(), frame.end());
                ++frames;
            }
            // The PCR goes in ahead of its PES packet, so packet i is logged with PCR 900000 + i *
            // 2160. The factor 300 turns 90 kHz ticks into the 27 MHz units of a PCR.
            ts.pcrPacket(kPcrPid, uint64_t(900000 + i * 2160) * 300);
            ts.pes(kAudioPid, audioPes(payload, 945000 + uint64_t(i) * ptsStep));
            payloads.insert(payloads.end(), payload.begin(), payload.end());
        }
    }
    TsBuilder ts;
    Bytes payloads;
    uint32_t frames = 0;
};

// Members are destroyed in reverse order: the handler goes first, while the sink it was given by
// raw pointer still exists. The feed is only borrowed and must outlive the run, so the tests
// declare it before the run.
struct HandlerRun {
    explicit HandlerRun(CaptureFeed& feed, uint32_t kind = 1, const std::string& sub = "a")
    {
        std::filesystem::create_directories(folder.path() + "/" + sub);
        path = folder.path() + "/" + sub;
        handler = newAudioTrackHandler(&sink, path, feed.facility(), kind, 3411, "ita");
        handler->setPid(kAudioPid);
        handler->setPcrPid(kPcrPid);
    }
    // Reads the file anew at each call. Before stop() has returned, the worker may still be
    // writing to it.
    std::string track() const { return fileBytes(handler->trackPath()); }
    std::vector<LogLine> log() const { return readLog(path + "/AudioStream.log"); }

    TempFolder folder;
    std::string path;
    RecordingViolationSink sink;
    std::unique_ptr<AudioTrackHandler> handler;
};

TEST(AudioTrackHandler, FollowsItsPidToTheEndOfTheInput)
{
    CaptureFeed feed;
    HandlerRun run(feed);
    ASSERT_EQ(run.handler->start(), 0);
    EXPECT_EQ(run.sink.items(), 1);
    const AudioStream stream(30);
    ASSERT_TRUE(feed.feed(stream.ts.bytes()));
    // The stop follows the feed at once, yet all 30 packets must be counted, so it may not return
    // before the worker has dealt with what was already fed.
    EXPECT_EQ(run.handler->stop(), 0);
    EXPECT_FALSE(run.handler->isRunning());

    EXPECT_EQ(run.handler->getPesPacketCount(), 30u);
    EXPECT_EQ(run.handler->getPesPacketTotal(), 30u);
    EXPECT_EQ(run.handler->getHeaderCount(), stream.frames);
    EXPECT_STREQ(run.handler->getCodecName(), "layer II");
    EXPECT_EQ(run.handler->getSampleRate(), 48000u);
    EXPECT_EQ(run.handler->getBitRate(), 192000u);
    EXPECT_EQ(run.handler->getChannels(), 2u);
    EXPECT_EQ(run.handler->getProfile(), 1u);
    EXPECT_EQ(run.handler->hasMpegAudioFrame(), 1);
    EXPECT_TRUE(run.handler->isMpegAudio());
    EXPECT_EQ(run.handler->getPtsErrorCount(), 0u);
    EXPECT_EQ(run.handler->getLatePercent(), 0);
    EXPECT_FALSE(run.handler->returnFalse());
    EXPECT_EQ(run.handler->trackPath(), run.path + "/audiotrack.mpa");
    EXPECT_EQ(run.track(), std::string(stream.payloads.begin(), stream.payloads.end()));
    const auto log = run.log();
    ASSERT_TRUE(isBalancedTree(log));
    EXPECT_EQ(countOpened(log, "PES"), 30);
    EXPECT_EQ(countOpened(log, "Frame"), int(stream.frames));
    EXPECT_EQ(countOpened(log, "FrameSyncError"), 0);
    // Each packet carries the PCR last seen on the program's PCR PID, 500 ms behind its PTS.
    const auto pcrs = leafValues(log, "PCR");
    const auto ptss = leafValues(log, "PTS");
    ASSERT_EQ(pcrs.size(), 30u);
    EXPECT_EQ(pcrs[0], "900000");
    // The bracket holds PTS minus PCR: 945000 - 900000 = 45000 ticks, and at 90 ticks per
    // millisecond that is 500 ms.
    EXPECT_EQ(ptss[0], "945000 (+500ms, 45000)");
    EXPECT_EQ(pcrs[29], std::to_string(900000 + 29 * 2160));

    // A second stop finds nothing running and changes nothing.
    EXPECT_EQ(run.handler->stop(), 0);
    EXPECT_EQ(run.handler->getPesPacketCount(), 30u);
}

TEST(AudioTrackHandler, APidWithoutPacketsLeavesARootOnlyLogAndAnEmptyTrack)
{
    CaptureFeed feed;
    HandlerRun run(feed, 6);
    ASSERT_EQ(run.handler->start(), 0);
    run.handler->stop();
    EXPECT_EQ(run.handler->getPesPacketCount(), 0u);
    EXPECT_EQ(run.handler->getHeaderCount(), 0u);
    // With no header parsed the codec name is an empty string, not a null pointer.
    EXPECT_STREQ(run.handler->getCodecName(), "");
    EXPECT_TRUE(std::filesystem::exists(run.path + "/audiotrack.ac3"));
    EXPECT_EQ(run.track(), "");
    const auto log = run.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].name, "AudioStream");
    EXPECT_EQ(log[1].kind, LogLine::Close);
}

TEST(AudioTrackHandler, StartsOnceAndCountsOneItem)
{
    CaptureFeed feed;
    HandlerRun run(feed);
    ASSERT_EQ(run.handler->start(), 0);
    // The refused second start must leave the first one running and must not add another item to
    // the sink.
    EXPECT_EQ(run.handler->start(), -1);
    EXPECT_EQ(run.sink.items(), 1);
    EXPECT_TRUE(run.handler->isRunning());
    run.handler->stop();
}

TEST(AudioTrackHandler, NoFacilityNoHandler)
{
    TempFolder folder;
    // The sink is null here too. The caller gets a null pointer and has to test for it before
    // using the handler.
    EXPECT_EQ(newAudioTrackHandler(nullptr, folder.path(), nullptr, 1, 1, "eng"), nullptr);
}

struct ExtensionCase {
    uint32_t kind;
    const char* file;
};

class TrackFileNames : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(TrackFileNames, ByKind)
{
    CaptureFeed feed;
    HandlerRun run(feed, GetParam().kind);
    // Kinds above 6 read back as 0, so kind 7 gets the same file name as kind 0.
    EXPECT_EQ(run.handler->kind(), GetParam().kind <= 6 ? GetParam().kind : 0u);
    // The handler was never started: stop() has to cope with that, and the track file must exist
    // all the same.
    run.handler->stop();
    EXPECT_TRUE(std::filesystem::exists(run.path + "/" + GetParam().file));
}

// The test name is built from the kind alone, so a kind may stand in this table only once.
INSTANTIATE_TEST_SUITE_P(Table, TrackFileNames,
                         ::testing::Values(ExtensionCase{0, "audiotrack.mpa"}, ExtensionCase{1, "audiotrack.mpa"},
                                           ExtensionCase{3, "audiotrack.aac"}, ExtensionCase{4, "audiotrack.aac"},
                                           ExtensionCase{5, "audiotrack.dts"}, ExtensionCase{6, "audiotrack.ac3"},
                                           ExtensionCase{7, "audiotrack.mpa"}),
                         [](const auto& info) { return "Kind" + std::to_string(info.param.kind); });

TEST(AudioTrackHandler, OnePidListedByTwoProgramsGivesTwoCompleteHandlers)
{
    CaptureFeed feed;
    // Each run has its own temporary folder; the feed and the PID are what the two share. Both are
    // started before the single feed() call, so each must see all 40 packets.
    HandlerRun first(feed, 1, "program1");
    HandlerRun second(feed, 1, "program2");
    ASSERT_EQ(first.handler->start(), 0);
    ASSERT_EQ(second.handler->start(), 0);
    const AudioStream stream(40);
    ASSERT_TRUE(feed.feed(stream.ts.bytes()));
    first.handler->stop();
    second.handler->stop();
    // Goes over pointers because a HandlerRun holds a unique_ptr and cannot be copied into the
    // list.
    for (const HandlerRun* run : {&first, &second}) {
        EXPECT_EQ(run->handler->getPesPacketCount(), 40u);
        EXPECT_EQ(run->handler->getHeaderCount(), stream.frames);
        EXPECT_EQ(run->track(), std::string(stream.payloads.begin(), stream.payloads.end()));
        EXPECT_EQ(countOpened(run->log(), "PES"), 40);
    }
}

TEST(AudioTrackHandler, ASlowWorkerHoldsTheInputBackAndLosesNothing)
{
    CaptureFeed feed;
    HandlerRun run(feed);
    // Every packet is a PTS error (one second apart), and each error costs the worker 3 ms.
    int counted = 0;
    // The first packet has no earlier PTS to be compared with, so 80 packets give 79 errors and at
    // least 237 ms of delay. The plain int is changed by the worker, so it is read only after
    // stop().
    run.handler->setPtsErrorCounter([&counted] {
        ++counted;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    });
    ASSERT_EQ(run.handler->start(), 0);
    // About 280 KiB of PES packets: four times the PES filter's buffer.
    AudioStream stream(0);
    for (int i = 0; i < 80; ++i) {
        Bytes payload;
        for (int f = 0; f < 6; ++f) {
            const Bytes frame = layer2Frame(uint8_t(i * 6 + f));
            payload.insert(payload.end(), frame.begin(), frame.end());
        }
        stream.ts.pes(kAudioPid, audioPes(payload, 900000 + uint64_t(i) * 90000));
        stream.payloads.insert(stream.payloads.end(), payload.begin(), payload.end());
    }
    ASSERT_TRUE(feed.feed(stream.ts.bytes()));
    run.handler->stop();
    EXPECT_EQ(run.handler->getPesPacketCount(), 80u);
    EXPECT_EQ(run.handler->getHeaderCount(), 480u);
    EXPECT_EQ(run.handler->getPtsErrorCount(), 79u);
    EXPECT_EQ(counted, 79);
    EXPECT_EQ(run.track(), std::string(stream.payloads.begin(), stream.payloads.end()));
    // After 79 errors the sink holds one row, so rows do not pile up with the errors.
    EXPECT_EQ(run.sink.rows().size(), 1u);
}

}  // namespace
}  // namespace orv::test
