#include "DemuxTestKit.h"
#include "engine/core/demux/RecordRing.h"
#include "engine/core/runtime/PointerQueue.h"
#include "support/MemoryPacketSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace orv {
namespace {

using namespace test;

TEST(RecordRing, WrappingRecordsReadBackByteForByte)
{
    RecordRing ring(1000);  // 1188 bytes
    uint32_t seed = 1;
    uint64_t written = 0, read = 0;
    std::vector<Bytes> inFlight;
    for (int round = 0; round < 400; ++round) {
        // Write as many records of varying size as fit, then read them all back.
        for (;;) {
            const size_t n = (seed = seed * 1103515245 + 12345) % 300;
            Bytes data(n);
            for (size_t i = 0; i < n; ++i)
                data[i] = uint8_t(seed >> (i % 24));
            RecordHeader h;
            h.length = uint32_t(n);
            h.pid = uint16_t(n);
            h.idCount = 2;
            h.ids[0] = 7;
            h.ids[1] = uint8_t(round);
            h.crcOk = uint8_t(n & 1);
            h.delayMs = uint16_t(round);
            if (!ring.tryWrite(h, data.data()))
                break;
            inFlight.push_back(std::move(data));
            ++written;
        }
        Bytes buffer(400);
        for (const Bytes& expected : inFlight) {
            RecordHeader h;
            uint32_t length = 0;
            ASSERT_EQ(ring.read(h, buffer.data(), buffer.size(), length), 0);
            ASSERT_EQ(length, expected.size());
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
            EXPECT_EQ(h.pid, expected.size());
            EXPECT_EQ(h.idCount, 2);
            EXPECT_EQ(h.ids[1], uint8_t(round));
            EXPECT_EQ(h.crcOk, expected.size() & 1);
            EXPECT_EQ(h.delayMs, round);
            ++read;
        }
        inFlight.clear();
        RecordHeader h;
        uint32_t length;
        EXPECT_EQ(ring.read(h, buffer.data(), buffer.size(), length), -1);
    }
    EXPECT_EQ(written, read);
    EXPECT_GT(written, 1000u);
}

// The writer announces its ring only while no announcement waits for the reader, which answers
// each announcement before it reads the ring empty. Raced on a small ring (the writer often waits
// for room, the reader often sleeps): every record reaches the reader once, in order, and the
// reader, which sleeps until announced, is never left asleep on a record (a lost announcement would
// leave it waiting here until the test gives up).
TEST(RecordRing, AnnouncedOnceUntilTheReaderAnswersWithoutLosingARecord)
{
    constexpr uint32_t kRecords = 20000;
    RecordRing ring(600);
    PointerQueue queue;
    int item = 0;
    ring.setNotifyTarget(&queue, &item);
    std::thread writer([&] {
        for (uint32_t i = 0; i < kRecords; ++i) {
            const uint8_t bytes[4] = {uint8_t(i >> 24), uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i)};
            RecordHeader h;
            h.length = 4 + i % 97;  // the number, then zero bytes
            std::vector<uint8_t> data(h.length);
            std::copy(bytes, bytes + 4, data.begin());
            ASSERT_EQ(ring.writeWaiting(h, data.data(), nullptr), RecordRing::WaitResult::Written);
        }
    });
    std::vector<uint32_t> seen;
    seen.reserve(kRecords);
    uint64_t announcements = 0;
    uint8_t buffer[128];
    while (seen.size() < kRecords) {
        void* taken = nullptr;
        if (queue.pop(std::chrono::seconds(10), taken) != 0)
            break;  // nothing announced for 10 s: a record was stranded
        ASSERT_EQ(taken, &item);
        ++announcements;
        ring.takeAnnouncement();
        RecordHeader h;
        uint32_t length = 0;
        while (ring.read(h, buffer, sizeof buffer, length) == 0)
            seen.push_back(uint32_t(buffer[0]) << 24 | uint32_t(buffer[1]) << 16 | uint32_t(buffer[2]) << 8 | buffer[3]);
    }
    writer.join();
    ASSERT_EQ(seen.size(), size_t(kRecords));
    for (uint32_t i = 0; i < kRecords; ++i)
        ASSERT_EQ(seen[i], i);
    EXPECT_LT(announcements, uint64_t(kRecords));
    EXPECT_EQ(queue.dropCount(), 0u);
}

// A new target is told of the records written after the change, even while an announcement of
// the old target was never answered; and no announcement is lost to a full queue for good.
TEST(RecordRing, AnnouncesAgainAfterATargetChangeOrALostAnnouncement)
{
    RecordRing ring(1000);
    PointerQueue first, second;
    int item = 0;
    const uint8_t data[8] = {};
    ring.setNotifyTarget(&first, &item);
    ASSERT_EQ(ring.writeRecord(data, 8, 0), 0);
    ASSERT_EQ(ring.writeRecord(data, 8, 0), 0);
    EXPECT_EQ(first.size(), 1u);  // the second record waits behind the first announcement
    ring.setNotifyTarget(&second, &item);
    ASSERT_EQ(ring.writeRecord(data, 8, 0), 0);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(first.size(), 1u);

    // A closed queue drops the announcement: the next record announces again.
    PointerQueue closed;
    ring.setNotifyTarget(&closed, &item);
    closed.close();
    ASSERT_EQ(ring.writeRecord(data, 8, 0), 0);
    closed.reopen();
    ASSERT_EQ(ring.writeRecord(data, 8, 0), 0);
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed.dropCount(), 1u);
    EXPECT_EQ(ring.recordsWritten(), 5u);
}

TEST(RecordRing, RecordLargerThanTheReaderBufferIsSkipped)
{
    RecordRing ring(1000);
    const Bytes a(300, 1), b(20, 2);
    ASSERT_EQ(ring.writeRecord(a.data(), uint32_t(a.size()), 1), 0);
    ASSERT_EQ(ring.writeRecord(b.data(), uint32_t(b.size()), 2), 0);
    Bytes buffer(100);
    RecordHeader h;
    uint32_t length = 99;
    EXPECT_EQ(ring.read(h, buffer.data(), buffer.size(), length), -1);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(ring.read(h, buffer.data(), buffer.size(), length), 0);
    EXPECT_EQ(length, 20u);
    EXPECT_TRUE(ring.empty());
}

TEST(RecordRing, SpaceRuleNeverFillsTheRingCompletely)
{
    // A ring of requested size 65536 takes 4096-byte sections (4133 bytes with the header)
    // while more than 4133 bytes are free.
    RecordRing ring(65536);
    const Bytes section(4096, 0x42);
    int accepted = 0;
    while (ring.writeRecord(section.data(), 4096, 0x12) == 0)
        ++accepted;
    EXPECT_EQ(accepted, int((65536 + 188 - 1) / (4096 + RecordHeader::kSize)));
    EXPECT_FALSE(ring.canHold(65536 + 188));
}

TEST(RecordRing, FullRingHoldsTheDemuxBackWithoutLosingRecordsOrTheRouterLock)
{
    constexpr uint16_t kPid = 0x0011;
    constexpr int kSections = 300;
    constexpr size_t kRingSize = 500;
    std::vector<Bytes> sections;
    for (int i = 0; i < kSections; ++i)
        sections.push_back(privateLongSection({.tableId = 0x42, .tableIdExtension = uint16_t(i)}, 100));
    TsBuilder ts;
    ts.sections(kPid, sections, true);

    // How many records of this size the ring takes before the writer must wait.
    size_t fit = 0;
    {
        RecordRing probe(kRingSize);
        const Bytes b(100);
        while (probe.writeRecord(b.data(), 100, 0) == 0)
            ++fit;
    }
    ASSERT_GT(fit, 0u);

    MemoryPacketSource source(ts.bytes());
    PidStatistics stats;
    TsDemux demux(&source, &stats, nullptr, nullptr);
    PointerQueue queue;
    auto channel = demux.newPidChannel(kSectionChannel);
    auto buffer = demux.newSectionBuffer(kRingSize);
    buffer->setNotifyQueue(&queue);
    channel->setBuffer(buffer.get());
    auto handle = demux.newFilterHandle(0);
    const uint8_t match[8] = {0x42};
    const uint8_t mask[8] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    handle->setMatch(8, match, mask);
    channel->addFilter(handle.get());
    channel->attach(kPid);
    ASSERT_TRUE(demux.start());

    // Wait until the ring is full: the demux read thread now waits for room.
    while (buffer->ring()->recordsWritten() < fit)
        std::this_thread::yield();
    // The router lock is free while it waits: a filter can be added meanwhile.
    auto late = demux.newFilterHandle(0);
    EXPECT_EQ(channel->addFilter(late.get()), 0);

    std::vector<Bytes> received;
    Bytes bufferBytes(8192);
    while (received.size() < sections.size()) {
        FilterHandle* owners[16];
        size_t count;
        int crcOk;
        uint16_t pid;
        uint32_t length;
        if (buffer->readSection(owners, 16, count, crcOk, pid, bufferBytes.data(), bufferBytes.size(), length) == 0)
            received.emplace_back(bufferBytes.begin(), bufferBytes.begin() + length);
        else
            std::this_thread::yield();
    }
    ASSERT_TRUE(source.waitUntilConsumed(10000));
    demux.stop();
    EXPECT_EQ(received, sections);
    EXPECT_GT(demux.router().pending()->deferredTotal(), 0u);
    EXPECT_EQ(buffer->ring()->droppedRecords(), 0u);
    channel->removeFilter(late.get());
    channel->removeFilter(handle.get());
}

} // namespace
} // namespace orv

namespace orv {
namespace {

using namespace test;

TEST(PendingRecords, RecordsForAClosedOrTooSmallRingAreCountedAsDropped)
{
    PendingRecords pending;
    auto small = std::make_shared<RecordRing>(10);  // 198 bytes
    auto closed = std::make_shared<RecordRing>(1000);
    const Bytes big(500, 1), fits(20, 2);
    RecordHeader h;
    h.length = uint32_t(big.size());
    deliverRecord(small, &pending, h, big.data());  // can never fit: waits in the list
    h.length = uint32_t(fits.size());
    deliverRecord(closed, &pending, h, fits.data());  // queued behind the first
    EXPECT_EQ(pending.size(), 2u);
    closed->close();
    pending.flush(nullptr);
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(pending.droppedTotal(), 2u);
    EXPECT_EQ(small->droppedRecords(), 1u);
    EXPECT_EQ(closed->droppedRecords(), 1u);
    deliverRecord(closed, &pending, h, fits.data());  // closed before: not even queued
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(pending.droppedTotal(), 3u);
}

} // namespace
} // namespace orv

namespace orv {
namespace {

using namespace test;

TEST(TsDemux, StopsWhileWaitingForRoomInARingNobodyReads)
{
    std::vector<Bytes> sections;
    for (int i = 0; i < 50; ++i)
        sections.push_back(privateLongSection({.tableId = 0x42, .tableIdExtension = uint16_t(i)}, 100));
    TsBuilder ts;
    ts.sections(0x11, sections, true);
    MemoryPacketSource source(ts.bytes());
    PointerQueue queue;
    TsDemux demux(&source, nullptr, nullptr, nullptr);
    auto channel = demux.newPidChannel(kSectionChannel);
    auto buffer = demux.newSectionBuffer(300);
    buffer->setNotifyQueue(&queue);
    channel->setBuffer(buffer.get());
    auto handle = demux.newFilterHandle(0);
    const uint8_t zero[8] = {};
    const uint8_t any[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    handle->setMatch(8, zero, any);
    channel->addFilter(handle.get());
    channel->attach(0x11);
    demux.start();
    while (buffer->ring()->recordsWritten() < 2)  // the ring (488 bytes) holds three 137-byte records at most
        std::this_thread::yield();
    demux.stop();
    EXPECT_FALSE(demux.running());
    EXPECT_GE(demux.router().droppedRecords(), 1u);  // the records the stop interrupted
    EXPECT_LT(demux.router().getPacketCount(), ts.packetCount());
    channel->removeFilter(handle.get());
}

} // namespace
} // namespace orv
