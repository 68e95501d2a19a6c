#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/demux/TsDemux.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/runtime/MemoryPool.h"
#include "engine/core/runtime/Platform.h"
#include "engine/core/scan/TableQueue.h"
#include "engine/core/sicache/CachedSIDatabase.h"
#include "engine/core/sicache/EarlyPmtSections.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/core/sicache/SICache.h"
#include "engine/core/sicache/SectionPacer.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "tests/support/MemoryPacketSource.h"
#include "tests/support/SectionBuilder.h"
#include "tests/support/Signal.h"
#include "tests/support/TsBuilder.h"

namespace orv {
namespace {

char kPatLabel[] = "PAT";
char kPmtLabel[] = "PMT";

// A PAT of programs 1..count followed at once, in the very next packets, by each program's PMT,
// every table once: a PMT PID read one packet late misses its table for good.
test::TsBuilder patThenPmts(int count)
{
    std::vector<test::PatEntry> entries;
    for (int p = 1; p <= count; ++p)
        entries.push_back({static_cast<uint16_t>(p), static_cast<uint16_t>(0x100 + p)});
    test::TsBuilder ts;
    ts.section(0x0000, test::pat(1, entries));
    for (int p = 1; p <= count; ++p)
        ts.section(static_cast<uint16_t>(0x100 + p),
                   test::pmt(static_cast<uint16_t>(p), static_cast<uint16_t>(0x200 + p), {},
                             {{0x02, static_cast<uint16_t>(0x300 + p)}}));
    ts.nullPackets(4);
    return ts;
}

// Each program's PMT, then the PAT of programs 1..count, then at once a new version of program 1's
// PMT, every section once: the PMTs are known only from before the PAT.
test::TsBuilder pmtsThenPat(int count)
{
    std::vector<test::PatEntry> entries;
    test::TsBuilder ts;
    for (int p = 1; p <= count; ++p) {
        entries.push_back({static_cast<uint16_t>(p), static_cast<uint16_t>(0x100 + p)});
        ts.section(static_cast<uint16_t>(0x100 + p),
                   test::pmt(static_cast<uint16_t>(p), static_cast<uint16_t>(0x200 + p), {},
                             {{0x02, static_cast<uint16_t>(0x300 + p)}}));
    }
    ts.section(0x0000, test::pat(1, entries));
    ts.section(0x0101, test::pmt(1, 0x201, {}, {{0x02, 0x301}}, test::SectionHeader{.version = 1}));
    ts.nullPackets(4);
    return ts;
}

// The demultiplexer with its read thread over the stream, the filters, the SI cache with what
// keeps the PMT sections before the first PAT, and the pacer, and a consumer thread that does what
// the searcher does with a PAT: after a delay (a slow listener) it asks for the PMT of every
// program.
struct PacedScan {
    explicit PacedScan(const test::TsBuilder& ts, std::chrono::milliseconds listenerDelay)
        : source(ts.bytes()), delay(listenerDelay)
    {
        SICache& cache = *database.cache();
        cache.setEarlyPmts(&early);
        cache.readPmtsFrom(&demux.router());
        cache.onTuneBegins();
        cache.onTuneDone();
        queue.setWorkGate(&pacer.tableWork());
        consumer = std::thread([this] { consume(); });
        requests.push_back(database.requestPat(3, &queue, kPatLabel));
    }

    ~PacedScan()
    {
        demux.stop();
        queue.close();
        queue.clear();
        consumer.join();
        for (TableRequest* request : requests) {
            request->cancel();
            request->release();
        }
    }

    std::vector<std::string> run()
    {
        demux.start();
        EXPECT_TRUE(source.waitUntilConsumed(10000));
        EXPECT_EQ(database.drain(), 0);
        queue.waitIdle();
        return log;
    }

    void consume()
    {
        while (std::optional<TableQueue::Item> item = queue.pop()) {
            if (auto* pat = dynamic_cast<PatTable*>(item->table)) {
                log.push_back("PAT " + std::to_string(pat->getProgramCount()));
                std::this_thread::sleep_for(delay);
                for (uint32_t p = 1; p <= pat->getProgramCount(); ++p)
                    requests.push_back(database.requestPmt(static_cast<uint16_t>(p), 3, &queue, kPmtLabel));
            } else if (auto* pmt = dynamic_cast<PmtTable*>(item->table)) {
                log.push_back("PMT " + std::to_string(pmt->getProgramNumber()) + " v" +
                              std::to_string(pmt->getVersionNumber()));
            }
            item->table->release();
            queue.done();
        }
    }

    test::MemoryPacketSource source;
    std::chrono::milliseconds delay;
    Platform platform;
    TsDemux demux{&source, nullptr, nullptr, nullptr};
    std::unique_ptr<PidFilterManager> manager = PidFilterManager::create(&demux);
    std::unique_ptr<FilterFacility> facility = FilterFacility::create(&platform, manager.get());
    ReceiverProfile profile;
    MemoryPool pool{"SIDatabase0", 1 << 20};
    EarlyPmtSections early{&demux.router()};  // outlives the cache
    CachedSIDatabase database{profile, facility.get(), &platform, nullptr, nullptr, &pool};
    SectionPacer pacer{demux, *manager, *database.cache()};
    TableQueue queue;
    std::vector<TableRequest*> requests;  // changed only by the consumer until it is joined
    std::vector<std::string> log;
    std::thread consumer;
};

std::vector<std::string> expectedLog(int programs)
{
    std::vector<std::string> log{"PAT " + std::to_string(programs)};
    for (int p = 1; p <= programs; ++p)
        log.push_back("PMT " + std::to_string(p) + " v0");
    return log;
}

struct PacingCase {
    const char* name;
    int programs;
    int listenerDelayMs;
};

class SectionPacerCases : public ::testing::TestWithParam<PacingCase> {};

TEST_P(SectionPacerCases, APmtRightAfterItsPatIsCaughtHoweverSlowTheListener)
{
    const PacingCase& c = GetParam();
    const test::TsBuilder ts = patThenPmts(c.programs);
    for (int round = 0; round < 3; ++round) {
        PacedScan scan(ts, std::chrono::milliseconds(c.listenerDelayMs));
        EXPECT_EQ(scan.run(), expectedLog(c.programs)) << "round " << round;
        EXPECT_EQ(scan.pacer.handOffTimeouts(), 0u);
    }
}

// The PMTs sent before the PAT reach the PAT's consumer once it asked for them, in program order,
// and before the packet after the PAT is routed: the new version of program 1 sent there comes
// after them, on every run however slow the listener.
TEST_P(SectionPacerCases, PmtsSentBeforeThePatComeRightAfterIt)
{
    const PacingCase& c = GetParam();
    const test::TsBuilder ts = pmtsThenPat(c.programs);
    std::vector<std::string> expected = expectedLog(c.programs);
    expected.push_back("PMT 1 v1");
    for (int round = 0; round < 3; ++round) {
        PacedScan scan(ts, std::chrono::milliseconds(c.listenerDelayMs));
        EXPECT_EQ(scan.run(), expected) << "round " << round;
        EXPECT_EQ(scan.pacer.handOffTimeouts(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Pacing, SectionPacerCases,
                         ::testing::Values(PacingCase{"OneProgramFastListener", 1, 0},
                                           PacingCase{"OneProgramSlowListener", 1, 30},
                                           PacingCase{"ManyProgramsSlowListener", 40, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// The searcher's queue, saying when the cache handed it a table.
class NotingQueue final : public TableSink {
public:
    int deliverTable(void* sinkArg, void* source, TableObject* table) override
    {
        const int result = queue.deliverTable(sinkArg, source, table);
        delivered.raise();
        return result;
    }
    int deliverStatus(void* sinkArg, void* source, int32_t status) override
    {
        return queue.deliverStatus(sinkArg, source, status);
    }

    TableQueue queue;
    test::Signal delivered;
};

// A consumer that never finishes its table must not keep the demultiplexer from stopping.
TEST(SectionPacer, StoppingTheDemultiplexerEndsAWaitForAStuckConsumer)
{
    const test::TsBuilder ts = patThenPmts(2);
    test::MemoryPacketSource source(ts.bytes());
    Platform platform;
    TsDemux demux{&source, nullptr, nullptr, nullptr};
    auto manager = PidFilterManager::create(&demux);
    auto facility = FilterFacility::create(&platform, manager.get());
    ReceiverProfile profile;
    MemoryPool pool{"SIDatabase0", 1 << 20};
    CachedSIDatabase database{profile, facility.get(), &platform, nullptr, nullptr, &pool};
    SectionPacer pacer{demux, *manager, *database.cache()};
    database.cache()->onTuneBegins();
    database.cache()->onTuneDone();
    NotingQueue searcher;  // nobody pops it
    TableQueue& queue = searcher.queue;
    queue.setWorkGate(&pacer.tableWork());
    TableRequest* request = database.requestPat(3, &searcher, kPatLabel);
    demux.start();
    ASSERT_TRUE(searcher.delivered.waitFor(std::chrono::seconds(20)));
    ASSERT_EQ(pacer.tableWork().outstanding(), 1u);
    // The PMT packets are still unrouted: the demultiplexer waits for the PAT's consumer.
    EXPECT_LT(source.packetsHandedOut(), ts.packetCount());
    demux.stop();
    EXPECT_FALSE(demux.running());
    queue.clear();
    EXPECT_EQ(pacer.tableWork().outstanding(), 0u);
    request->cancel();
    request->release();
}

}  // namespace
}  // namespace orv
