// The one checked reader of a section: a section is whole only with its table's fixed fields, and a
// length field that claims more than the section has left is noted and read no further.

#include "engine/si/tables/SectionReader.h"

#include <gtest/gtest.h>

#include <string>

#include "support/SectionBuilder.h"

namespace orv {
namespace {

using test::Bytes;

// A long-form section of `length` (section_length), its fields zero, its CRC_32 sound.
Bytes longOfLength(uint8_t tableId, uint16_t length)
{
    Bytes section = {tableId, static_cast<uint8_t>(0xB0 | length >> 8), static_cast<uint8_t>(length), 0x00, 0x01,
                     0xC1, 0x00, 0x00};
    section.resize(size_t{3} + length - 4, 0x00);
    test::put32(section, test::referenceCrc32(section));
    return section;
}

TEST(SectionReader, ASectionIsWholeOnlyWithItsTablesFixedFields)
{
    struct Case {
        const char* table;
        uint8_t tableId;
        uint16_t fixed;  // the section_length of its fixed fields
    };
    const Case cases[] = {
        {"PAT", 0x00, 9},  {"CAT", 0x01, 9},  {"PMT", 0x02, 13}, {"NIT", 0x40, 13}, {"SDT", 0x42, 12},
        {"BAT", 0x4A, 13}, {"EIT", 0x4E, 15}, {"AIT", 0x74, 13}, {"RCT", 0x76, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const Bytes atFixed = longOfLength(c.tableId, c.fixed);
        SectionReader whole(atFixed);
        EXPECT_TRUE(whole.whole());
        EXPECT_EQ(whole.fields().bytesLeft(), size_t{c.fixed} - 9u);  // no header, no CRC_32
        EXPECT_TRUE(holdsFixedFields(c.tableId, true, c.fixed, atFixed.size()));
        const Bytes below = longOfLength(c.tableId, static_cast<uint16_t>(c.fixed - 1));
        SectionReader shorter(below);
        EXPECT_TRUE(shorter.complete());
        EXPECT_FALSE(shorter.whole());
        EXPECT_TRUE(shorter.fields().atEnd());
        EXPECT_FALSE(holdsFixedFields(c.tableId, true, static_cast<uint16_t>(c.fixed - 1), below.size()));
        // Cut before its declared end: not whole either.
        SectionReader cut(std::span<const uint8_t>(atFixed).first(atFixed.size() - 1));
        EXPECT_FALSE(cut.complete());
        EXPECT_FALSE(cut.whole());
    }
}

TEST(SectionReader, ALengthPastTheSectionIsNotedAndNothingAfterItIsRead)
{
    // A PMT: PCR_PID, then program_info_length 0x3FF over 4 bytes, then a stream entry.
    Bytes body;
    test::put16(body, 0xE100);
    test::put16(body, 0xF3FF);
    test::put32(body, 0x02E20000);
    const Bytes section = test::longSection({.tableId = 0x02, .tableIdExtension = 1, .sectionNumber = 3,
                                             .lastSectionNumber = 3},
                                            body);
    std::optional<LengthOverrun> first;
    SectionReader reader(section, &first);
    ASSERT_TRUE(reader.whole());
    reader.fields().skipBits(16);
    EXPECT_TRUE(reader.loop("program_info_length").empty());
    EXPECT_TRUE(reader.fields().atEnd());
    ASSERT_TRUE(reader.overrun());
    EXPECT_STREQ(reader.overrun()->field, "program_info_length");
    EXPECT_EQ(reader.overrun()->claimed, 0x3FFu);
    EXPECT_EQ(reader.overrun()->left, 4u);
    EXPECT_EQ(reader.overrun()->sectionNumber, 3);
    EXPECT_EQ(reader.overrun()->entry, nullptr);
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->field, "program_info_length");
}

TEST(SectionReader, EntriesAreCountedUpToTheFirstThatRunsPast)
{
    // SDT-like entries: service_id, a flags byte, then a 12-bit length and its bytes.
    const Bytes section = longOfLength(0x42, 12);
    SectionReader reader(section);
    ASSERT_TRUE(reader.whole());
    const SectionReader::EntryShape shape{3, 0, "service_id", "descriptors_loop_length", "service entry"};
    struct Case {
        const char* what;
        Bytes loop;
        int64_t count;
        size_t bytes;
        bool addUp;
    };
    const Case cases[] = {
        {"two whole entries", {0x00, 0x01, 0xFC, 0xF0, 0x01, 0xAA, 0x00, 0x02, 0xFC, 0xF0, 0x00}, 2, 11, true},
        {"the second runs past", {0x00, 0x01, 0xFC, 0xF0, 0x00, 0x00, 0x02, 0xFC, 0xF0, 0x05, 0xAA}, 1, 5, false},
        {"three stray bytes", {0x00, 0x01, 0xFC, 0xF0, 0x00, 0x00, 0x02, 0xFC}, 1, 5, false},
        {"empty", {}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SectionReader fresh(section);
        const SectionReader::Entries entries = fresh.countEntries(c.loop, shape);
        EXPECT_EQ(entries.count, c.count);
        EXPECT_EQ(entries.bytes, c.bytes);
        EXPECT_EQ(entries.addUp, c.addUp);
        EXPECT_EQ(fresh.overrun().has_value(), !c.addUp);
    }
}

}  // namespace
}  // namespace orv
