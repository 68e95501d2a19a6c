// Audio handlers over real captures, fed through the engine's real filter road: each handler
// follows one audio PID of a program of the capture (its PID and PCR PID as the capture's PMT
// gives them), as the audio component would make it.

#include <map>

#include "AudioTestKit.h"
#include "core/endtoend/ScanFile.h"
#include "engine/handlers/audio/AudioTrackHandler.h"
#include "support/CaptureFeed.h"

namespace orv::test {
namespace {

struct CaptureTrack {
    uint16_t pid;
    uint16_t pcrPid;
    uint32_t kind;
    // What the handler must find: the frames (0: none) and the places where it lost step (one where
    // the capture starts inside a frame), the values of the last frame, and a field every logged
    // header of the stream shows.
    uint32_t frames;
    int syncErrors;
    const char* codec;
    uint32_t sampleRate;
    uint32_t bitRate;
    const char* field = nullptr;
    const char* value = nullptr;
    // Scrambled in every packet: no PES packet reaches the handler, and the track file stays empty.
    bool scrambled = false;
};

struct CaptureCase {
    const char* file;
    std::vector<CaptureTrack> tracks;
};

// The audio payload of every complete PES packet of a PID, in order, of what comes in the clear: a
// reading of the capture apart from the engine's, to compare the track file with.
Bytes audioPayloads(const Bytes& file, uint16_t pid)
{
    Bytes out;
    Bytes pes;
    bool open = false;
    auto finish = [&out](const Bytes& p) {
        if (p.size() < 9 || p[0] != 0 || p[1] != 0 || p[2] != 1)
            return;
        const size_t declared = (size_t(p[4]) << 8) | p[5];
        const size_t length = declared == 0 ? p.size() : declared + 6;
        const uint8_t id = p[3];
        if (p.size() < length || !AudioPesAnalyser::isAudioStreamId(id) || 9u + p[8] > length)
            return;
        out.insert(out.end(), p.begin() + 9 + p[8], p.begin() + long(length));
    };
    for (size_t at = 0; at + 188 <= file.size(); at += 188) {
        const uint8_t* p = &file[at];
        if (p[0] != 0x47 || (((p[1] & 0x1F) << 8) | p[2]) != pid || (p[3] & 0x10) == 0)
            continue;
        const size_t start = (p[3] & 0x20) != 0 ? 5 + p[4] : 4;
        if (start >= 188)
            continue;
        if ((p[3] & 0xC0) != 0) {  // transport_scrambling_control: cipher text ends what was open
            open = false;
            continue;
        }
        if ((p[1] & 0x40) != 0) {
            if (open)
                finish(pes);
            pes.assign(p + start, p + 188);
            open = true;
        } else if (open) {
            pes.insert(pes.end(), p + start, p + 188);
        }
    }
    if (open)
        finish(pes);
    return out;
}

class AudioCaptures : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(AudioCaptures, EveryTrackAsTheCaptureCarriesIt)
{
    const CaptureCase& c = GetParam();
    const std::string path = capturePath(c.file);
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture " << path;
    const Bytes file = readFileBytes(path);

    CaptureFeed feed;
    TempFolder folder;
    RecordingViolationSink sink;
    std::vector<std::unique_ptr<AudioTrackHandler>> handlers;
    for (const CaptureTrack& t : c.tracks) {
        char sub[32];
        std::snprintf(sub, sizeof sub, "/track%zu", handlers.size());
        std::filesystem::create_directories(folder.path() + sub);
        handlers.push_back(newAudioTrackHandler(&sink, folder.path() + sub, feed.facility(), t.kind, 1, "und"));
        handlers.back()->setPid(t.pid);
        handlers.back()->setPcrPid(t.pcrPid);
        ASSERT_EQ(handlers.back()->start(), 0);
    }
    ASSERT_TRUE(feed.feed(file));
    for (auto& h : handlers)
        h->stop();

    for (size_t i = 0; i < c.tracks.size(); ++i) {
        const CaptureTrack& t = c.tracks[i];
        const AudioTrackHandler& h = *handlers[i];
        SCOPED_TRACE(::testing::Message() << "pid 0x" << std::hex << t.pid);
        if (t.scrambled)
            EXPECT_EQ(h.getPesPacketCount(), 0u);
        else
            EXPECT_GT(h.getPesPacketCount(), 0u);
        EXPECT_EQ(h.getHeaderCount(), t.frames);
        if (t.frames != 0) {
            EXPECT_STREQ(h.getCodecName(), t.codec);
            EXPECT_EQ(h.getSampleRate(), t.sampleRate);
            EXPECT_EQ(h.getBitRate(), t.bitRate);
        }
        const Bytes payloads = audioPayloads(file, t.pid);
        EXPECT_EQ(fileBytes(h.trackPath()), std::string(payloads.begin(), payloads.end()));
        const std::string log = h.trackPath().substr(0, h.trackPath().rfind('/')) + "/AudioStream.log";
        const auto lines = readLog(log);
        EXPECT_TRUE(isBalancedTree(lines));
        EXPECT_EQ(countOpened(lines, "PES"), int(h.getPesPacketCount()));
        EXPECT_EQ(countFrameElements(lines), int(h.getHeaderCount()));
        EXPECT_EQ(countOpened(lines, "FrameSyncError"), t.syncErrors);
        if (t.field != nullptr) {
            const std::vector<std::string> values = leafValues(lines, t.field);
            EXPECT_EQ(values, std::vector<std::string>(values.size(), t.value));
            EXPECT_FALSE(values.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Real, AudioCaptures,
    ::testing::Values(
        // Rai multiplex: MP2 in every program, 1.3 s of it.
        CaptureCase{"test-108.ts",
                    {{0x2B2, 0x208, 1, 40, 1, "layer II", 48000, 192000},
                     {0x28E, 0x28E, 1, 52, 0, "layer II", 48000, 192000},
                     {0x28D, 0x28D, 1, 48, 0, "layer II", 48000, 192000},
                     {0x28F, 0x28F, 1, 52, 0, "layer II", 48000, 192000},
                     {0x28A, 0x200, 1, 50, 1, "layer II", 48000, 192000},
                     {0x2B6, 0x200, 1, 53, 0, "layer II", 48000, 64000},
                     {0x2BB, 0x200, 1, 45, 1, "layer II", 48000, 128000},
                     {0x28B, 0x201, 1, 50, 1, "layer II", 48000, 192000},
                     {0x2B7, 0x201, 1, 52, 1, "layer II", 48000, 64000},
                     {0x2B8, 0x201, 1, 39, 1, "layer II", 48000, 192000},
                     {0x28C, 0x202, 1, 48, 0, "layer II", 48000, 192000},
                     {0x2B9, 0x202, 1, 54, 1, "layer II", 48000, 64000, "Layer", "Layer II (2)"}}},
        // Canal+ extract: AC-3 (bsid 6) in the clear on CNEWS; scrambled in every packet on CANAL+
        // CINEMA, whose cipher text is not assembled: no PES packet, no frame, an empty track.
        CaptureCase{"test-095.1.ts",
                    {{0x3FD, 0x3F2, 6, 70, 0, "AC-3", 48000, 192000, "bsid", "6"},
                     {0x141, 0x136, 6, 0, 0, "", 0, 0, nullptr, nullptr, true},
                     {0x142, 0x136, 6, 0, 0, "", 0, 0, nullptr, nullptr, true}}},
        // E-AC-3 under the ATSC stream_type 0x87 (kind 6 since it names the coding): 289 frames
        // at 44.1 kHz, as a walk of the capture's PES payloads by frmsiz finds them.
        CaptureCase{"test-151.ts", {{0x103, 0x100, 6, 289, 0, "EAC-3", 44100, 0, "bsid", "16"}}},
        // France 2: three Enhanced AC-3 tracks (bsid 16), which carry no bit rate.
        CaptureCase{"test-026.ts",
                    {{0x82, 0x78, 6, 30, 0, "EAC-3", 48000, 0, "bsid", "16"},
                     {0x83, 0x78, 6, 30, 0, "EAC-3", 48000, 0},
                     {0x84, 0x78, 6, 30, 0, "EAC-3", 48000, 0}}},
        // ABC News: HE-AAC in LATM/LOAS (the core's 24 kHz; one frame per PES packet, never out of
        // step), MP2 beside it.
        CaptureCase{"ref-test-202.ts",
                    {{0x96F, 0x905, 3, 30, 0, "AAC", 24000, 0, "audioMuxVersion", "0"},
                     {0x90B, 0x905, 1, 51, 1, "layer II", 48000, 256000}}},
        // Blu-ray style DTS-HD 5.1: core frames and extension substreams in PES packets of their
        // own; the last frame is a substream's, which carries no bit rate. The DTS track again as its PMT names it in a DVB reading (stream_type 0x86 with a
        // language: a coding not named, kind 0): the handler finds DTS from its sync words, and
        // every frame.
        CaptureCase{"test-139.ts",
                    {{0x1100, 0x1001, 5, 16, 0, "DTS", 48000, 0, "RATE", "1536 (24)"},
                     {0x1101, 0x1001, 1, 4, 0, "layer II", 48000, 384000},
                     {0x1100, 0x1001, 0, 16, 0, "DTS", 48000, 0, "RATE", "1536 (24)"}}},
        // ADTS audio declared as MPEG-2 audio: the MPEG parser finds no frame in it, although its
        // headers hold MPEG sync words; the ADTS parser finds every frame.
        CaptureCase{"test-072.ts",
                    {{0x64, 0x1FFF, 1, 0, 544, "", 0, 0}, {0x64, 0x1FFF, 4, 559, 0, "AAC", 48000, 0, "layer", "0"}}}),
    [](const auto& info) { return caseName(info.param.file); });

}  // namespace
}  // namespace orv::test
