/*
 * Checks that section header fields are read from the bytes handed to set(), that reads past those
 * bytes give 0, and that a clone outlives the buffer it was made from. The count given to set(),
 * not the section_length inside the bytes, decides what can be read. The cut-short cases therefore
 * reuse one seven-byte array with smaller counts.
 */
#include "engine/core/filters/SectionAccessor.h"

#include "FilterTestKit.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::Bytes;

TEST(SectionAccessor, ReadsEveryHeaderField)
{
    test::SectionHeader h;
    h.tableId = 0x4A;
    h.tableIdExtension = 0xBEEF;
    h.version = 0x15;
    h.currentNext = false;
    h.sectionNumber = 3;
    h.lastSectionNumber = 9;
    h.privateIndicator = true;
    const Bytes section = test::longSection(h, Bytes{1, 2, 3});
    SectionAccessor a;
    a.set(section.data(), uint32_t(section.size()), 0, 0x0100);

    uint32_t n = 0;
    // The same pointer comes back, so the accessor looks at the caller's buffer, which must stay
    // alive while it is used.
    EXPECT_EQ(a.getBytes(n), section.data());
    EXPECT_EQ(n, section.size());
    EXPECT_TRUE(a.isValid());
    EXPECT_EQ(a.getTableId(), 0x4A);
    EXPECT_EQ(a.getSectionSyntaxIndicator(), 1);
    EXPECT_EQ(a.getPrivateIndicator(), 1);
    // section_length leaves out the first three bytes, the table_id and the length field itself.
    EXPECT_EQ(a.getSectionLength(), section.size() - 3);
    EXPECT_EQ(a.getTableIdExtension(), 0xBEEF);
    EXPECT_EQ(a.getVersionNumber(), 0x15);
    EXPECT_EQ(a.getCurrentNextIndicator(), 0);
    EXPECT_EQ(a.getSectionNumber(), 3);
    EXPECT_EQ(a.getLastSectionNumber(), 9);
    EXPECT_EQ(a.getFlag(), 0);
    EXPECT_EQ(a.getPid(), 0x0100);
    EXPECT_EQ(a.u16At(3), 0xBEEF);
    EXPECT_EQ(a.byteAt(uint32_t(section.size())), 0);
    // Only the first of the two bytes is inside the section; the result is 0, not half a value.
    EXPECT_EQ(a.u16At(uint32_t(section.size() - 1)), 0);
}

TEST(SectionAccessor, FieldsBeyondAShortSectionReadZero)
{
    // A 7-byte section: valid, but it has no last_section_number.
    const Bytes seven = {0x42, 0xB0, 0x04, 0x12, 0x34, 0xC3, 0x05};
    SectionAccessor a;
    a.set(seven.data(), 7, 1, 0x11);
    EXPECT_TRUE(a.isValid());
    EXPECT_EQ(a.getSectionNumber(), 5);
    EXPECT_EQ(a.getLastSectionNumber(), 0);

    // Only its header and two bytes more: valid, its bytes and table_id read, the fields past its
    // end 0.
    SectionAccessor c;
    c.set(seven.data(), 4, 1, 0x11);
    EXPECT_TRUE(c.isValid());
    EXPECT_EQ(c.getTableId(), 0x42);
    // The low 12 bits of 0xB0 0x04, reported as they stand although only one byte follows the
    // header here.
    EXPECT_EQ(c.getSectionLength(), 4);
    EXPECT_EQ(c.getTableIdExtension(), 0);
    uint32_t four = 0;
    EXPECT_EQ(c.getBytes(four), seven.data());
    EXPECT_EQ(four, 4u);

    // Fewer than its 3 header bytes: not valid, every field 0, no bytes.
    SectionAccessor b;
    b.set(seven.data(), 2, 1, 0x11);
    EXPECT_FALSE(b.isValid());
    EXPECT_EQ(b.getTableId(), 0);
    EXPECT_EQ(b.getTableIdExtension(), 0);
    // Starts nonzero to show that getBytes() clears the count when it returns null.
    uint32_t n = 99;
    EXPECT_EQ(b.getBytes(n), nullptr);
    EXPECT_EQ(n, 0u);
}

TEST(SectionAccessor, CloneOwnsItsBytesAndInvalidateDropsTheSection)
{
    Bytes section = test::sectionOfSize(0x42, 7, 30);
    SectionAccessor a;
    a.set(section.data(), uint32_t(section.size()), 1, 0x11);
    auto copy = a.clone();
    // The size is unchanged, so the zeros land in the very storage the accessor was set on.
    section.assign(section.size(), 0);  // the filter's ring is overwritten

    ASSERT_TRUE(copy->isClone());
    EXPECT_EQ(copy->getTableId(), 0x42);
    EXPECT_EQ(copy->getTableIdExtension(), 7);
    EXPECT_EQ(copy->getPid(), 0x11);
    EXPECT_EQ(copy->getFlag(), 1);

    copy->invalidate();
    EXPECT_FALSE(copy->isValid());
    EXPECT_EQ(copy->getTableId(), 0);
}

} // namespace
} // namespace orv
