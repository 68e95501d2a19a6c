// The rings of section and PES filters, driven directly as the dispatch thread drives them.

#include "FilterTestKit.h"

#include <gtest/gtest.h>

#include <numeric>

namespace orv {
namespace {

using test::Bytes;

class FilterRingTest : public ::testing::Test {
protected:
    test::FilterPipeline pipeline;
    MessageQueue queue;
};

Bytes counting(size_t n, uint8_t first = 0)
{
    Bytes b(n);
    std::iota(b.begin(), b.end(), first);
    return b;
}

TEST_F(FilterRingTest, SectionRingAccountingNeedsMoreFreeSpaceThanTheRecordAndFreesOnlyAtTheNextRead)
{
    EXPECT_EQ(pipeline.sectionGroup.newSectionFilter(1023), nullptr);
    auto filter = pipeline.sectionFilter(1024);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->ringCapacity(), 1056u);
    filter->setWaitForRoom(false);
    filter->setDestination(&queue);

    const Bytes section = test::sectionOfSize(0x42, 1, 1000);
    filter->onSection(section.data(), 1000, 1, 0x11);  // 1009 < 1056: accepted into the empty ring
    filter->onSection(section.data(), 1000, 1, 0x11);  // 47 bytes free: dropped
    EXPECT_EQ(filter->droppedSections(), 1u);
    // The drop still reminds the consumer of what the ring holds.
    EXPECT_EQ(queue.size(), 2u);

    SectionAccessor* first = filter->read();
    ASSERT_NE(first, nullptr);
    filter->onSection(section.data(), 1000, 1, 0x11);  // still held by the accessor: dropped
    EXPECT_EQ(filter->droppedSections(), 2u);
    EXPECT_EQ(filter->read(), nullptr);                // gives the space back
    filter->onSection(section.data(), 1000, 1, 0x11);
    EXPECT_EQ(filter->droppedSections(), 2u);
    EXPECT_NE(filter->read(), nullptr);
}

TEST_F(FilterRingTest, ASectionWrappingTheEndOfTheRingIsReadBackWhole)
{
    auto filter = pipeline.sectionFilter(1024);
    filter->setDestination(&queue);
    // 600 + 9 bytes, then a section whose header ends 6 bytes before the end of the 1056-byte
    // ring: its bytes continue at the start.
    const Bytes a(600, 0x01);
    filter->onSection(a.data(), uint32_t(a.size()), 1, 0x20);
    ASSERT_NE(filter->read(), nullptr);
    EXPECT_EQ(filter->read(), nullptr);
    const Bytes b(1056 - 609 - 9 - 6 - 9, 0x02);  // fills up to 6 bytes + one header before the end
    filter->onSection(b.data(), uint32_t(b.size()), 1, 0x20);
    ASSERT_NE(filter->read(), nullptr);
    EXPECT_EQ(filter->read(), nullptr);
    Bytes wrapped = test::sectionOfSize(0x50, 0x0203, 700);
    filter->onSection(wrapped.data(), uint32_t(wrapped.size()), 0, 0x20);

    SectionAccessor* s = filter->read();
    ASSERT_NE(s, nullptr);
    uint32_t n = 0;
    const uint8_t* bytes = s->getBytes(n);
    ASSERT_EQ(n, wrapped.size());
    EXPECT_EQ(Bytes(bytes, bytes + n), wrapped);
    EXPECT_EQ(s->getTableIdExtension(), 0x0203);
    EXPECT_EQ(s->getFlag(), 0);
    EXPECT_EQ(s->getPid(), 0x20);
}

TEST_F(FilterRingTest, AnAccessorKeepsItsBytesUntilTheNextReadAndFlushDropsWhatIsPending)
{
    auto filter = pipeline.sectionFilter(4096);
    filter->setDestination(&queue);
    filter->setWaitForRoom(false);
    const Bytes one = test::sectionOfSize(0x42, 1, 100);
    const Bytes two = test::sectionOfSize(0x42, 2, 100);
    filter->onSection(one.data(), 100, 1, 0x11);
    SectionAccessor* s = filter->read();
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 40; ++i)
        filter->onSection(two.data(), 100, 1, 0x11);  // fills the rest of the ring, never over it
    EXPECT_EQ(filter->droppedSections(), 40u - (4128 - 109) / 109);
    uint32_t n = 0;
    const uint8_t* bytes = s->getBytes(n);
    EXPECT_EQ(Bytes(bytes, bytes + n), one);

    filter->flush();
    EXPECT_EQ(filter->read(), nullptr);
    filter->onSection(one.data(), 100, 1, 0x11);
    ASSERT_NE(filter->read(), nullptr);
}

TEST_F(FilterRingTest, APesFilterAcceptsTheLargestPesPacketOnlyIntoAnEmptyRingAndReadsItWholeWhenItWraps)
{
    auto filter = pipeline.pesFilter(0xFFFF);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->ringCapacity(), 65567u);
    EXPECT_EQ(pipeline.pesGroup.newPesFilter(0xFFFF, 0), nullptr);
    filter->setWaitForRoom(false);
    filter->setDestination(&queue);

    const Bytes small = counting(100);
    filter->onPes(small.data(), 100, 0x300, 0, 0, 0, 0, PtsSpacing::of(0));
    Bytes largest = test::pesPacket(0xE0, 65541 - 9);
    for (size_t i = 9; i < largest.size(); ++i)
        largest[i] = uint8_t(i * 7);
    filter->onPes(largest.data(), uint32_t(largest.size()), 0x300, 0x12345678, 1, 0x1FF, 40,
                  PtsSpacing::of(uint64_t{1} << 32));
    EXPECT_EQ(filter->droppedPackets(), 1u);  // the ring is not empty

    const PesHeader* first = filter->read();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->ptsSpacing().said);
    EXPECT_EQ(first->ptsSpacing().ticks, 0u);
    EXPECT_EQ(filter->read(), nullptr);  // the ring is empty now, its start 125 bytes in
    filter->onPes(largest.data(), uint32_t(largest.size()), 0x300, 0x12345678, 1, 0x1FF, 40,
                  PtsSpacing::of(uint64_t{1} << 32));
    EXPECT_EQ(filter->droppedPackets(), 1u);

    PesHeader* h = filter->read();
    ASSERT_NE(h, nullptr);
    uint32_t n = 0;
    const uint8_t* bytes = h->getBytes(n);
    ASSERT_EQ(n, 65541u);
    EXPECT_EQ(Bytes(bytes, bytes + n), largest);
    EXPECT_EQ(h->getPacketLength(), 65541u);
    EXPECT_EQ(h->getPid(), 0x300);
    EXPECT_EQ(h->getPcrBase(), (uint64_t(0x12345678) << 1) | 1);
    EXPECT_EQ(h->getDelayMs(), 40);
    // The PTS spacing as the demultiplexer stamped it, the widest there can be.
    EXPECT_TRUE(h->ptsSpacing().said);
    EXPECT_EQ(h->ptsSpacing().ticks, uint64_t{1} << 32);
    uint32_t payload = 0;
    EXPECT_NE(h->getPayload(payload), nullptr);
    EXPECT_EQ(payload, 65541u - 9);
}

TEST_F(FilterRingTest, WithoutADestinationAFullRingDropsRatherThanWaits)
{
    auto filter = pipeline.sectionFilter(1024);
    const Bytes section = test::sectionOfSize(0x42, 1, 1000);
    filter->onSection(section.data(), 1000, 1, 0x11);
    filter->onSection(section.data(), 1000, 1, 0x11);
    EXPECT_EQ(filter->droppedSections(), 1u);
    // A section the ring could never hold is dropped at once too.
    const Bytes huge = test::sectionOfSize(0x42, 1, 1100);
    filter->setDestination(&queue);
    filter->onSection(huge.data(), 1100, 1, 0x11);
    EXPECT_EQ(filter->droppedSections(), 2u);
}

// --- Memory that follows use: large rings driven directly ---

constexpr size_t kCarouselSizeRing = 0x500000 + 32;  // what a carousel's section filter holds
constexpr size_t kRingHeader = SectionFilter::kHeaderSize;

FilterRing sectionRing(size_t capacity)
{
    return FilterRing(capacity, kRingHeader, 2, SectionFilter::kLinearCopySize);
}

// Record i: n bytes counting up from i.
Bytes recordBytes(uint32_t i, size_t n)
{
    return counting(n, uint8_t(i * 7));
}

void put(FilterRing& ring, uint32_t i, size_t n)
{
    uint8_t header[kRingHeader] = {};
    const Bytes bytes = recordBytes(i, n);
    ring.write(header, bytes.data(), n);
}

// The next record, which must be record i of n bytes.
::testing::AssertionResult takes(FilterRing& ring, uint32_t i, size_t n, FilterRing::Record& record)
{
    if (!ring.next(record))
        return ::testing::AssertionFailure() << "record " << i << " missing";
    if (Bytes(record.data, record.data + record.length) != recordBytes(i, n))
        return ::testing::AssertionFailure() << "record " << i << " not as written";
    return ::testing::AssertionSuccess();
}

// A reader that keeps up keeps a large ring in its first pages, whether it empties the ring after
// each record or holds the record it read last until its next read (as the carousels' dispatch
// does): the writer starts again at the beginning, never over the record the reader holds, and the
// reader gets every record whole and in order. Twenty megabytes go through a 5 MiB ring.
TEST(FilterRingMemory, AReaderThatKeepsUpKeepsALargeRingInItsFirstPages)
{
    for (const bool holdsLast : {false, true}) {
        SCOPED_TRACE(holdsLast ? "the reader holds the record it read last" : "the reader empties the ring");
        FilterRing ring = sectionRing(kCarouselSizeRing);
        constexpr size_t kLength = 4000;
        constexpr uint32_t kRecords = 5000;
        FilterRing::Record held;
        for (uint32_t i = 0; i < kRecords; ++i) {
            ASSERT_TRUE(ring.hasRoomFor(kLength));
            put(ring, i, kLength);
            if (i > 0 && holdsLast) {
                ASSERT_EQ(Bytes(held.data, held.data + held.length), recordBytes(i - 1, kLength))
                    << "the record held was written over";
            }
            ASSERT_TRUE(takes(ring, i, kLength, held));
            if (!holdsLast) {
                ASSERT_FALSE(ring.next(held));
            }
        }
        EXPECT_LE(ring.reach(), FilterRing::kFirstRestart + 2 * (kLength + kRingHeader));
        EXPECT_EQ(ring.restartOffset(), FilterRing::kFirstRestart);
        EXPECT_LT(ring.usedBytes(), 2 * (kLength + kRingHeader));
    }
}

// A reader that stalls just after the writer started again at the beginning leaves the writer the
// room up to the record it holds; the writer then starts again twice as far in, so a reader that
// keeps stalling soon has the whole capacity, as much as the ring ever held. Every record comes
// back whole and in order, and the ring reaches as far as the records it held needed.
TEST(FilterRingMemory, ARingWhoseReaderStallsGrowsToItsCapacity)
{
    const size_t capacity = 8 * FilterRing::kFirstRestart + 32;
    constexpr size_t kLength = 3000;
    const size_t record = kLength + kRingHeader;
    FilterRing ring = sectionRing(capacity);
    FilterRing::Record r;
    uint32_t i = 0;
    std::vector<uint32_t> held;  // per stall: the records the ring held
    for (int stall = 0; stall < 8; ++stall) {
        // Keeps up for a while (holding the record it read last), then stops.
        for (const uint32_t end = i + 300; i < end; ++i) {
            put(ring, i, kLength);
            ASSERT_TRUE(takes(ring, i, kLength, r));
        }
        const uint32_t first = i;
        while (ring.hasRoomFor(kLength))
            put(ring, i++, kLength);
        held.push_back(i - first);
        for (uint32_t k = first; k < i; ++k)
            ASSERT_TRUE(takes(ring, k, kLength, r));
        // Everything the ring can hold besides the record still held.
        if (held.back() + 1 == (capacity - 1) / record)
            break;
    }
    EXPECT_EQ(held.back() + 1, (capacity - 1) / record);
    EXPECT_LE(held.size(), 4u) << "the first stalls held up to about 128, 256 and 512 KiB";
    EXPECT_LT(held.front() * 4, held.back());
    EXPECT_GT(ring.restartOffset(), FilterRing::kFirstRestart);
    EXPECT_GE(ring.reach(), capacity - 2 * record);
    EXPECT_FALSE(ring.next(r));
}

// Records of every length from a writer and a reader at uneven paces, the reader sometimes far
// behind and sometimes caught up: every record comes back whole and in order, and the room is never
// more than the capacity less what the reader has not given back.
TEST(FilterRingMemory, UnevenPacesLoseAndReorderNothing)
{
    const size_t capacity = 4 * FilterRing::kFirstRestart + 1000;
    FilterRing ring = sectionRing(capacity);
    uint32_t state = 2024;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::vector<size_t> lengths;
    uint32_t read = 0;
    FilterRing::Record r;
    for (uint32_t i = 0; i < 20000; ++i) {
        const size_t n = 1 + next() % 4096;
        while (!ring.hasRoomFor(n)) {
            ASSERT_LT(read, lengths.size());
            ASSERT_TRUE(takes(ring, read, lengths[read], r));
            ++read;
        }
        EXPECT_LE(ring.usedBytes() + n + kRingHeader, capacity);
        put(ring, i, n);
        lengths.push_back(n);
        // Keeps up by fits and starts, and every third stretch of 500 records stops reading until
        // the ring is full.
        const bool stalled = (i / 500) % 3 == 2;
        const uint32_t reads = stalled ? 0 : next() % 4;
        for (uint32_t k = 0; k < reads && read < lengths.size(); ++k, ++read)
            ASSERT_TRUE(takes(ring, read, lengths[read], r));
    }
    while (read < lengths.size()) {
        ASSERT_TRUE(takes(ring, read, lengths[read], r));
        ++read;
    }
    EXPECT_FALSE(ring.next(r));
    EXPECT_EQ(ring.skippedRecords(), 0u);
}

} // namespace
} // namespace orv
