// A scan aborted while the program extractor copies and hidden PIDs are dumped: every owner stops
// its handlers as the input ends, so nothing of that scan listens when the next one starts, and
// the next scan writes what a fresh engine writes.

#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/streams/HiddenPidTracker.h"
#include "engine/core/streams/StreamHandlerFactory.h"
#include "engine/handlers/sections/ProgramExtractor.h"
#include "support/ScanFolder.h"
#include "support/Signal.h"
#include "support/TsBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace orv::test {
namespace {

constexpr uint16_t kAbortProgram = 3;

// PAT, PMT of program 3 (video 0x301, audio 0x302), then many rounds of both PIDs and of the hidden
// PID 0x0700 (sections).
TsBuilder longStream()
{
    TsBuilder ts;
    ts.section(0x0000, pat(1, {{kAbortProgram, 0x0030}}));
    ts.section(0x0030, pmt(kAbortProgram, 0x0301, {}, {{0x02, 0x0301}, {0x03, 0x0302}}));
    for (int round = 0; round < 3000; ++round) {
        for (uint16_t pid : {0x0301, 0x0302}) {
            PacketFields f;
            f.pid = pid;
            f.payload.assign(184, uint8_t(round));
            ts.packet(f);
        }
        if (round % 10 == 0)
            ts.section(0x0700, privateShortSection(0x91, 30));
    }
    return ts;
}

// File sinks whose writes wait a little, so the scan is still running when it is aborted; writing
// is raised at the first write.
class PacedSinks final : public PacketSinkMaker {
public:
    std::unique_ptr<PacketSink> create(const std::string& path) override
    {
        return std::make_unique<Paced>(FileSink::create(path), writing);
    }
    Signal writing;

private:
    class Paced final : public PacketSink {
    public:
        Paced(std::unique_ptr<FileSink> file, Signal& writing) : file_(std::move(file)), writing_(writing) {}
        int write(const uint8_t* bytes, size_t length) override
        {
            writing_.raise();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            return file_->write(bytes, length);
        }
        int close() override { return file_->close(); }

    private:
        std::unique_ptr<FileSink> file_;
        Signal& writing_;
    };
};

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void extractAndDump(Engine& engine)
{
    const uint16_t program = kAbortProgram;
    engine.setPidFilter(&program, 1);
    engine.setHiddenPIDs(1);
}

TEST(AbortedScan, LeavesNoFilterOfItsHandlersAndTheNextScanWritesWhatAFreshEngineWrites)
{
    const TsBuilder ts = longStream();
    PacedSinks paced;
    EngineOptions options;
    options.extractSinks = &paced;
    ScanFolder out(extractAndDump, options);
    const std::string input = ts.writeFile(out.input("long.ts"));
    Engine& engine = out.engine();

    std::thread scanning([&] { EXPECT_EQ(out.scan(input), 1); });
    // The extractor copies its first packets: the scan has a long way to go.
    EXPECT_TRUE(paced.writing.waitFor(std::chrono::seconds(60)));
    engine.abort();
    scanning.join();

    PidFilterManager& manager = engine.streamHandlerFactory()->filterFacility()->manager();
    EXPECT_EQ(manager.demux().router().packetTapCount(), 0u) << "a tap of the aborted scan is still in place";
    EXPECT_FALSE(manager.hasChannel(0x0700)) << "a dumper of the aborted scan still listens";
    EXPECT_FALSE(engine.hiddenPidTracker()->workerRunning());

    // The next scan of the engine (no longer paced: the sink maker is the same, the abort is not)
    // against a fresh engine's scan.
    ASSERT_EQ(out.scan(input), 1);
    ScanFolder fresh(extractAndDump);
    ASSERT_EQ(fresh.scan(ts.writeFile(fresh.input("long.ts"))), 1);
    const std::string extracted = "/EXTRACT/Program3.mpeg";
    const std::string dumped = "/HIDDEN/pid0x700/Table0x91.txt";
    EXPECT_TRUE(readAll(out.streamFolder("long.ts") + extracted) == readAll(fresh.streamFolder("long.ts") + extracted));
    EXPECT_EQ(readAll(out.streamFolder("long.ts") + dumped), readAll(fresh.streamFolder("long.ts") + dumped));
    EXPECT_EQ(readAll(fresh.streamFolder("long.ts") + extracted).size(), 2u * 3000 * 188);
    EXPECT_EQ(manager.demux().router().packetTapCount(), 0u);
}

}  // namespace
}  // namespace orv::test
