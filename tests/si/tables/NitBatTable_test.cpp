/*
 * Feeds hand-built sections to the NIT and BAT tables and checks what they read, from the header
 * and first descriptor loop to the transport streams. A section goes into a TestSectionSet, then
 * through a builder function to a table that is read by getters, loops and lookups. Some sections
 * are damaged first, to see what still reads, and clones are read after their original is gone.
 * The last test checks that the table factory builds the right class for a table id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSectionSet.h"
#include "engine/core/common/StreamTimeHolder.h"
#include "engine/core/sicache/TableFactory.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "support/SectionBuilder.h"

namespace orv {
namespace {

using test::Bytes;
using test::TestSectionSet;

// Turns a missing string into "<null>", so an absent name can be told from an empty one.
std::string text(DvbString* s)
{
    return s != nullptr ? std::string(s->getText()) : std::string("<null>");
}

Bytes bouquetName(const std::string& name)
{
    return test::descriptor(0x47, Bytes(name.begin(), name.end()));
}

Bytes serviceList(uint16_t serviceId)
{
    // The body is one service entry: the id with its high byte first, then a service type byte.
    // 0x1041 gives 0x10, 0x41, 0x01.
    return test::descriptor(0x41, Bytes{static_cast<uint8_t>(serviceId >> 8), static_cast<uint8_t>(serviceId), 0x01});
}

std::unique_ptr<NitTable> buildNit(std::vector<Bytes> sections, const StreamTimeHolder* time = nullptr)
{
    // The section set is a local and dies on return, so whatever a test reads afterwards must be
    // held by the table itself. The same goes for buildBat.
    TestSectionSet set(0x0010, std::move(sections));
    return newNitTable(set, nullptr, time);
}

std::unique_ptr<BatTable> buildBat(std::vector<Bytes> sections)
{
    TestSectionSet set(0x0011, std::move(sections));
    return newBatTable(set, nullptr);
}

// Walks the loop to its end and gives original_network_id first, then transport_stream_id. The
// section builder's entries have them the other way round: {1, 2} there comes out as {2, 1}. An
// unreadable entry becomes a pair of 0xFFFF, so it shows as a wrong pair and not as a shorter
// list.
template <class Table>
std::vector<std::pair<uint16_t, uint16_t>> streams(Table& table)
{
    std::vector<std::pair<uint16_t, uint16_t>> ids;
    auto* loop = table.getTransportStreamLoop();
    while (loop->hasNext()) {
        TransportStreamEntry* e = loop->next();
        if (e == nullptr)
            ids.emplace_back(0xFFFF, 0xFFFF);
        else
            ids.emplace_back(e->getOriginalNetworkId(), e->getTransportStreamId());
    }
    return ids;
}

using Ids = std::vector<std::pair<uint16_t, uint16_t>>;

// Fixes how absence is reported as well as what is read: a descriptor getter with no match gives
// null, not an empty iterator, and the bouquet id of a NIT entry is -1.
TEST(NitTable, NetworkDescriptorsAndTransportStreams)
{
    Bytes networkLoop = test::concat({test::networkNameDescriptor("Freeview"), test::descriptor(0x4A, Bytes(7, 0))});
    test::SectionHeader header;
    header.version = 3;
    auto nit = buildNit({test::nit(true, 0x3005, networkLoop,
                                   {{0x1004, 0x233A, serviceList(0x1041)}, {0x2005, 0x233A, {}}}, header)});
    EXPECT_EQ(nit->getTableId(), 0x40);
    EXPECT_EQ(nit->getVersionNumber(), 3);
    EXPECT_EQ(nit->getNetworkId(), 0x3005);
    EXPECT_EQ(nit->getPid(), 0x0010);
    EXPECT_EQ(nit->getSectionCount(), 1);
    EXPECT_EQ(nit->getStreamTime(), 0u);
    EXPECT_EQ(nit->unsupported18(), -1);
    EXPECT_EQ(text(nit->getNetworkName()), "Freeview");
    EXPECT_EQ(text(nit->getNetworkName2()), "Freeview");

    DescriptorIterator* all = nit->getNetworkDescriptors();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->remaining(), 2);
    DescriptorIterator* linkage = nit->getNetworkDescriptorsByTag(0x4A, -1);
    ASSERT_NE(linkage, nullptr);
    EXPECT_EQ(linkage->remaining(), 1);
    EXPECT_EQ(nit->getNetworkDescriptorsByTag(0x7F, -1), nullptr);
    EXPECT_EQ(nit->findNetworkDescriptors(-1, 0x7F, -1), nullptr);

    ASSERT_EQ(nit->getTransportStreamCount(), 2);
    auto* loop = nit->getTransportStreamLoop();
    TransportStreamEntry* first = loop->next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTransportStreamId(), 0x1004);
    EXPECT_EQ(first->getOriginalNetworkId(), 0x233A);
    EXPECT_EQ(first->getNetworkId(), 0x3005);
    EXPECT_EQ(first->getBouquetId(), -1);
    EXPECT_EQ(first->unsupported4(), -1);
    DescriptorIterator* transport = first->getDescriptors();
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->remaining(), 1);
    EXPECT_NE(first->getDescriptorsByTag(0x41, -1), nullptr);
    TransportStreamEntry* second = loop->next();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getTransportStreamId(), 0x2005);
    EXPECT_EQ(second->getDescriptors(), nullptr);  // empty transport descriptor loop
    EXPECT_FALSE(loop->hasNext());
}

// Both tables get the same entries, two of which share transport_stream_id 0x0004 under networks 1
// and 0. The NIT takes network 0 as a wildcard and stops at the first match; the BAT compares it
// like any other id and passes over network 1.
TEST(NitTable, FindTransportStreamTakesAnyNetworkForZero)
{
    const std::vector<test::TransportStreamEntry> entries{{0x0004, 0x0001}, {0x0004, 0x0000}, {0x0005, 0x0002}};
    auto nit = buildNit({test::nit(true, 1, {}, entries)});
    auto bat = buildBat({test::bat(2, {}, entries)});

    TransportStreamEntry* any = nit->findTransportStream(0, 0x0004);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->getOriginalNetworkId(), 0x0001);  // the first of any network
    TransportStreamEntry* exact = bat->findTransportStream(0, 0x0004);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->getOriginalNetworkId(), 0x0000);  // 0 is no wildcard on the BAT
    EXPECT_EQ(exact->getBouquetId(), 2);
    EXPECT_EQ(exact->getNetworkId(), -1);

    // 0x0005 is listed under network 2, so an exact match on 0 misses it.
    EXPECT_EQ(bat->findTransportStream(0, 0x0005), nullptr);
    ASSERT_NE(nit->findTransportStream(0x0002, 0x0005), nullptr);
    EXPECT_EQ(nit->findTransportStream(0x0003, 0x0005), nullptr);
    EXPECT_EQ(nit->findTransportStream(0, 0x0006), nullptr);
}

TEST(NitTable, TransportStreamLoopThatDoesNotAddUp)
{
    Bytes section = test::nit(true, 1, test::networkNameDescriptor("Net"), {{0x10, 0x20, serviceList(1)}});
    // The entry's transport_descriptors_length claims one byte more than the loop holds.
    const size_t lengthAt = 10 + test::networkNameDescriptor("Net").size() + 2 + 4;
    // The name descriptor is 5 bytes, so lengthAt is 10 + 5 + 2 + 4 = 21 and byte 22 is the low
    // byte of the length. The service list takes 5 bytes; the entry now claims 6.
    section[lengthAt + 1] = static_cast<uint8_t>(section[lengthAt + 1] + 1);
    // The CRC is made to fit again so that the wrong length is the one thing left to object to.
    test::fixCrc(section);
    // An entry without descriptors is 6 bytes. Dropping byte 21 leaves 5, and both enclosing
    // lengths are lowered to match, so the outer sums hold and just the entry is too short. The
    // loop length's low byte is at 21 - 4 - 1 = 16.
    Bytes shortEntry = test::nit(true, 1, test::networkNameDescriptor("Net"), {{0x10, 0x20, {}}});
    shortEntry.erase(shortEntry.begin() + static_cast<long>(lengthAt));  // a 5-byte entry
    shortEntry[2] = static_cast<uint8_t>(shortEntry[2] - 1);             // section_length
    shortEntry[lengthAt - 4 - 1] = 5;                                    // transport_stream_loop_length
    test::fixCrc(shortEntry);
    for (const Bytes& broken : {section, shortEntry}) {
        auto nit = buildNit({broken});
        EXPECT_EQ(nit->getSectionCount(), 1);
        EXPECT_EQ(nit->getTransportStreamCount(), 0);
        EXPECT_EQ(nit->getTransportStreamLoop()->next(), nullptr);
        EXPECT_EQ(nit->findTransportStream(0, 0x10), nullptr);
        EXPECT_EQ(text(nit->getNetworkName()), "Net");  // the first loop stays readable
    }
}

TEST(NitTable, SectionsOfOneSubTable)
{
    test::SectionHeader h0;
    // This is the number of the last section, not a count: 2 means that three are expected.
    h0.lastSectionNumber = 2;
    test::SectionHeader h1 = h0, h2 = h0;
    h1.sectionNumber = 1;
    h2.sectionNumber = 2;
    Bytes name = test::networkNameDescriptor("Net");
    // Section 0 carries network descriptors only; section 1 repeats them with transport streams;
    // section 2 repeats them again and carries no transport streams.
    auto nit = buildNit({test::nit(true, 9, name, {}, h0), test::nit(true, 9, name, {{1, 2}, {3, 4}}, h1),
                         test::nit(true, 9, name, {}, h2)});
    EXPECT_EQ(nit->getSectionCount(), 3);
    EXPECT_EQ(nit->getExpectedSectionCount(), 3);
    ASSERT_NE(nit->getNetworkDescriptors(), nullptr);
    // Sections 0 and 1 add their first loops; once transport streams are kept, no more.
    EXPECT_EQ(nit->getNetworkDescriptors()->remaining(), 2);
    EXPECT_EQ(streams(*nit), (Ids{{2, 1}, {4, 3}}));
}

// An entry is 6 bytes plus a 13-byte descriptor, so 50 of them make 950 bytes and 40 sections
// 38000. Ids run from n * 100 to n * 100 + 49 and so stay distinct, which makes a dropped,
// repeated or misplaced section show in the list.
TEST(NitTable, LongSubTableKeepsEveryTransportStream)
{
    // 40 sections of about 1000 bytes of transport stream loop each: more than 16384 bytes.
    std::vector<Bytes> sections;
    Ids expected;
    const int kSections = 40;
    Bytes delivery = test::descriptor(0x43, Bytes(11, 0x11));
    for (int n = 0; n < kSections; ++n) {
        std::vector<test::TransportStreamEntry> entries;
        for (int i = 0; i < 50; ++i) {
            auto tsId = static_cast<uint16_t>(n * 100 + i);
            entries.push_back({tsId, 0x0001, delivery});
            expected.emplace_back(0x0001, tsId);
        }
        test::SectionHeader h;
        h.sectionNumber = static_cast<uint8_t>(n);
        h.lastSectionNumber = kSections - 1;
        sections.push_back(test::nit(true, 1, test::networkNameDescriptor("Long"), entries, h));
        // Keeps the input legal: a section comes to 8 + 2 + 6 + 2 + 950 + 4 = 972 bytes, and a NIT
        // section may have 1024.
        ASSERT_LE(sections.back().size(), 1024u);
    }
    auto nit = buildNit(sections);
    EXPECT_EQ(nit->getSectionCount(), kSections);
    ASSERT_EQ(nit->getTransportStreamCount(), expected.size());
    EXPECT_EQ(streams(*nit), expected);
    TransportStreamEntry* last = nit->findTransportStream(1, expected.back().second);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last->getDescriptorsByTag(0x43, -1), nullptr);
    EXPECT_EQ(last->getDescriptorsByTag(0x43, -1)->remaining(), 1);
}

// Separates two kinds of bad section. One that ends before its header, CRC or declared length is
// complete is refused and not counted. One with a wrong inner loop length still counts and keeps
// what came before that length.
TEST(NitTable, ShortAndInconsistentSections)
{
    Bytes whole = test::nit(true, 7, test::networkNameDescriptor("N"), {{1, 2}});
    Bytes firstLoopPastEnd = whole;
    // The low 12 bits of 0xF3FF claim 1023 bytes. The second loop is found by stepping over the
    // first, so neither can be read.
    firstLoopPastEnd[8] = 0xF3;  // network_descriptors_length far beyond the section
    firstLoopPastEnd[9] = 0xFF;
    test::fixCrc(firstLoopPastEnd);
    Bytes loopPastEnd = whole;
    const size_t loopLengthAt = 10 + test::networkNameDescriptor("N").size();
    // Claims 64 bytes where the one entry takes 6. That entry is whole, yet it is not read, as the
    // length of its loop does not hold.
    loopPastEnd[loopLengthAt + 1] = 0x40;  // transport_stream_loop_length runs into the CRC
    test::fixCrc(loopPastEnd);
    struct Case {
        std::string name;
        Bytes section;
        uint16_t sectionCount;
        std::string networkName;
        uint16_t streamCount;
    };
    const Case cases[] = {
        {"shorter than 12 bytes", test::truncated(whole, 11), 0, "<null>", 0},
        {"cut before its declared end", test::truncated(whole, whole.size() - 2), 0, "<null>", 0},
        {"first loop past the section", firstLoopPastEnd, 1, "<null>", 0},
        {"transport stream loop past the section", loopPastEnd, 1, "N", 0},
        {"whole", whole, 1, "N", 1},
    };
    for (const Case& c : cases) {
        auto nit = buildNit({c.section});
        EXPECT_EQ(nit->getSectionCount(), c.sectionCount) << c.name;
        EXPECT_EQ(text(nit->getNetworkName()), c.networkName) << c.name;
        EXPECT_EQ(nit->getTransportStreamCount(), c.streamCount) << c.name;
    }
}

// The holder is read once, while the table is built, so setting it again leaves 600000000 in the
// table and in the clone. The original is destroyed before the clone is read, so the clone has to
// own its data.
TEST(NitTable, StreamTimeIsTakenAtConstructionAndCloned)
{
    StreamTimeHolder holder;
    holder.set(600000000);
    auto nit = buildNit({test::nit(false, 1, test::networkNameDescriptor("Other"), {{5, 6}})}, &holder);
    holder.set(700000000);
    EXPECT_EQ(nit->getStreamTime(), 600000000u);
    EXPECT_EQ(nit->getTableId(), 0x41);

    std::unique_ptr<TableObject> copy = nit->clone();
    nit.reset();
    auto* clone = dynamic_cast<NitTable*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getStreamTime(), 600000000u);
    EXPECT_EQ(text(clone->getNetworkName()), "Other");
    EXPECT_EQ(streams(*clone), (Ids{{6, 5}}));
    // A NIT is not equal even to itself, so equals cannot tell whether its content has changed.
    EXPECT_FALSE(clone->equals(clone));
}

// 0x4A appears here with two meanings, as the BAT's table_id and as the linkage descriptor's tag;
// the two are numbered separately.
TEST(BatTable, BouquetNameDescriptorsAndClone)
{
    Bytes bouquetLoop = test::concat({bouquetName("CANAL+"), test::descriptor(0x4A, Bytes(7, 0))});
    auto bat = buildBat({test::bat(0xC020, bouquetLoop, {{0x0401, 0x0001, serviceList(0x2001)}})});
    EXPECT_EQ(bat->getTableId(), 0x4A);
    EXPECT_EQ(bat->getBouquetId(), 0xC020);
    EXPECT_EQ(bat->reserved13(), 0);
    EXPECT_EQ(bat->unsupported17(), -1);
    EXPECT_EQ(text(bat->getBouquetName()), "CANAL+");
    ASSERT_NE(bat->getBouquetDescriptors(), nullptr);
    EXPECT_EQ(bat->getBouquetDescriptors()->remaining(), 2);
    ASSERT_NE(bat->getBouquetDescriptorsByTag(0x47, -1), nullptr);
    EXPECT_EQ(bat->getBouquetDescriptorsByTag(0x47, -1)->remaining(), 1);
    EXPECT_EQ(bat->getBouquetDescriptorsByTag(0x7F, -1), nullptr);

    std::unique_ptr<TableObject> copy = bat->clone();
    bat.reset();
    auto* clone = dynamic_cast<BatTable*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(text(clone->getBouquetName()), "CANAL+");
    TransportStreamEntry* entry = clone->findTransportStream(0x0001, 0x0401);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getBouquetId(), 0xC020);
    ASSERT_NE(entry->getDescriptors(), nullptr);
    EXPECT_EQ(entry->getDescriptors()->remaining(), 1);

    // An empty bouquet loop gives null for both the name and the iterator, so a caller has to
    // check before using either.
    auto empty = buildBat({test::bat(1, {}, {})});
    EXPECT_EQ(empty->getBouquetName(), nullptr);
    EXPECT_EQ(empty->getBouquetDescriptors(), nullptr);
    EXPECT_EQ(empty->getTransportStreamCount(), 0);
}

// The SI cache's table-object factory builds these kinds from their sub-tables, and hands the NIT
// the stream time it holds.
TEST(TableFactory, BuildsNitSdtAndBatTables)
{
    StreamTimeHolder holder;
    holder.set(1234);
    TableBuildContext context;
    context.streamTime = &holder;
    struct Case {
        uint8_t tableId;
        Bytes section;
    };
    // The first argument picks the actual or the other table: true gives 0x40 and 0x42, false
    // gives 0x41 and 0x46.
    const Case cases[] = {
        {0x40, test::nit(true, 1, {}, {})},  {0x41, test::nit(false, 1, {}, {})},
        {0x42, test::sdt(true, 1, 2, {})},   {0x46, test::sdt(false, 1, 2, {})},
        {0x4A, test::bat(1, {}, {})},
    };
    for (const Case& c : cases) {
        // One PID serves for these cases, although SDT and BAT are carried on 0x0011: the expected
        // class follows from the table id alone.
        TestSectionSet set(0x0010, {c.section});
        std::unique_ptr<TableObject> table = buildTable(c.tableId, set, context);
        ASSERT_NE(table, nullptr) << int(c.tableId);
        if (c.tableId == 0x40 || c.tableId == 0x41) {
            auto* nit = dynamic_cast<NitTable*>(table.get());
            ASSERT_NE(nit, nullptr);
            EXPECT_EQ(nit->getStreamTime(), 1234u);
            EXPECT_EQ(nit->getTableId(), c.tableId);
        } else if (c.tableId == 0x4A) {
            EXPECT_NE(dynamic_cast<BatTable*>(table.get()), nullptr);
        } else {
            auto* sdt = dynamic_cast<SdtTable*>(table.get());
            ASSERT_NE(sdt, nullptr);
            EXPECT_EQ(sdt->getTableId(), c.tableId);
        }
    }
}

}  // namespace
}  // namespace orv
