// The text of the section dump files, byte for byte.

#include "engine/core/filters/SectionAccessor.h"
#include "engine/handlers/sections/SectionDumpText.h"
#include "support/SectionBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::test {
namespace {

// Builds sections with known bytes, renders them through appendSectionText and compares the result
// with literal text, so a change in spacing, hex case or line order fails here. The section tests
// go through dumpOf, which wraps the bytes in a SectionAccessor first; the last test calls the
// file header and path helpers directly. The 58-dash rule frames each section's title, while the
// file header uses its own 41-dash rule.
const std::string kLongRule(58, '-');

// The text starts empty because appendSectionText appends, so the result holds this one section
// only.
std::string dumpOf(const Bytes& section, uint16_t pid)
{
    SectionAccessor accessor;
    accessor.set(section.data(), uint32_t(section.size()), 1, pid);
    std::string text;
    appendSectionText(text, accessor);
    return text;
}

TEST(SectionDumpText, AShortSectionOfTwentyBytesGivesTwoDumpLinesAndNoExtensionLines)
{
    // 17 body bytes after the 3-byte header make 20, one full dump line of 16 and a rest of 4.
    const std::string body = "ABCDEFGHIJKLMNOPQ";
    const Bytes section = shortSection(0x80, Bytes(body.begin(), body.end()));
    ASSERT_EQ(section.size(), 20u);
    const std::string expected = "\n" + kLongRule + "\n" +
                                 "Section Delivered : 0x80    PID = 0x1FF,    Length = 20\n" + kLongRule + "\n" +
                                 "Table-id : 0x80\n"
                                 "SSI : PrivateSyntax (0)\n"
                                 "private_indicator : 0\n"
                                 "private_section_length : 17\n"
                                 "000000: 80 30 11 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d  .0.ABCDEFGHIJKLM\n"
                                 "000010: 4e 4f 50 51 " +
                                 std::string(12 * 3, ' ') + " NOPQ\n";
    EXPECT_EQ(dumpOf(section, 0x1FF), expected);
}

TEST(SectionDumpText, ALongSectionShowsItsHeaderFieldsBeforeTheDump)
{
    SectionHeader header;
    header.tableId = 0x81;
    header.tableIdExtension = 0x1234;
    header.version = 5;
    header.currentNext = false;
    header.sectionNumber = 2;
    header.lastSectionNumber = 3;
    header.privateIndicator = true;
    // 8 header bytes, 40 of payload and 4 of CRC make 52; the length field counts what follows its
    // own 3 bytes, hence 49 (0x31).
    const Bytes section = longSection(header, Bytes(40, 0x7E));  // 52 bytes: 4 dump lines
    const std::string text = dumpOf(section, 0x0ABC);
    const std::string expectedHead = "\n" + kLongRule + "\n" +
                                     "Section Delivered : 0x81    PID = 0xABC,    Length = 52\n" + kLongRule +
                                     "\n"
                                     "Table-id : 0x81\n"
                                     "SSI : CommonSyntax (1)\n"
                                     "private_indicator : 1\n"
                                     "private_section_length : 49\n"
                                     "table_id_extension : 0x1234\n"
                                     "version_number = 5\n"
                                     "current_next_indicator = 0\n"
                                     "section_number = 0x02\n"
                                     "last_section_number = 0x03\n"
                                     "000000: 81 f0 31 12 34 ca 02 03 7e 7e 7e 7e 7e 7e 7e 7e  ..1.4...~~~~~~~~\n";
    EXPECT_EQ(text.substr(0, expectedHead.size()), expectedHead);
    // The rest is checked by offset only: the line at 0x30 holds just the four CRC bytes, and no
    // line at 0x40 may follow.
    const std::string tail = text.substr(expectedHead.size());
    EXPECT_EQ(tail.find("000010: "), 0u);
    EXPECT_NE(tail.find("000030: "), std::string::npos);
    EXPECT_EQ(tail.find("000040: "), std::string::npos);
}

TEST(SectionDumpText, TheFileHeaderAndTheFileNameNameTheTableId)
{
    std::string header;
    appendDumpHeader(header, 0xE4);
    EXPECT_EQ(header, std::string(41, '-') + "\nTable 0xe4\n" + std::string(41, '-') + "\n\n");
    EXPECT_EQ(sectionDumpPath("/out/HIDDEN/pid0x243", 0x80), "/out/HIDDEN/pid0x243/Table0x80.txt");
    // The table id is not zero-padded in the name: 0x05 gives 0x5.
    EXPECT_EQ(sectionDumpPath("/f", 0x05), "/f/Table0x5.txt");
}

}  // namespace
}  // namespace orv::test
