// Audio handlers in whole-engine scans of generated streams, read where the user reads them: the
// AUDIOLIST row, the "VIOLATIONS" rows and "AudioStream.log". PES packets lost on the way (packets
// missing from the capture) must not show as gaps in the stream's time stamps, while a gap in the
// time stamps that arrived must, with its real distance; and a stream of unnamed coding whose
// bytes announce frames too long for the handler must cost no more than any other bytes.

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

}  // namespace
}  // namespace orv::test
