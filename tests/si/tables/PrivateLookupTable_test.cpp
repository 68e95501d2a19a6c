/*
 * Checks a key-to-numbers lookup that takes its tree from one set of sections and its records from
 * another. The characters of a key lead from node to node until a leaf gives a record key, and the
 * record with that key holds two pairs of 16-bit values, one pair for each lookup method. The
 * tests build the table from byte arrays and cover hits, misses, malformed trees, the limit on
 * stored payload bytes and empty input.
 */
#include <gtest/gtest.h>

#include "engine/si/tables/PrivateLookupTable.h"
#include "tests/si/tables/TestSectionSet.h"
#include "tests/support/SectionBuilder.h"

namespace orv {
namespace {

using test::Bytes;

// A 0xD2 section whose payload is `payload` (the 7 bytes after it are outside the payload).
Bytes lookupSection(uint16_t extension, const Bytes& payload, uint8_t sectionNumber = 0, uint8_t last = 0)
{
    Bytes body = payload;
    // The filler value does not occur in the payloads used here, and taking it in would show up in
    // the area sizes checked further down.
    body.insert(body.end(), 7, 0xEE);
    test::SectionHeader header;
    header.tableId = 0xD2;
    header.tableIdExtension = extension;
    header.sectionNumber = sectionNumber;
    header.lastSectionNumber = last;
    return test::longSection(header, body);
}

// Root with one leaf child 'A' -> record key 7; one record (7, 10, 20, 30, 40).
const Bytes kNodes = {0x01, 0x00, 0x00, 'A' | 0x80, 0x00, 0x07};
const Bytes kRecords = {0x00, 0x07, 0x00, 10, 0x00, 20, 0x00, 30, 0x00, 40};

TEST(PrivateLookupTable, LooksUpKeysThroughTheTree)
{
    test::TestSectionSet first(0x100, {lookupSection(0, kNodes)});
    test::TestSectionSet second(0x100, {lookupSection(1, kRecords)});
    PrivateLookupTable table(first, second, nullptr);
    EXPECT_TRUE(table.hasData());
    EXPECT_EQ(table.clone(), nullptr);

    struct Case {
        const char* key;
        uint16_t first1, first2, second1, second2;
    };
    // "AB" gives the same values as "A" because the walk ends at the leaf and the rest of the key
    // is ignored.
    for (const Case& c : {Case{"A", 10, 20, 30, 40}, Case{"AB", 10, 20, 30, 40}, Case{"B", 0, 0, 0, 0},
                          Case{"", 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.key);
        // Starting from 99 shows that a miss writes zeros to both outputs instead of leaving them
        // alone.
        uint16_t v1 = 99, v2 = 99;
        EXPECT_EQ(table.lookupFirst(c.key, v1, v2), 0);
        EXPECT_EQ(v1, c.first1);
        EXPECT_EQ(v2, c.first2);
        EXPECT_EQ(table.lookupSecond(c.key, v1, v2), 0);
        EXPECT_EQ(v1, c.second1);
        EXPECT_EQ(v2, c.second2);
    }
}

TEST(PrivateLookupTable, InnerNodesMissingRecordsAndHostileTrees)
{
    // Root: child 'C' -> node 2 (offset 6); node 2: leaf 'D' -> key 9 (no such record).
    const Bytes nodes = {0x01, 0x00, 0x00, 'C', 0x00, 0x02, 0x01, 0x00, 0x00, 'D' | 0x80, 0x00, 0x09};
    test::TestSectionSet first(0x100, {lookupSection(0, nodes)});
    test::TestSectionSet second(0x100, {lookupSection(1, kRecords)});
    PrivateLookupTable table(first, second, nullptr);
    uint16_t v1 = 1, v2 = 1;
    table.lookupFirst("CD", v1, v2);
    EXPECT_EQ(v1, 0);
    EXPECT_EQ(v2, 0);
    table.lookupFirst("C", v1, v2);  // used up before a leaf
    EXPECT_EQ(v1, 0);

    // A child count far beyond the area and a child pointing past it.
    const Bytes hostile = {0xFF, 0x00, 0x00, 'X', 0xFF, 0xFF, 'Y', 0x00, 0x00};
    // 'X' names node 0xFFFF, byte offset 196605 in a 9-byte area. 'Y' names node 0, the root
    // itself, so a long run of Y could circle there until the key runs out.
    test::TestSectionSet bad(0x100, {lookupSection(0, hostile)});
    PrivateLookupTable badTable(bad, second, nullptr);
    badTable.lookupFirst("XY", v1, v2);
    badTable.lookupFirst("YYYYYYYYYYYYYYYYYYYY", v1, v2);
    EXPECT_EQ(v1, 0);
}

TEST(PrivateLookupTable, PayloadsThatWouldFillTheirBufferAreNotKept)
{
    test::TestSectionSet first(0x100, {lookupSection(0, kNodes)});
    const Bytes large(4000, 0x11);
    test::TestSectionSet second(0x100, {lookupSection(1, large, 0, 2), lookupSection(1, large, 1, 2),
                                        lookupSection(1, Bytes(192, 0x22), 2, 2)});
    PrivateLookupTable table(first, second, nullptr);
    // The two 4000-byte payloads are kept and the third is left out whole, not cut to fit.
    EXPECT_EQ(table.recordArea().size(), 8000u) << "8000 + 192 would reach 8192";
    EXPECT_EQ(table.nodeArea().size(), kNodes.size());

    test::TestSectionSet empty(0x100, {});
    PrivateLookupTable none(empty, empty, nullptr);
    EXPECT_FALSE(none.hasData());
    uint16_t v1 = 5, v2 = 5;
    none.lookupFirst("A", v1, v2);
    EXPECT_EQ(v1, 0);
}

}  // namespace
}  // namespace orv
