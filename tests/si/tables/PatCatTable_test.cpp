/*
 * Builds PAT and CAT tables from raw sections and checks how several sections add up to one table,
 * what becomes of sections that are too short, and how lookup, comparison and cloning behave.
 * Small helpers turn programs or descriptors into section bodies, and others flatten a table's
 * loop back into a plain list for comparing. PAT programs are looked up by number, CAT descriptors
 * by tag through an iterator.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/SectionBuilder.h"
#include "TestSectionSet.h"
#include "engine/si/descriptors/mpeg/CADescriptor.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/PatTable.h"

namespace orv {
namespace {

using test::Bytes;
using test::TestSectionSet;

// Writes entries of 4 bytes: the program number, then the 13-bit PID below three reserved bits set
// to 1. {1, 0x0100} becomes 00 01 E1 00.
Bytes entries(const std::vector<test::PatEntry>& programs)
{
    Bytes body;
    for (const test::PatEntry& e : programs) {
        test::put16(body, e.programNumber);
        test::put16(body, 0xE000u | e.pid);
    }
    return body;
}

// Makes one section per body under a shared header; the id extension of a PAT carries its
// transport_stream_id.
std::vector<Bytes> patSections(uint16_t transportStreamId, const std::vector<Bytes>& bodies, uint8_t version = 0)
{
    test::SectionHeader header;
    header.tableId = 0x00;
    header.tableIdExtension = transportStreamId;
    header.version = version;
    return test::subTable(header, bodies);
}

// Gives program number and PID in loop order. Null entries are left out, so an unreadable one
// shows as a shorter list.
std::vector<std::pair<uint16_t, uint16_t>> walk(PatTable& pat)
{
    std::vector<std::pair<uint16_t, uint16_t>> out;
    EntryIterator<PatProgram>* it = pat.getProgramLoop();
    while (it->hasNext()) {
        PatProgram* p = it->next();
        if (p != nullptr)
            out.emplace_back(p->getProgramNumber(), p->getPid());
    }
    return out;
}

TEST(PatTable, TwoSectionsAccumulateTheirPrograms)
{
    auto sections = patSections(0x0421, {entries({{0, 0x0010}, {1, 0x0100}}), entries({{2, 0x0200}})});
    TestSectionSet set(0x0000, sections);
    auto pat = newPatTable(set);
    EXPECT_EQ(pat->getMarker(), kTableMarker);
    EXPECT_EQ(pat->getTableId(), 0x00);
    EXPECT_EQ(pat->getSectionSyntaxIndicator(), 1);
    EXPECT_EQ(pat->getSectionCount(), 2);
    EXPECT_EQ(pat->getExpectedSectionCount(), 2);
    EXPECT_EQ(pat->getTotalBytes(), sections[0].size() + sections[1].size());
    EXPECT_EQ(pat->getTransportStreamId(), 0x0421);
    // Program 0 gives the network PID and is no real program: it makes three entries, but
    // getProgramCount leaves it out and gives two. findPmtPid finds it all the same.
    EXPECT_EQ(pat->getEntryCount(), 3u);
    EXPECT_EQ(pat->getProgramCount(), 2);
    EXPECT_EQ(walk(*pat), (std::vector<std::pair<uint16_t, uint16_t>>{{0, 0x10}, {1, 0x100}, {2, 0x200}}));
    EXPECT_EQ(walk(*pat).size(), 3u);  // a second loop starts over

    // The return value is 0 when the program is found and -1 when it is not; the PID comes back
    // through the second argument.
    uint16_t pid = 0;
    EXPECT_EQ(pat->findPmtPid(2, pid), 0);
    EXPECT_EQ(pid, 0x0200);
    EXPECT_EQ(pat->findPmtPid(0, pid), 0);
    EXPECT_EQ(pid, 0x0010);
    EXPECT_EQ(pat->findPmtPid(3, pid), -1);
}

// A program listed twice (in two sections) is found at its first entry, in the table and in its
// clone; entries out of program order are found all the same.
TEST(PatTable, FindPmtPidGivesTheFirstEntryOfAProgram)
{
    // Program 4 is at 0x0400 in the first section and at 0x0444 in the second, and the numbers are
    // unsorted. A lookup that relies on sorted order, or lets the later entry win, fails here.
    auto sections = patSections(1, {entries({{9, 0x0900}, {4, 0x0400}, {0, 0x0010}}), entries({{4, 0x0444}, {1, 0x0100}})});
    TestSectionSet set(0x0000, sections);
    auto pat = newPatTable(set);
    std::unique_ptr<TableObject> copy = pat->clone();
    const auto* clone = dynamic_cast<const PatTable*>(copy.get());
    ASSERT_NE(clone, nullptr);
    const std::pair<uint16_t, int> cases[] = {{9, 0x0900}, {4, 0x0400}, {0, 0x0010}, {1, 0x0100}, {2, -1}, {0xFFFF, -1}};
    for (const PatTable* table : {static_cast<const PatTable*>(pat.get()), clone})
        for (const auto& [programNumber, expected] : cases) {
            SCOPED_TRACE(programNumber);
            // Starts at a value that no case expects, so a miss has to set it to 0 and cannot just
            // leave it alone.
            uint16_t pid = 7;
            EXPECT_EQ(table->findPmtPid(programNumber, pid), expected < 0 ? -1 : 0);
            EXPECT_EQ(pid, expected < 0 ? 0 : expected);
        }
}

// The second section is 8 + 8 + 4 = 20 bytes, cut to 19. It is dropped whole: program 2 is lost
// too, though its own 4 bytes are intact, while the first section stays.
TEST(PatTable, SectionShorterThanItsLengthIsRefused)
{
    auto sections = patSections(1, {entries({{1, 0x0100}}), entries({{2, 0x0200}, {3, 0x0300}})});
    sections[1] = test::truncated(sections[1], sections[1].size() - 1);
    TestSectionSet set(0, sections);
    auto pat = newPatTable(set);
    EXPECT_EQ(pat->getSectionCount(), 1);
    EXPECT_EQ(pat->getEntryCount(), 1u);
    uint16_t pid = 0;
    EXPECT_EQ(pat->findPmtPid(2, pid), -1);
}

// A section needs 8 bytes of header and 4 of CRC, so neither of these two counts. The result is
// still a valid table with an empty loop, not null.
TEST(PatTable, NoUsableSectionStillGivesAnEmptyTable)
{
    Bytes tiny = {0x00, 0xB0, 0x05, 0x00, 0x01, 0xC1, 0x00, 0x00, 0x00, 0x00};  // 10 bytes
    TestSectionSet set(0, {tiny, Bytes{}});
    auto pat = newPatTable(set);
    EXPECT_TRUE(pat->isValid());
    EXPECT_EQ(pat->getSectionCount(), 0);
    EXPECT_EQ(pat->getTotalBytes(), 0u);
    EXPECT_EQ(pat->getEntryCount(), 0u);
    EXPECT_FALSE(pat->getProgramLoop()->hasNext());
    uint16_t pid = 7;
    EXPECT_EQ(pat->findPmtPid(1, pid), -1);
    EXPECT_EQ(pid, 0);
}

// A multi-section PAT far beyond 4096 bytes of program loop keeps every program.
TEST(PatTable, LargePatKeepsEveryProgram)
{
    // Eight sections of 250 entries make 8000 bytes of loop. A section comes to 1000 + 12 = 1012
    // bytes, within the 1024 allowed for a PAT.
    std::vector<Bytes> bodies;
    // Starts at 1, so there is no network entry to leave out of the program count, and runs on
    // across sections, which gives program n the PID 0x0100 + n.
    uint16_t number = 1;
    for (int s = 0; s < 8; ++s) {
        std::vector<test::PatEntry> programs;
        for (int i = 0; i < 250; ++i, ++number)
            programs.push_back({number, static_cast<uint16_t>(0x0100 + number)});
        bodies.push_back(entries(programs));
    }
    TestSectionSet set(0, patSections(1, bodies));
    auto pat = newPatTable(set);
    EXPECT_EQ(pat->getSectionCount(), 8);
    EXPECT_EQ(pat->getProgramCount(), 2000);
    uint16_t pid = 0;
    ASSERT_EQ(pat->findPmtPid(2000, pid), 0);
    EXPECT_EQ(pid, 0x0100 + 2000);
    EXPECT_EQ(walk(*pat).size(), 2000u);
}

// Spare bytes at the end of one section's loop do not shift the entries of the next.
TEST(PatTable, PartialEntryDoesNotMisalignTheNextSection)
{
    // The body is one entry and two spare bytes. If the bodies were simply joined, 12 34 00 02
    // would read as program 0x1234 on PID 0x0002, and program 2 would be lost.
    Bytes first = entries({{1, 0x0100}});
    first.push_back(0x12);
    first.push_back(0x34);
    TestSectionSet set(0, patSections(1, {first, entries({{2, 0x0200}})}));
    auto pat = newPatTable(set);
    EXPECT_EQ(walk(*pat), (std::vector<std::pair<uint16_t, uint16_t>>{{1, 0x100}, {2, 0x200}}));
}

struct PatEqualsCase {
    const char* name;
    std::vector<test::PatEntry> other;
    uint16_t otherTransportStreamId;
    uint8_t otherVersion;
    bool equal;
};

// Equality covers the transport_stream_id and the entries in their order, but not the version.
// Both directions are compared, which catches a check that walks one table's entries and overlooks
// that the other has more.
TEST(PatTable, Equals)
{
    const std::vector<test::PatEntry> programs = {{0, 0x10}, {1, 0x100}, {2, 0x200}};
    const PatEqualsCase cases[] = {
        {"same programs, other version", programs, 7, 5, true},
        {"reordered", {{0, 0x10}, {2, 0x200}, {1, 0x100}}, 7, 0, false},
        {"other transport_stream_id", programs, 8, 0, false},
        {"one program fewer", {{0, 0x10}, {1, 0x100}}, 7, 0, false},
        {"other PID", {{0, 0x10}, {1, 0x100}, {2, 0x201}}, 7, 0, false},
    };
    TestSectionSet set(0, patSections(7, {entries(programs)}));
    auto pat = newPatTable(set);
    for (const PatEqualsCase& c : cases) {
        TestSectionSet otherSet(0, patSections(c.otherTransportStreamId, {entries(c.other)}, c.otherVersion));
        auto other = newPatTable(otherSet);
        EXPECT_EQ(pat->equals(other.get()), c.equal) << c.name;
        EXPECT_EQ(other->equals(pat.get()), c.equal) << c.name;
    }
    EXPECT_FALSE(pat->equals(nullptr));
}

TEST(PatTable, CloneOutlivesTheOriginal)
{
    TestSectionSet set(0, patSections(3, {entries({{1, 0x0100}, {2, 0x0200}})}));
    // The unique_ptr hands over the raw pointer because the table is given up through its own
    // release() below. Stepping the loop before cloning shows that the clone's walk still begins
    // at the first program.
    PatTable* original = newPatTable(set).release();
    original->getProgramLoop()->next();
    std::unique_ptr<TableObject> copy = original->clone();
    original->release();
    auto* pat = dynamic_cast<PatTable*>(copy.get());
    ASSERT_NE(pat, nullptr);
    EXPECT_EQ(walk(*pat), (std::vector<std::pair<uint16_t, uint16_t>>{{1, 0x100}, {2, 0x200}}));
    EXPECT_EQ(pat->getTransportStreamId(), 3);
}

// A CAT has no id in the extension field; the bits are reserved and set to 1, hence 0xFFFF.
std::vector<Bytes> catSections(const std::vector<Bytes>& bodies)
{
    test::SectionHeader header;
    header.tableId = 0x01;
    header.tableIdExtension = 0xFFFF;
    return test::subTable(header, bodies);
}

// A null iterator gives an empty list. The cast is unchecked, so the iterator must be one filtered
// for tag 0x09.
std::vector<uint16_t> caPids(DescriptorIterator* it)
{
    std::vector<uint16_t> pids;
    while (it != nullptr && it->hasNext()) {
        auto* ca = static_cast<CADescriptor*>(it->next());
        if (ca != nullptr)
            pids.push_back(ca->getCaPid());
    }
    return pids;
}

// Descriptors of both sections come out of one iterator, in section order. The last check shows
// that a CAT is not equal even to itself.
TEST(CatTable, KeepsTheDescriptorsOfEverySection)
{
    Bytes first = test::concat({test::caDescriptor(0x0B00, 0x0101), test::caDescriptor(0x0100, 0x0102)});
    Bytes second = test::caDescriptor(0x1800, 0x0103);
    auto sections = catSections({first, second});
    TestSectionSet set(0x0001, sections);
    auto cat = newCatTable(set, nullptr);
    EXPECT_EQ(cat->getPid(), 0x0001);
    EXPECT_EQ(cat->getTableId(), 0x01);
    EXPECT_EQ(cat->getSectionCount(), 2);
    EXPECT_EQ(cat->getTotalBytes(), sections[0].size() + sections[1].size());
    EXPECT_EQ(caPids(cat->getDescriptorsByTag(0x09, -1)), (std::vector<uint16_t>{0x101, 0x102, 0x103}));
    EXPECT_EQ(cat->getDescriptorsByTag(0x7F, -1), nullptr);
    EXPECT_FALSE(cat->equals(cat.get()));
}

// A CA_descriptor that runs past its section is named and not read, and its bytes never join the
// next section's: the descriptors of that one are read as they are.
TEST(CatTable, ADescriptorRunningPastItsSectionIsNamedAndNeverJoinsTheNext)
{
    // CA_system_id 0x0B00, CA_PID 0x0100, then 4 bytes short: joined to the next section's bytes it
    // would take 4 of them.
    const Bytes cut = test::concat({test::caDescriptor(0x1800, 0x0101), Bytes{0x09, 0x08, 0x0B, 0x00, 0xE1, 0x00}});
    auto sections = catSections({cut, test::caDescriptor(0x0100, 0x0103)});
    TestSectionSet set(0x0001, sections);
    auto cat = newCatTable(set, nullptr);
    EXPECT_EQ(cat->getSectionCount(), 2);
    EXPECT_EQ(caPids(cat->getDescriptorsByTag(0x09, -1)), (std::vector<uint16_t>{0x101, 0x103}));
    ASSERT_TRUE(cat->lengthOverrun());
    EXPECT_STREQ(cat->lengthOverrun()->field, "descriptor_length");
    EXPECT_EQ(cat->lengthOverrun()->descriptorTag, 0x09);
    // Both numbers count bytes after the tag and length: 8 are claimed, and 4 of the 6 bytes
    // written are left for them.
    EXPECT_EQ(cat->lengthOverrun()->claimed, 8u);
    EXPECT_EQ(cat->lengthOverrun()->left, 4u);
    EXPECT_EQ(cat->lengthOverrun()->sectionNumber, 0);
}

TEST(CatTable, SectionWithoutDescriptorsCountsButGivesNoIterator)
{
    auto sections = catSections({Bytes{}});
    // A bare header and CRC, the smallest section that still counts.
    ASSERT_EQ(sections[0].size(), 12u);
    TestSectionSet set(1, sections);
    auto cat = newCatTable(set, nullptr);
    EXPECT_EQ(cat->getSectionCount(), 1);
    EXPECT_EQ(cat->getTotalBytes(), 12u);
    EXPECT_EQ(cat->getDescriptorsByTag(0x09, -1), nullptr);
}

TEST(CatTable, CloneOutlivesTheOriginal)
{
    TestSectionSet set(1, catSections({test::caDescriptor(0x0B00, 0x0101)}));
    CatTable* original = newCatTable(set, nullptr).release();
    DescriptorIterator* before = original->getDescriptorsByTag(0x09, -1);
    ASSERT_NE(before, nullptr);
    std::unique_ptr<TableObject> copy = original->clone();
    original->release();
    auto* cat = dynamic_cast<CatTable*>(copy.get());
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(caPids(cat->getDescriptorsByTag(0x09, -1)), (std::vector<uint16_t>{0x101}));
}

}  // namespace
}  // namespace orv
