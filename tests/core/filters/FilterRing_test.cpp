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
    filter->onPes(small.data(), 100, 0x300, 0, 0, 0, 0);
    Bytes largest = test::pesPacket(0xE0, 65541 - 9);
    for (size_t i = 9; i < largest.size(); ++i)
        largest[i] = uint8_t(i * 7);
    filter->onPes(largest.data(), uint32_t(largest.size()), 0x300, 0x12345678, 1, 0x1FF, 40);
    EXPECT_EQ(filter->droppedPackets(), 1u);  // the ring is not empty

    ASSERT_NE(filter->read(), nullptr);
    EXPECT_EQ(filter->read(), nullptr);  // the ring is empty now, its start 119 bytes in
    filter->onPes(largest.data(), uint32_t(largest.size()), 0x300, 0x12345678, 1, 0x1FF, 40);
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

} // namespace
} // namespace orv
