// The program extractor in whole scans of generated streams: the file holds exactly the input's
// packets of the chosen program's video and audio PIDs that follow the PMT which chose it, in
// order, on every run, however slow the searcher or the disk.

#include "DumperKit.h"
#include "engine/core/common/EngineSettings.h"
#include "engine/handlers/sections/ProgramExtractor.h"
#include "support/ScanFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace orv::test {
namespace {

constexpr uint16_t kProgram = 5;
constexpr uint16_t kPmtPid = 0x0050;

Bytes subtitlingDescriptor()
{
    return descriptor(0x59, Bytes{'e', 'n', 'g', 0x10, 0x00, 0x01, 0x00, 0x01});
}

// A and V packets of every listed PID, one round.
void avRound(TsBuilder& ts, const std::vector<uint16_t>& pids, int round)
{
    for (uint16_t pid : pids) {
        PacketFields f;
        f.pid = pid;
        f.pusi = round % 4 == 0;
        f.payload.assign(184, uint8_t(round * 7 + pid));
        ts.packet(f);
    }
}

struct Generated {
    TsBuilder ts;
    size_t pmtPacket = 0;  // index of the packet that completes the choosing PMT
};

// PAT; PIDs 0x501 to 0x504 already flowing; the PMT of program 5 (video 0x501, audio 0x502 and
// 0x503, subtitles 0x504); more packets; a second PMT version that adds audio 0x505; more packets.
Generated fiveProgramStream()
{
    Generated g;
    const std::vector<uint16_t> flowing = {0x501, 0x502, 0x503, 0x504, 0x505};
    g.ts.section(0x0000, pat(1, {{kProgram, kPmtPid}}));
    for (int round = 0; round < 5; ++round)
        avRound(g.ts, flowing, round);
    const std::vector<PmtStream> streams = {
        {0x02, 0x501}, {0x03, 0x502}, {0x04, 0x503}, {0x06, 0x504, subtitlingDescriptor()}};
    g.ts.section(kPmtPid, pmt(kProgram, 0x501, {}, streams));
    g.pmtPacket = g.ts.packetCount() - 1;
    for (int round = 5; round < 60; ++round)
        avRound(g.ts, flowing, round);
    std::vector<PmtStream> more = streams;
    more.push_back({0x03, 0x505});
    SectionHeader v1;
    v1.version = 1;
    g.ts.section(kPmtPid, pmt(kProgram, 0x501, {}, more, v1));
    for (int round = 60; round < 120; ++round)
        avRound(g.ts, flowing, round);
    return g;
}

// The input's packets of those PIDs after the packet at index `after`.
std::string packetsAfter(const TsBuilder& ts, size_t after, const std::set<uint16_t>& pids)
{
    std::string bytes;
    for (size_t i = after + 1; i < ts.packets().size(); ++i) {
        const Packet& p = ts.packets()[i];
        const uint16_t pid = uint16_t(((p[1] & 0x1F) << 8) | p[2]);
        if (pids.count(pid) != 0)
            bytes.append(reinterpret_cast<const char*>(p.data()), p.size());
    }
    return bytes;
}

auto choose(uint16_t program)
{
    return [program](Engine& engine) { engine.setPidFilter(&program, 1); };
}

// Delays the searcher when the file is made and the disk at every write.
class SlowSinks final : public PacketSinkMaker {
public:
    SlowSinks(std::chrono::milliseconds atCreate, std::chrono::microseconds perWrite)
        : atCreate_(atCreate), perWrite_(perWrite)
    {
    }
    std::unique_ptr<PacketSink> create(const std::string& path) override
    {
        std::this_thread::sleep_for(atCreate_);
        return std::make_unique<Slow>(FileSink::create(path), perWrite_);
    }

private:
    class Slow final : public PacketSink {
    public:
        Slow(std::unique_ptr<FileSink> file, std::chrono::microseconds delay) : file_(std::move(file)), delay_(delay) {}
        int write(const uint8_t* bytes, size_t length) override
        {
            std::this_thread::sleep_for(delay_);
            return file_->write(bytes, length);
        }
        int close() override { return file_->close(); }

    private:
        std::unique_ptr<FileSink> file_;
        std::chrono::microseconds delay_;
    };
    std::chrono::milliseconds atCreate_;
    std::chrono::microseconds perWrite_;
};

TEST(ProgramExtractor, CopiesTheVideoAndAudioPacketsThatFollowTheChoosingPmtOnEveryRun)
{
    const Generated g = fiveProgramStream();
    const std::string expected = packetsAfter(g.ts, g.pmtPacket, {0x501, 0x502, 0x503});
    ASSERT_EQ(expected.size() % 188, 0u);
    ASSERT_EQ(expected.size() / 188, 115u * 3);

    struct Run {
        const char* name;
        std::chrono::milliseconds searcherDelay;
        std::chrono::microseconds diskDelay;
    } runs[] = {
        {"fast", std::chrono::milliseconds(0), std::chrono::microseconds(0)},
        {"fast again", std::chrono::milliseconds(0), std::chrono::microseconds(0)},
        {"slow searcher", std::chrono::milliseconds(150), std::chrono::microseconds(0)},
        {"slow disk", std::chrono::milliseconds(0), std::chrono::microseconds(2000)},
    };
    for (const Run& run : runs) {
        SlowSinks sinks(run.searcherDelay, run.diskDelay);
        EngineOptions options;
        options.extractSinks = &sinks;
        ScanFolder out(choose(kProgram), options);
        const std::string input = g.ts.writeFile(out.input("five.ts"));
        ASSERT_EQ(out.scan(input), 1) << run.name;
        const std::string file = out.streamFolder("five.ts") + "/EXTRACT/Program5.mpeg";
        EXPECT_EQ(fileText(file), expected) << run.name;
        EXPECT_EQ(filesBelow(out.streamFolder("five.ts") + "/EXTRACT"), std::set<std::string>{"Program5.mpeg"})
            << run.name;
    }
}

TEST(ProgramExtractor, NoProgramChosenOrAnAbsentOneMakesNoFile)
{
    const Generated g = fiveProgramStream();
    for (const auto& settings : {std::function<void(Engine&)>{}, std::function<void(Engine&)>(choose(7))}) {
        ScanFolder out(settings);
        const std::string input = g.ts.writeFile(out.input("five.ts"));
        ASSERT_EQ(out.scan(input), 1);
        EXPECT_FALSE(std::filesystem::exists(out.streamFolder("five.ts") + "/EXTRACT"));
        EXPECT_EQ(out.engine().programExtractor()->handlerCount(), 0u);
    }
}

// The input name is data: a "%" in it is copied, never read as a format.
TEST(ProgramExtractor, AnInputNameWithPercentSignsGetsItsFileInItsOwnFolder)
{
    const Generated g = fiveProgramStream();
    ScanFolder out(choose(kProgram));
    const std::string name = "a%sb%n%d.ts";
    const std::string input = g.ts.writeFile(out.input(name));
    ASSERT_EQ(out.scan(input), 1);
    EXPECT_EQ(namesIn(out.demux()), std::set<std::string>{name});
    EXPECT_EQ(fileText(out.streamFolder(name) + "/EXTRACT/Program5.mpeg"),
              packetsAfter(g.ts, g.pmtPacket, {0x501, 0x502, 0x503}));
}

TEST(ProgramExtractor, MoreThanThirtyTwoStreamsCopyTheFirstThirtyTwoInLoopOrder)
{
    TsBuilder ts;
    ts.section(0x0000, pat(1, {{kProgram, kPmtPid}}));
    std::vector<PmtStream> streams;
    std::vector<uint16_t> pids;
    for (uint16_t i = 0; i < 40; ++i) {
        streams.push_back({uint8_t(i % 2 == 0 ? 0x03 : 0x1B), uint16_t(0x600 + i)});
        pids.push_back(uint16_t(0x600 + i));
    }
    ts.section(kPmtPid, pmt(kProgram, 0x600, {}, streams));
    const size_t pmtPacket = ts.packetCount() - 1;
    for (int round = 0; round < 10; ++round)
        avRound(ts, pids, round);
    ScanFolder out(choose(kProgram));
    ASSERT_EQ(out.scan(ts.writeFile(out.input("forty.ts"))), 1);
    std::set<uint16_t> first32(pids.begin(), pids.begin() + 32);
    EXPECT_EQ(fileText(out.streamFolder("forty.ts") + "/EXTRACT/Program5.mpeg"), packetsAfter(ts, pmtPacket, first32));
}

}  // namespace
}  // namespace orv::test
