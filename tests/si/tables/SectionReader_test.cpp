// The one checked reader of a section: a section is whole only with its table's fixed fields, and a
// length field that claims more than the section has left is noted and read no further.

#include "engine/si/tables/SectionReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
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

// A descriptor's own length is checked against the descriptor loop that holds it: the first that
// runs past its loop is noted, naming its tag, under the entry it belongs to, and the loop's own
// length having held, the fields after the loop are read on.
TEST(SectionReader, ADescriptorPastItsLoopIsNotedAndTheFieldsAfterTheLoopAreRead)
{
    struct Case {
        const char* what;
        Bytes programInfo;  // the descriptor bytes of program_info (its length field the count of them)
        Bytes esInfo;       // of the one stream, PID 0x0101
        const char* field;  // of the descriptor overrun, null: none
        int tag;
        uint32_t claimed;
        uint32_t left;
        const char* entry;
        size_t wholeProgramInfo;  // bytes of the whole descriptors at program_info's start
    };
    const Case cases[] = {
        {"a CA_descriptor claiming 32 bytes of 2", {0x09, 0x20, 0x0B, 0x00}, {}, "descriptor_length", 0x09, 32, 2,
         nullptr, 0},
        {"after a whole one", {0x52, 0x01, 0x07, 0x0A, 0x05, 'e', 'n', 'g'}, {}, "descriptor_length", 0x0A, 5, 3,
         nullptr, 3},
        {"a lone byte after a whole one", {0x52, 0x01, 0x07, 0x0A}, {}, "descriptor header", 0x0A, 2, 1, nullptr, 3},
        {"in the stream's ES_info", {}, {0x52, 0x02, 0x07}, "descriptor_length", 0x52, 2, 1, "PID", 0},
        {"the first of two is named", {0x09, 0x08, 0x0B}, {0x52, 0x02, 0x07}, "descriptor_length", 0x09, 8, 1,
         nullptr, 0},
        {"every descriptor whole", {0x52, 0x01, 0x07}, {0x0A, 0x04, 'e', 'n', 'g', 0x00}, nullptr, -1, 0, 0, nullptr,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes body;
        test::put16(body, 0xE100);
        test::putLoop(body, c.programInfo);
        test::put8(body, 0x02);
        test::put16(body, 0xE101);
        test::putLoop(body, c.esInfo);
        const Bytes section = test::longSection({.tableId = 0x02, .tableIdExtension = 1}, body);
        std::optional<LengthOverrun> first;
        SectionReader reader(section, &first);
        ASSERT_TRUE(reader.whole());
        BitReader& fields = reader.fields();
        fields.skipBits(16);
        const std::span<const uint8_t> programInfo = reader.descriptorLoop("program_info_length");
        EXPECT_EQ(programInfo.size(), c.programInfo.size());  // the loop as its length claimed it
        EXPECT_EQ(reader.checkDescriptors(programInfo).size(), c.wholeProgramInfo);
        EXPECT_EQ(fields.readU8(), 0x02);
        fields.skipBits(3);
        const auto pid = static_cast<uint16_t>(fields.readBits(13));
        EXPECT_EQ(pid, 0x0101);
        reader.setEntry("PID", pid);
        EXPECT_EQ(reader.descriptorLoop(fields, "ES_info_length").size(), c.esInfo.size());
        EXPECT_TRUE(fields.atEnd());
        EXPECT_FALSE(fields.hasError());
        EXPECT_FALSE(reader.overrun());  // no length field of the section ran past it
        ASSERT_EQ(reader.descriptorOverrun().has_value(), c.field != nullptr);
        ASSERT_EQ(first.has_value(), c.field != nullptr);
        if (c.field == nullptr)
            continue;
        const LengthOverrun& noted = *reader.descriptorOverrun();
        EXPECT_STREQ(noted.field, c.field);
        EXPECT_EQ(noted.descriptorTag, c.tag);
        EXPECT_EQ(noted.claimed, c.claimed);
        EXPECT_EQ(noted.left, c.left);
        EXPECT_EQ(noted.sectionNumber, 0);
        if (c.entry == nullptr) {
            EXPECT_EQ(noted.entry, nullptr);
        } else {
            EXPECT_STREQ(noted.entry, c.entry);
            EXPECT_EQ(noted.entryValue, 0x0101u);
        }
        EXPECT_STREQ(first->field, c.field);
        EXPECT_EQ(first->descriptorTag, c.tag);
    }
}

// The descriptors of each entry of a loop of entries are checked too; a cut descriptor ends no entry
// (its entry's length held) and the entries after it are counted.
TEST(SectionReader, AnEntrysDescriptorPastItsLoopIsNotedAndTheEntriesGoOn)
{
    const Bytes section = longOfLength(0x42, 12);
    const SectionReader::EntryShape shape{3, 0, "service_id", "descriptors_loop_length", "service entry"};
    const Bytes loop = {0x00, 0x01, 0xFC, 0xF0, 0x03, 0x48, 0x09, 0x01,  // service 1: 0x48 claims 9 of 1
                        0x00, 0x02, 0xFC, 0xF0, 0x02, 0x52, 0x00};       // service 2: whole
    SectionReader reader(section);
    ASSERT_TRUE(reader.whole());
    const SectionReader::Entries entries = reader.countEntries(loop, shape);
    EXPECT_EQ(entries.count, 2);
    EXPECT_EQ(entries.bytes, loop.size());
    EXPECT_TRUE(entries.addUp);
    EXPECT_FALSE(reader.overrun());
    ASSERT_TRUE(reader.descriptorOverrun());
    EXPECT_STREQ(reader.descriptorOverrun()->field, "descriptor_length");
    EXPECT_EQ(reader.descriptorOverrun()->descriptorTag, 0x48);
    EXPECT_EQ(reader.descriptorOverrun()->claimed, 9u);
    EXPECT_EQ(reader.descriptorOverrun()->left, 1u);
    EXPECT_STREQ(reader.descriptorOverrun()->entry, "service_id");
    EXPECT_EQ(reader.descriptorOverrun()->entryValue, 1u);
}

}  // namespace
}  // namespace orv
