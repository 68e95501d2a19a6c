/*
 * Checks that add() turns the section held by an accessor into a record, that a list stops at 1024
 * records, and that get() returns null for an index with no record. The accessor must be set
 * before it is passed to add().
 */
#include "engine/core/filters/SectionAccessor.h"
#include "engine/core/filters/SectionRecordList.h"

#include "FilterTestKit.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::Bytes;

TEST(SectionRecordList, RecordsTheHeaderFieldsLengthPidAndTheCallersFlags)
{
    SectionRecordList list;
    test::SectionHeader h;
    h.tableId = 0x42;
    h.tableIdExtension = 0x1234;
    h.version = 7;
    h.sectionNumber = 2;
    h.lastSectionNumber = 5;
    // Eight header bytes and four CRC bytes surround the payload, so the whole section is 1024
    // bytes long.
    const Bytes section = test::longSection(h, Bytes(1024 - 12, 0));
    SectionAccessor accessor;
    accessor.set(section.data(), uint32_t(section.size()), 1, 0x11);

    // The first two arguments come back as newVersion and previousIncomplete; the differing values
    // 1 and 0 would reveal a swap.
    list.add(1, 0, &accessor);

    ASSERT_EQ(list.count(), 1);
    const SectionRecord* r = list.get(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->tableId, 0x42);
    EXPECT_EQ(r->length, 1024);
    EXPECT_EQ(r->pid, 0x11);
    EXPECT_EQ(r->tableIdExtension, 0x1234);
    EXPECT_EQ(r->versionNumber, 7);
    EXPECT_EQ(r->sectionNumber, 2);
    EXPECT_EQ(r->lastSectionNumber, 5);
    EXPECT_EQ(r->filled, 1);
    EXPECT_EQ(r->newVersion, 1);
    EXPECT_EQ(r->previousIncomplete, 0);
}

TEST(SectionRecordList, HoldsAtMost1024RecordsAndForgetsThemOnReset)
{
    SectionRecordList list;
    const Bytes section = test::sectionOfSize(0x4E, 1, 40);
    SectionAccessor accessor;
    accessor.set(section.data(), uint32_t(section.size()), 1, 0x12);
    // One add more than fits: the count has to stay at 1024.
    for (int i = 0; i < 1025; ++i)
        list.add(0, 0, &accessor);
    list.add(0, 0, nullptr);

    EXPECT_EQ(list.count(), 1024);
    EXPECT_NE(list.get(1023), nullptr);
    EXPECT_EQ(list.get(1024), nullptr);
    EXPECT_EQ(list.get(-1), nullptr);

    list.reset();
    EXPECT_EQ(list.count(), 0);
    // Index 0 was valid before the reset, so old records must not remain reachable.
    EXPECT_EQ(list.get(0), nullptr);
}

} // namespace
} // namespace orv
