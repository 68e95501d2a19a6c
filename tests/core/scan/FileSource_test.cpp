#include "engine/core/scan/FileSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/TempFolder.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/core/runtime/Timing.h"
#include "engine/model/timing/TableRepetitionMonitor.h"
#include "engine/core/scan/InputFileList.h"
#include "engine/core/scan/PacketRingBuffer.h"
#include "engine/core/scan/VirtualFrontend.h"
#include "engine/core/runtime/Platform.h"
#include "support/Signal.h"
#include "support/TsBuilder.h"

namespace orv {
namespace {

// The percents a file of `size` bytes reports while it is read in 8192-byte blocks.
std::vector<int> tenthsWhileReading(uint64_t size)
{
    std::vector<int> percents;
    int stage = 0;
    for (uint64_t read = 0; read < size;) {
        read += std::min<uint64_t>(FileSource::kBlockSize, size - read);
        const int next = FileSource::nextStage(size, read, stage);
        if (next != stage)
            percents.push_back(next * 10);
        stage = next;
    }
    return percents;
}

TEST(FileSourceProgress, ReportsAtMostOneTenthPerBlock)
{
    struct Case {
        uint64_t size;
        std::vector<int> percents;
    };
    const Case cases[] = {
        {100, {10}},
        {8192, {10}},
        {8193, {10, 20}},
        // 11 blocks pass one tenth each from the second on, the last one the tenth.
        {11 * 8192, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        // A size divisible by 10 never passes its last threshold: the end report brings 100.
        {1000000, {10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {1000001, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        // Three blocks can pass only three tenths.
        {3 * 8192, {10, 20, 30}},
        {5, {10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tenthsWhileReading(c.size), c.percents) << c.size;
}

// Drains a ring the way the demultiplexer does, counting packets and keeping their bytes. Each
// packet may take a while to "route" (perPacket), and held keeps the consumer routing its packet
// until release() (a demultiplexer stuck in its routing).
class RingConsumer {
public:
    explicit RingConsumer(PacketRingBuffer& ring, std::chrono::milliseconds perPacket = {}, bool held = false)
        : ring_(ring), perPacket_(perPacket), held_(held), thread_([this] { run(); })
    {
    }
    ~RingConsumer() { stop(); }
    void stop()
    {
        if (!thread_.joinable())
            return;
        release();
        stop_.store(true);
        ring_.wake();
        thread_.join();
    }
    void release() { held_.store(false); }
    int packets() const { return packets_.load(); }
    bool routing() const { return routing_.load(); }
    // Once stopped.
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    void run()
    {
        const uint8_t* packet = nullptr;
        uint8_t length = 0;
        while (!stop_.load()) {
            if (ring_.getNextPacket(&packet, &length) == 0) {
                ring_.waitForPacket(1000);
                continue;
            }
            routing_.store(true);
            ++packets_;
            bytes_.insert(bytes_.end(), packet, packet + length);
            std::this_thread::sleep_for(perPacket_);
            while (held_.load() && !stop_.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            routing_.store(false);
        }
    }
    PacketRingBuffer& ring_;
    std::chrono::milliseconds perPacket_;
    std::atomic<bool> held_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> routing_{false};
    std::atomic<int> packets_{0};
    std::vector<uint8_t> bytes_;
    std::thread thread_;
};

struct Reports {
    std::mutex mutex;
    std::vector<std::pair<int, int>> calls;
    std::condition_variable ended;
    bool end = false;

    FileSource::Callback callback()
    {
        return [this](int32_t code, int32_t value) {
            std::lock_guard lock(mutex);
            calls.emplace_back(code, value);
            if (code == FileSource::kInputEnded) {
                end = true;
                ended.notify_all();
            }
        };
    }
    void waitEnd()
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return end; });
    }
};

// Bytes that differ from place to place, with a sync byte at every packet start.
std::vector<uint8_t> patternBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = i % 188 == 0 ? 0x47 : static_cast<uint8_t>((i * 7919) >> 8);
    return bytes;
}

std::string writeBytes(const test::TempFile& file, size_t size)
{
    std::ofstream out(file.path(), std::ios::binary);
    const std::vector<uint8_t> bytes = patternBytes(size);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    return file.path();
}

TEST(FileSource, ReadsTheWholeFileIntoTheRingThenReportsTheEndOnce)
{
    struct Case {
        size_t size;
        std::vector<std::pair<int, int>> reports;
    };
    const Case cases[] = {
        {100, {{1, 10}, {1, 100}, {0, 0}}},
        {8193, {{1, 10}, {1, 20}, {1, 100}, {0, 0}}},
        // One read of the file, progress still in 8192-byte steps.
        {65537, {{1, 10}, {1, 20}, {1, 30}, {1, 40}, {1, 50}, {1, 60}, {1, 70}, {1, 80}, {1, 90}, {1, 100}, {0, 0}}},
        {1000000, {{1, 10}, {1, 20}, {1, 30}, {1, 40}, {1, 50}, {1, 60}, {1, 70}, {1, 80}, {1, 90}, {1, 100}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        test::TempFile file("source-" + std::to_string(c.size) + ".ts");
        writeBytes(file, c.size);
        PacketRingBuffer ring(nullptr);
        RingConsumer consumer(ring);
        FileSource source(&ring, nullptr);
        Reports reports;
        source.setProgressCallback(reports.callback());
        ASSERT_EQ(source.open(file.path().c_str()), 0);
        EXPECT_EQ(source.fileSize(), c.size);
        ASSERT_EQ(source.start(), 0);
        EXPECT_EQ(source.start(), -1) << "one reader at a time";
        reports.waitEnd();
        EXPECT_EQ(ring.getBytesWritten(), static_cast<int32_t>(c.size)) << "every byte reached the ring";
        // The end comes after the drain: every whole packet has been handed out, in file order.
        consumer.stop();
        std::vector<uint8_t> expected = patternBytes(c.size);
        expected.resize(c.size - c.size % 188);
        EXPECT_TRUE(consumer.bytes() == expected);
        EXPECT_EQ(source.close(), 0);
        EXPECT_EQ(reports.calls, c.reports) << "the end is reported once, also after close";
    }
}

TEST(FileSource, AReadErrorIsPrintedAndEndsTheInput)
{
    timing::ScopedScale fast(0.001);  // nothing drains the ring
    test::TempFolder temp;
    const std::string folder = temp.path() + "/unreadable";
    std::filesystem::create_directories(folder);
    PacketRingBuffer ring(nullptr);
    FileSource source(&ring, nullptr);
    Reports reports;
    source.setProgressCallback(reports.callback());
    // A folder opens for reading but every read fails.
    ASSERT_EQ(source.open(folder.c_str()), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(source.start(), 0);
    reports.waitEnd();
    source.close();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("orvane: Read error in " + folder + " at byte 0", 0), 0u) << printed;
    EXPECT_EQ(reports.calls.back(), std::make_pair(0, 0));
}

TEST(FileSource, AnAbortBeforeTheReaderStartsIsNotLost)
{
    test::TempFile file("abort-early.ts");
    writeBytes(file, 50000);
    PacketRingBuffer ring(nullptr);
    FileSource source(&ring, nullptr);
    Reports reports;
    source.setProgressCallback(reports.callback());
    ASSERT_EQ(source.open(file.path().c_str()), 0);
    source.abortInput();
    EXPECT_EQ(source.start(), -1);
    EXPECT_EQ(ring.getBytesWritten(), 0);
    // Nothing read: the input ends at 0 percent, as stopped.
    EXPECT_EQ(reports.calls, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {0, 0}}));
    source.clearAbort();
    ASSERT_EQ(source.open(file.path().c_str()), 0);
    EXPECT_EQ(source.start(), 0) << "the next scan reads again";
    source.close();
}

TEST(FileSource, TwoClosersAtOnceJoinTheReaderOnce)
{
    // A file larger than the ring and no consumer: the reader waits on the full ring until closed.
    test::TempFile file("two-closers.ts");
    writeBytes(file, 2 * PacketRingBuffer::kCapacity);
    for (int round = 0; round < 20; ++round) {
        PacketRingBuffer ring(nullptr);
        FileSource source(&ring, nullptr);
        Reports reports;
        source.setProgressCallback(reports.callback());
        ASSERT_EQ(source.open(file.path().c_str()), 0);
        ASSERT_EQ(source.start(), 0);
        std::thread abortThread([&] { source.abortInput(); });
        source.close();
        abortThread.join();
        EXPECT_EQ(std::count(reports.calls.begin(), reports.calls.end(), std::make_pair(0, 0)), 1);
        EXPECT_EQ(ring.pending(), 0) << "closing drops what the ring held";
    }
}

// An input stopped before its end (an abort) is reported ended only once the demultiplexer no
// longer routes a packet of it: what the routing feeds (statistics, PCR figures, dumps) is then
// read and closed with nothing writing to it. A demultiplexer that never comes back is waited for
// at most the stop limit.
TEST(FileSource, AnInputStoppedBeforeItsEndEndsOnceTheDemultiplexerStoppedRoutingIt)
{
    struct Case {
        const char* name;
        size_t fileBytes;
        bool router;
        bool held;
    };
    const Case cases[] = {
        {"a router busy with a packet, the reader on a full ring", 4 * PacketRingBuffer::kCapacity, true, false},
        {"a router busy with a packet, the reader draining the end of the file", 188 * 100, true, false},
        {"no router at all", 4 * PacketRingBuffer::kCapacity, false, false},
        {"a router that never comes back", 4 * PacketRingBuffer::kCapacity, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFile file("stopped-early.ts");
        writeBytes(file, c.fileBytes);
        // Short only where it is reached: a router that comes back is waited for, however busy
        // the machine.
        timing::readerStopLimit.set(c.held ? std::chrono::milliseconds(300) : std::chrono::milliseconds(30000));
        PacketRingBuffer ring(nullptr);
        std::optional<RingConsumer> router;
        if (c.router)
            router.emplace(ring, std::chrono::milliseconds(20), c.held);
        FileSource source(&ring, nullptr);
        Reports reports;
        std::atomic<int> routingAtEnd{-1};
        source.setProgressCallback([&](int32_t code, int32_t value) {
            if (code == FileSource::kInputEnded)
                routingAtEnd = router && router->routing() ? 1 : 0;
            reports.callback()(code, value);
        });
        ASSERT_EQ(source.open(file.path().c_str()), 0);
        ASSERT_EQ(source.start(), 0);
        if (router) {
            EXPECT_TRUE(test::eventually([&] { return router->packets() != 0; }));
        }
        const auto start = std::chrono::steady_clock::now();
        source.abortInput();
        const auto waited = std::chrono::steady_clock::now() - start;
        reports.waitEnd();
        if (!c.held) {
            EXPECT_EQ(routingAtEnd.load(), 0) << "the end came while a packet was still being routed";
        } else {
            // It waited its limit for the router, and then gave up (a reader that waited for good
            // would never get here).
            EXPECT_GE(waited, std::chrono::milliseconds(300));
        }
        timing::readerStopLimit.restore();
    }
}

TEST(InputFileList, RegistersPathsUnderFrequencies)
{
    InputFileList list(nullptr, nullptr, nullptr);
    EXPECT_EQ(list.add(474000, std::string(255, 'a').c_str()), 0);
    EXPECT_EQ(list.add(474000, std::string(256, 'a').c_str()), -1);
    EXPECT_EQ(list.add(474000, nullptr), -1);
    EXPECT_STREQ(list.currentPath(), "");
    EXPECT_EQ(list.select(474000), -1) << "no file source yet";

    PacketRingBuffer ring(nullptr);
    list.open(&ring);
    test::TempFile first("list-first.ts");
    test::TempFile second("list-second.ts");
    writeBytes(first, 188);
    writeBytes(second, 188);
    EXPECT_EQ(list.add(474000, first.path().c_str()), 0);
    EXPECT_EQ(list.add(474000, second.path().c_str()), 0);  // replaces the entry
    EXPECT_EQ(list.select(482000), -1);
    EXPECT_STREQ(list.currentPath(), "");
    EXPECT_EQ(list.select(474000), 0);
    EXPECT_EQ(std::string(list.currentPath()), second.path());
    list.stop();
    EXPECT_STREQ(list.currentPath(), "");

    list.clear();
    for (int i = 0; i < InputFileList::kMaxEntries; ++i)
        EXPECT_EQ(list.add(i, "x.ts"), 0);
    EXPECT_EQ(list.add(1000, "x.ts"), -1) << "69 entries at most";
}

class RecordingFrontendListener final : public FrontendListener {
public:
    int onInputEvent(int32_t event, VirtualFrontend*, int32_t value) override
    {
        {
            std::lock_guard lock(mutex);
            events.emplace_back(event, value);
        }
        changed.notify_all();
        return 0;
    }
    void waitFor(int event)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
            return std::any_of(events.begin(), events.end(), [&](auto& e) { return e.first == event; });
        });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> events;
};

// An input stopped before its end ends at the percent of the file read, not at 100, and says it
// was stopped; the input file list relays only the progress and the end (what a stopped scan
// covered is what was routed, which the stream clock counts).
TEST(FileSource, AnInputStoppedBeforeItsEndEndsAtThePercentRead)
{
    // Five rings' worth and no consumer: the reader stops on the full ring at the latest.
    test::TempFile file("stopped-percent.ts");
    const size_t size = 5 * PacketRingBuffer::kCapacity;
    writeBytes(file, size);
    for (bool throughTheList : {false, true}) {
        SCOPED_TRACE(throughTheList ? "input file list" : "file source");
        PacketRingBuffer ring(nullptr);
        PidStatistics statistics;
        auto monitor = newTableRepetitionMonitor(&statistics);
        InputFileList list(nullptr, nullptr, monitor.get());
        list.open(&ring);
        FileSource source(&ring, nullptr);
        Reports reports;
        // Stopped once the first tenth is read: the reader then goes on until the ring is full.
        std::mutex mutex;
        std::condition_variable tenth;
        bool tenthRead = false;  // the first report is the first tenth
        auto callback = [&, record = reports.callback()](int32_t code, int32_t value) {
            record(code, value);
            std::lock_guard lock(mutex);
            tenthRead = true;
            tenth.notify_all();
        };
        if (throughTheList) {
            list.setProgressCallback(callback);
            ASSERT_EQ(list.add(1, file.path().c_str()), 0);
            ASSERT_EQ(list.select(1), 0);
            ASSERT_EQ(list.start(), 0);
        } else {
            source.setProgressCallback(callback);
            ASSERT_EQ(source.open(file.path().c_str()), 0);
            ASSERT_EQ(source.start(), 0);
        }
        {
            std::unique_lock lock(mutex);
            tenth.wait(lock, [&] { return tenthRead; });
        }
        if (throughTheList)
            list.stopAndForget();
        else
            source.abortInput();
        reports.waitEnd();
        const auto& calls = reports.calls;
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.back(), std::make_pair(0, 0));
        // The end: the percent read, the stop (the file source's own report only), the end.
        const std::pair<int, int> last = calls[calls.size() - (throughTheList ? 2 : 3)];
        const int percent = last.second;
        EXPECT_EQ(last.first, FileSource::kProgress);
        EXPECT_GE(percent, 10);
        EXPECT_LE(percent, 21);  // at most a full ring
        if (throughTheList) {
            EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                    [](const std::pair<int, int>& c) { return c.first == FileSource::kInputStopped; }),
                      0)
                << "the stop is no report of the tuner's";
        } else {
            EXPECT_EQ(calls[calls.size() - 2], std::make_pair(int(FileSource::kInputStopped), percent));
        }
        for (const auto& [code, value] : calls)
            EXPECT_LT(value, 100) << code;
    }
}

TEST(VirtualFrontend, TuningSelectsTheInputOfTheFrequencyAndRelaysTheReader)
{
    timing::ScopedScale fast(0.001);
    Platform platform;
    InputFileList list(nullptr, nullptr, nullptr);
    PacketRingBuffer ring(nullptr);
    list.open(&ring);
    auto frontend = VirtualFrontend::create(&platform, &list);
    ASSERT_NE(frontend, nullptr);
    EXPECT_EQ(VirtualFrontend::create(nullptr, &list), nullptr);
    FrontendAdapter adapter(frontend.get());
    EXPECT_EQ(adapter.open(0), frontend.get());
    EXPECT_EQ(adapter.open(1), nullptr);
    EXPECT_TRUE(adapter.supports(4));
    EXPECT_FALSE(adapter.supports(2));
    EXPECT_STREQ(frontend->getTuningParameters()->getName(), "");
    EXPECT_EQ(frontend->getTuningParameters()->getPlpCount(), 1);

    RecordingFrontendListener listener;
    EXPECT_EQ(frontend->removeListener(&listener), -1);
    ASSERT_EQ(frontend->addListener(&listener), 0);
    TuneRequest request;
    request.setFrequency(474000);
    EXPECT_EQ(frontend->tune(&request), -1);
    EXPECT_FALSE(frontend->isLocked());
    EXPECT_EQ(listener.events, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));

    test::TempFile file("frontend.ts");
    writeBytes(file, 8193);
    list.add(474000, file.path().c_str());
    listener.events.clear();
    RingConsumer consumer(ring);
    EXPECT_EQ(frontend->tune(&request), 0);
    EXPECT_TRUE(frontend->isLocked());
    EXPECT_EQ(std::string(frontend->getTuningParameters()->getName()), file.path());
    ASSERT_EQ(frontend->start(), 0);
    listener.waitFor(FrontendListener::kInputEnded);
    frontend->stop();
    EXPECT_EQ(listener.events,
              (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 10}, {2, 20}, {2, 100}, {3, 0}}));
    EXPECT_EQ(frontend->removeListener(&listener), 0);
}

}  // namespace
}  // namespace orv
