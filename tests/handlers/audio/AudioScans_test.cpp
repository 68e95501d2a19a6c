// Audio handlers in whole-engine scans of generated streams, read where the user reads them: the
// AUDIOLIST row, the "VIOLATIONS" rows and "AudioStream.log". PES packets lost on the way (packets
// missing from the capture) must not show as gaps in the stream's time stamps, while a gap in the
// time stamps that arrived must, with its real distance; a stream of unnamed coding whose bytes
// announce frames too long for the handler must cost no more than any other bytes; and the logs
// and track files of a scan stay within the scan's audio output limit, however long the stream.

#include <filesystem>
#include <random>

#include "AudioTestKit.h"
#include "engine/handlers/audio/AudioEsBuffer.h"
#include "support/ScanFolder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

constexpr uint16_t kScannedPid = 0x0101;

void audioOn(Engine& engine)
{
    engine.setAudioCodec(1);
}

// PAT and PMT of program 1 with one audio stream (a language, "eng"), three times over.
void audioProgram(TsBuilder& ts, uint8_t streamType)
{
    const Bytes language = descriptor(0x0A, Bytes{'e', 'n', 'g', 0});
    for (int repeat = 0; repeat < 3; ++repeat) {
        ts.section(0x0000, pat(1, {{1, 0x0100}}));
        ts.section(0x0100, pmt(1, kScannedPid, {}, {{streamType, kScannedPid, language}}));
    }
}

struct Scanned {
    std::vector<std::string> audio;       // the AUDIOLIST rows
    std::vector<std::string> violations;  // the "VIOLATIONS" rows
    std::vector<std::string> intervals;   // the "PTS Interval" values of the PID's "AudioStream.log"
};

Scanned scanPackets(const std::vector<Packet>& packets)
{
    ScanFolder out(audioOn);
    const std::string path = out.input("audio.ts");
    std::ofstream file(path, std::ios::binary);
    for (const Packet& p : packets)
        file.write(reinterpret_cast<const char*>(p.data()), std::streamsize(p.size()));
    file.close();
    EXPECT_EQ(out.scan(path), 1);
    return {out.views().rowTexts("AUDIOLIST"), out.views().rowTexts("VIOLATIONS"),
            leafValues(readLog(out.streamFolder("audio.ts") + "/AUDIO/pid0x101/AudioStream.log"), "PTS Interval")};
}

size_t rowsOfRule(const std::vector<std::string>& rows, const std::string& rule)
{
    return size_t(std::count_if(rows.begin(), rows.end(),
                                [&rule](const std::string& row) { return row.rfind(rule + "|", 0) == 0; }));
}

// ---- The PTS spacing across PES packets lost on the way ----

// 140 layer II frames, one per PES packet, 24 ms apart; some PES packets lose one of their four
// transport packets (the capture missed it), and the time stamps may jump once for real.
struct LossCase {
    const char* name;
    int damagedFrom;
    int damagedCount;
    size_t lostPacket;  // which of a damaged PES packet's packets is missing (0: the one with its header)
    int realGapAfter;   // the PES packet after which the PTS jump one second; -1: none
    const char* audioRow;
    size_t ptsErrorRows;
    // The log's "PTS Interval" values other than the 24 ms of the cadence, in order.
    std::vector<std::string> otherIntervals;
    int damagedEvery = 1;  // of the damaged range, every n-th PES packet only
};

std::vector<Packet> lossStream(const LossCase& c)
{
    constexpr int kPes = 140;
    constexpr uint64_t kFrameTicks = 2160;  // 24 ms of 48 kHz layer II
    TsBuilder ts;
    audioProgram(ts, 0x03);
    std::vector<Packet> packets = ts.packets();
    uint64_t pts = 900000;
    for (int i = 0; i < kPes; ++i) {
        const size_t before = ts.packetCount();
        ts.pes(kScannedPid, audioPes(layer2Frame(), pts, 0xC0));
        const bool damaged = i >= c.damagedFrom && i < c.damagedFrom + c.damagedCount &&
                             (i - c.damagedFrom) % c.damagedEvery == 0;
        for (size_t k = before; k < ts.packetCount(); ++k)
            if (!damaged || k - before != c.lostPacket)
                packets.push_back(ts.packets()[k]);
        pts += i == c.realGapAfter ? 90000 : kFrameTicks;
    }
    return packets;
}

// What the PID carried decides, not what reached the handler: a PES packet cut short on the way
// still brought its PTS; a stretch without PES headers, or a jump next to a damaged PES packet, is
// a gap in what arrived, and the log gives its real distance.
TEST(AudioScans, PtsErrorsAreTheGapsInThePtsValuesThatArrived)
{
    const char* const clean = "Program 1 MPEG-1 Audio Stream (eng)|0x0101|%d|layer II|48.0KHz|192|| p0";
    const char* const oneError = "Program 1 MPEG-1 Audio Stream (eng)|0x0101|%d|layer II|48.0KHz|192|1 PTS errors| p1";
    const auto row = [](const char* format, int frames) {
        char text[128];
        std::snprintf(text, sizeof text, format, frames);
        return std::string(text);
    };
    const std::string first = "0 (+0ms)";
    const LossCase cases[] = {
        {"100 PES packets cut in their middle, in a steady cadence", 20, 100, 2, -1, clean, 0, {first}},
        {"PES packets cut at the end of segments of 20, in a steady cadence", 19, 121, 3, -1, clean, 0, {first}, 20},
        {"a header-less stretch of 2.4 s: 100 PES packets that lost their header", 20, 100, 0, -1, oneError, 1,
         {first, "218160 (+2424ms) *PTS_Error*"}},
        {"a header-less stretch of 720 ms", 70, 29, 0, -1, oneError, 1, {first, "64800 (+720ms) *PTS_Error*"}},
        {"a header-less stretch of 696 ms", 70, 28, 0, -1, clean, 0, {first, "62640 (+696ms)"}},
        {"one second between two PES packets", 0, 0, 0, 70, oneError, 1, {first, "90000 (+1000ms) *PTS_Error*"}},
        {"a jump after a PES packet that lost a middle packet", 70, 1, 2, 70, oneError, 1,
         {first, "90000 (+1000ms) *PTS_Error*"}},
        {"a jump before a PES packet that lost a middle packet", 70, 1, 2, 69, oneError, 1,
         {first, "90000 (+1000ms) *PTS_Error*"}},
        {"a jump after a PES packet that lost its header packet", 70, 1, 0, 70, oneError, 1,
         {first, "92160 (+1024ms) *PTS_Error*"}},
        {"damaged PES packets, and one second elsewhere", 20, 100, 2, 130, oneError, 1,
         {first, "90000 (+1000ms) *PTS_Error*"}},
    };
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Packet> packets = lossStream(c);
        const Scanned scanned = scanPackets(packets);
        int delivered = 140;
        for (int i = c.damagedFrom; i < c.damagedFrom + c.damagedCount; i += c.damagedEvery)
            --delivered;
        EXPECT_EQ(scanned.audio, std::vector<std::string>{row(c.audioRow, delivered)});
        EXPECT_EQ(rowsOfRule(scanned.violations, "Audio.PTS_Error"), c.ptsErrorRows);
        EXPECT_EQ(scanned.intervals.size(), size_t(delivered));
        std::vector<std::string> other;
        for (const std::string& interval : scanned.intervals)
            if (interval != "2160 (+24ms)")
                other.push_back(interval);
        EXPECT_EQ(other, c.otherIntervals);
    }
}

// ---- The search of a stream of unnamed coding ----

// PES packets of 60,000 payload bytes on an audio stream whose PMT names no coding (a private
// stream_type with a language). dtsHeaders: the payload is DTS core frame headers, one every 16
// bytes, each announcing a frame of 16,384 bytes, so that every header is followed, one frame on,
// by another; two more frames than that never fit in the handler's 32 KiB ring. Otherwise the
// payload is random bytes.
std::vector<Packet> probeStream(int pesCount, bool dtsHeaders)
{
    constexpr size_t kPayload = 60000;
    constexpr size_t kHeaderEvery = 16;
    const Bytes header = dtsCoreFrame({.fsize = 16383});
    std::mt19937 random(7);
    TsBuilder ts;
    audioProgram(ts, 0x86);
    uint64_t pts = 900000;
    for (int i = 0; i < pesCount; ++i, pts += 3600) {
        Bytes payload(kPayload);
        for (size_t at = 0; at < kPayload; ++at)
            payload[at] = dtsHeaders ? (at % kHeaderEvery < 13 ? header[at % kHeaderEvery] : 0x00) : uint8_t(random());
        ts.pes(kScannedPid, audioPes(payload, pts, 0xBD));
    }
    return ts.packets();
}

// The work is counted as the positions the search looked at over the whole scan, against the same
// scan of random bytes, where the search looks at each byte about once. A search that looks at the
// whole ring again for every few bytes looks at fifty times as many or more.
TEST(AudioScans, FramesAnnouncedTooLongForTheRingCostNoMoreThanRandomBytes)
{
    for (int pesCount : {4, 16}) {
        SCOPED_TRACE(::testing::Message() << pesCount << " PES packets");
        uint64_t probed[2] = {};
        for (bool dts : {false, true}) {
            const std::vector<Packet> packets = probeStream(pesCount, dts);
            const uint64_t before = AudioEsBuffer::probedPositions();
            const Scanned scanned = scanPackets(packets);
            probed[dts ? 1 : 0] = AudioEsBuffer::probedPositions() - before;
            EXPECT_EQ(scanned.audio,
                      std::vector<std::string>{
                          "Program 1 User Private Audio Stream (eng)|0x0101|0|-|-|-|coding not recognised| p0"});
        }
        const uint64_t payloadBytes = uint64_t(pesCount) * 60000;
        EXPECT_GE(probed[0], payloadBytes / 2) << "the search looked at too few of the random bytes";
        EXPECT_LE(probed[0], 2 * payloadBytes);
        EXPECT_LE(probed[1], 3 * probed[0]) << "random bytes " << probed[0] << " positions, DTS headers "
                                            << probed[1];
    }
}

// ---- The 700 ms limit, at its edge ----

// Twenty layer II PES packets whose PTS step by exactly 700 ms, or by 700 ms and one 90 kHz tick:
// a repetition period of 700 ms is allowed, one "more than 700 ms" is not. The AUDIOLIST row, the
// stream health line, the "VIOLATIONS" row and the log agree.
TEST(AudioScans, APtsStepOfExactly700MsIsNoErrorAndOneTickMoreIsOne)
{
    constexpr int kPes = 20;
    struct Case {
        const char* name;
        uint64_t step;
        const char* audioRow;
        const char* healthRow;
        size_t ptsErrorRows;
        const char* interval;
    };
    const Case cases[] = {
        {"exactly 700 ms", 63000, "Program 1 MPEG-1 Audio Stream (eng)|0x0101|20|layer II|48.0KHz|192|| p0",
         "PTS_error: 0| p0", 0, "63000 (+700ms)"},
        {"700 ms and one tick", 63001,
         "Program 1 MPEG-1 Audio Stream (eng)|0x0101|20|layer II|48.0KHz|192|19 PTS errors| p1",
         "PTS_error: 19 times PTS repetition period more than 700 ms| p1", 1, "63001 (+700ms) *PTS_Error*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsBuilder ts;
        audioProgram(ts, 0x03);
        for (int i = 0; i < kPes; ++i)
            ts.pes(kScannedPid, audioPes(layer2Frame(), 900000 + uint64_t(i) * c.step, 0xC0));
        ScanFolder out(audioOn);
        const std::string path = out.input("audio.ts");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(ts.bytes().data()), std::streamsize(ts.bytes().size()));
        ASSERT_EQ(out.scan(path), 1);
        EXPECT_EQ(out.views().rowTexts("AUDIOLIST"), std::vector<std::string>{c.audioRow});
        const std::vector<std::string> health = out.views().rowTexts("STREAMSTATS");
        EXPECT_EQ(std::count(health.begin(), health.end(), std::string(c.healthRow)), 1)
            << ::testing::PrintToString(health);
        EXPECT_EQ(rowsOfRule(out.views().rowTexts("VIOLATIONS"), "Audio.PTS_Error"), c.ptsErrorRows);
        std::vector<std::string> intervals(kPes, c.interval);
        intervals[0] = "0 (+0ms)";
        EXPECT_EQ(leafValues(readLog(out.streamFolder("audio.ts") + "/AUDIO/pid0x101/AudioStream.log"), "PTS Interval"),
                  intervals);
    }
}

// ---- The audio output limit of a scan ----

// Program 1 with audio PIDs 0x101 on (each with a language, "eng"), each carrying pesCount layer II
// PES packets whose PTS jump a second at every packet (each is logged with its error).
Bytes jumpingAudio(int pesCount, int pids)
{
    const Bytes frame = layer2Frame();
    const Bytes language = descriptor(0x0A, Bytes{'e', 'n', 'g', 0});
    std::vector<PmtStream> streams;
    for (int k = 0; k < pids; ++k)
        streams.push_back({0x03, uint16_t(kScannedPid + k), language});
    TsBuilder ts;
    for (int repeat = 0; repeat < 3; ++repeat) {
        ts.section(0x0000, pat(1, {{1, 0x0100}}));
        ts.section(0x0100, pmt(1, kScannedPid, {}, streams));
    }
    for (int i = 0; i < pesCount; ++i)
        for (int k = 0; k < pids; ++k)
            ts.pes(uint16_t(kScannedPid + k), audioPes(frame, 900000 + uint64_t(i) * 90000, 0xC0));
    return ts.bytes();
}

// Layer II PES packets whose PTS jump a second at every packet (each is logged with its error),
// on one audio PID or on two, scanned with an audio output limit of 64 KiB: at either length of
// the stream the logs and track files together stay within it and hold the same bytes, the log
// ends well-formed, and each PID has one row that counts what its log and track file did not
// take. The analysis itself runs to the end of the stream: every frame and PTS error is counted.
TEST(AudioScans, LogsAndTrackFilesStopAtTheScansAudioOutputLimitWithOneRowEach)
{
    constexpr uint64_t kLimit = 64 << 10;
    const Bytes frame = layer2Frame();
    struct Output {
        std::string log;
        std::string track;
        std::vector<LogLine> lines;  // of the log
    };
    struct Scan {
        std::vector<Output> outputs;  // per PID
        std::vector<std::string> limitRows;
        std::vector<std::string> audioRows;
    };
    const auto scan = [&](int pesCount, int pids) {
        EngineOptions options;
        options.audioOutputBytes = kLimit;
        ScanFolder out(audioOn, options);
        const std::string path = out.input("audio.ts");
        const Bytes bytes = jumpingAudio(pesCount, pids);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        EXPECT_EQ(out.scan(path), 1);
        Scan s;
        for (const char* pid : {"pid0x101", "pid0x102"}) {
            const std::string folder = out.streamFolder("audio.ts") + "/AUDIO/" + pid;
            if (std::filesystem::exists(folder))
                s.outputs.push_back({fileBytes(folder + "/AudioStream.log"), fileBytes(folder + "/audiotrack.mpa"),
                                     readLog(folder + "/AudioStream.log")});
        }
        for (const std::string& row : out.views().rowTexts("VIOLATIONS"))
            if (row.rfind("Audio.OutputLimit|", 0) == 0)
                s.limitRows.push_back(row);
        s.audioRows = out.views().rowTexts("AUDIOLIST");
        return s;
    };
    for (int pids : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << pids << " audio PIDs");
        std::vector<Output> first;
        for (int pesCount : {300, 600}) {
            SCOPED_TRACE(::testing::Message() << pesCount << " PES packets a PID");
            const Scan s = scan(pesCount, pids);
            ASSERT_EQ(s.outputs.size(), size_t(pids));
            uint64_t written = 0;
            std::vector<std::string> expectedRows;
            for (size_t k = 0; k < s.outputs.size(); ++k) {
                const Output& o = s.outputs[k];
                written += o.log.size() + o.track.size();
                EXPECT_TRUE(isBalancedTree(o.lines));
                EXPECT_EQ(o.track.size() % frame.size(), 0u) << "the track holds whole payloads only";
                const size_t logged = size_t(countOpened(o.lines, "PES"));
                // Which PID's outputs take the limit first is the handlers' threads' choice; one
                // PID alone takes it all.
                if (pids == 1) {
                    EXPECT_GT(logged, 0u);
                }
                EXPECT_LT(logged, size_t(pesCount));
                const std::string pid = k == 0 ? "0x101" : "0x102";
                expectedRows.push_back("Audio.OutputLimit|Program 1 (eng) pid " + pid + " audio: " +
                                       std::to_string(pesCount - logged) + " PES packets not logged and " +
                                       std::to_string(pesCount * frame.size() - o.track.size()) +
                                       " bytes not written to the track file, the scan's audio output limit (64 "
                                       "KiB) was reached| p0");
                EXPECT_EQ(s.audioRows[k], "Program 1 MPEG-1 Audio Stream (eng)|0x0" + pid.substr(2) + "|" +
                                              std::to_string(pesCount) + "|layer II|48.0KHz|192|" +
                                              std::to_string(pesCount - 1) + " PTS errors| p1");
            }
            EXPECT_LE(written, kLimit);
            EXPECT_GT(written, kLimit - 2 * pids * AudioStreamInfo::kLogEntryBytes);
            std::sort(expectedRows.begin(), expectedRows.end());
            std::vector<std::string> rows = s.limitRows;
            std::sort(rows.begin(), rows.end());
            EXPECT_EQ(rows, expectedRows);
            if (pids == 1) {
                // One PID: what is written is the same at either length.
                if (first.empty())
                    first = s.outputs;
                else {
                    EXPECT_EQ(s.outputs[0].log, first[0].log);
                    EXPECT_EQ(s.outputs[0].track, first[0].track);
                }
            }
        }
    }
}

// Many audio PIDs whose PES packets all jump a second share one small audio output limit: the
// logs are closed after the limit refused them their last entry, each with the closing lines of
// its open PES packet and of its root. Those lines are taken with the entry that left them open,
// so the logs and track files of every PID together stay within the limit, every log complete.
TEST(AudioScans, ManyPidsEndTheirLogsWithinTheScansAudioOutputLimit)
{
    constexpr uint64_t kLimit = 96 << 10;
    constexpr int kPids = 24;
    constexpr int kPesPerPid = 24;
    EngineOptions options;
    options.audioOutputBytes = kLimit;
    ScanFolder out(audioOn, options);
    const std::string path = out.input("audio.ts");
    const Bytes bytes = jumpingAudio(kPesPerPid, kPids);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_EQ(out.scan(path), 1);

    uint64_t written = 0;
    size_t logs = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out.streamFolder("audio.ts") + "/AUDIO")) {
        if (!entry.is_regular_file())
            continue;
        written += entry.file_size();
        if (entry.path().filename() == "AudioStream.log") {
            ++logs;
            EXPECT_TRUE(isBalancedTree(readLog(entry.path().string()))) << entry.path();
        }
    }
    EXPECT_GT(logs, 0u);
    EXPECT_LE(written, kLimit);
    EXPECT_GT(written, kLimit - kPids * AudioStreamInfo::kLogEntryBytes);
    // One row for each PID whose log or track file was refused something (which PIDs, the
    // handlers' threads decide).
    const size_t rows = rowsOfRule(out.views().rowTexts("VIOLATIONS"), "Audio.OutputLimit");
    EXPECT_GT(rows, 0u);
    EXPECT_LE(rows, size_t(kPids));
}

}  // namespace
}  // namespace orv::test
