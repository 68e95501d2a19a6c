/*
 * Checks the service description table on hand-made sections: header and service fields, look-up
 * by service_id, iteration, damaged sections, cloning and the requests passed to a table cache.
 * Tests shape entries with service(), frame them with test::sdt and hand them to build(), which
 * returns the finished table. Loops, services and descriptor iterators are reached through plain
 * pointers obtained from the table, so the table has to stay alive while they are used. Where cost
 * matters, the static counter servicesRead() is compared before and after a call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSectionSet.h"
#include "engine/core/scan/FollowUpTables.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "support/SectionBuilder.h"

namespace orv {
namespace {

using test::Bytes;
using test::TestSectionSet;

constexpr uint16_t kTsId = 0x0404;
constexpr uint16_t kOnId = 0x233A;

std::string text(DvbString* s)
{
    return s != nullptr ? std::string(s->getText()) : std::string("<null>");
}

// Extra descriptors go in front of the service_descriptor, so a test that passes some also checks
// that the name is found behind them. The provider is derived from the name: "One" gives "Provider
// One".
test::SdtService service(uint16_t id, uint8_t type, const std::string& name, Bytes more = {})
{
    test::SdtService s{id};
    s.descriptors = test::concat({std::move(more), test::serviceDescriptor(type, "Provider " + name, name)});
    return s;
}

std::unique_ptr<SdtTable> build(std::vector<Bytes> sections, TableCache* cache = nullptr)
{
    // The set lives only until this function returns, so the tests rely on a table that does not
    // go back to its section set later.
    TestSectionSet set(0x0011, std::move(sections));
    return newSdtTable(set, cache);
}

// Rewrites the descriptors_loop_length of the entry at `entryOffset` of the service loop.
void setLoopLength(Bytes& section, size_t entryOffset, uint16_t length)
{
    // 11 bytes come before the service loop: 8 of section header, 2 of original_network_id and 1
    // reserved. In the entry, service_id and the flags byte take 3 more, so for entry offset 0 the
    // field is at bytes 14 and 15.
    size_t at = 11 + entryOffset + 3;
    // The upper four bits hold running_status and free_CA_mode and must survive. The length has
    // the lower 12 bits: 0x123 puts 1 in the low half of this byte and 0x23 in the next.
    section[at] = static_cast<uint8_t>((section[at] & 0xF0) | (length >> 8));
    section[at + 1] = static_cast<uint8_t>(length);
    // Without a new CRC the section could be refused for its checksum, and the test would not
    // reach the loop check.
    test::fixCrc(section);
}

std::vector<uint16_t> serviceIds(SdtTable& sdt)
{
    std::vector<uint16_t> ids;
    auto* loop = sdt.getServiceLoop();
    while (loop->hasNext()) {
        SdtService* s = loop->next();
        ids.push_back(s != nullptr ? s->getServiceId() : 0xFFFF);
    }
    return ids;
}

TEST(SdtTable, HeaderFieldsAndServiceFields)
{
    // Each flag and the running status differ from what service() leaves in place, so reading the
    // wrong bit or keeping values from the first service would fail the checks on the second.
    test::SdtService radio{0x0002, true, false, 1, true, test::serviceDescriptor(0x02, "BBC", "Radio 4")};
    test::SectionHeader header;
    header.version = 7;
    auto sdt = build({test::sdt(false, kTsId, kOnId, {service(0x0001, 0x01, "One"), radio}, header)});
    EXPECT_EQ(sdt->getTableId(), 0x46);
    EXPECT_EQ(sdt->getSectionSyntaxIndicator(), 1);
    EXPECT_EQ(sdt->getVersionNumber(), 7);
    EXPECT_EQ(sdt->getTransportStreamId(), kTsId);
    EXPECT_EQ(sdt->getOriginalNetworkId(), kOnId);
    EXPECT_EQ(sdt->getPid(), 0x0011);
    EXPECT_EQ(sdt->getSectionCount(), 1);
    EXPECT_EQ(sdt->getExpectedSectionCount(), 1);
    EXPECT_EQ(sdt->getServiceCount(), 2);
    EXPECT_FALSE(sdt->equals(sdt.get()));

    auto* loop = sdt->getServiceLoop();
    SdtService* first = loop->next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getServiceId(), 0x0001);
    EXPECT_EQ(first->getEitScheduleFlag(), 0);
    EXPECT_EQ(first->getEitPresentFollowingFlag(), 1);
    EXPECT_EQ(first->getRunningStatus(), 4);
    EXPECT_EQ(first->getFreeCaMode(), 0);
    EXPECT_EQ(first->getOriginalNetworkId(), kOnId);
    EXPECT_EQ(first->getTransportStreamId(), kTsId);
    EXPECT_EQ(first->getServiceType(), 0x01);
    EXPECT_EQ(text(first->getServiceName()), "One");
    EXPECT_EQ(text(first->getProviderName()), "Provider One");

    SdtService* second = loop->next();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getServiceId(), 0x0002);
    EXPECT_EQ(second->getEitScheduleFlag(), 1);
    EXPECT_EQ(second->getEitPresentFollowingFlag(), 0);
    EXPECT_EQ(second->getRunningStatus(), 1);
    EXPECT_EQ(second->getFreeCaMode(), 1);
    EXPECT_EQ(second->getServiceType(), 0x02);
    EXPECT_EQ(text(second->getServiceName()), "Radio 4");
    EXPECT_EQ(text(second->getProviderName()), "BBC");
    EXPECT_FALSE(loop->hasNext());
    EXPECT_EQ(loop->next(), nullptr);
}

TEST(SdtTable, LastServiceWithEmptyDescriptorLoopIsKept)
{
    // The second service is just its five fixed bytes and ends exactly at the end of the loop, so
    // a walk that wanted more bytes for an entry would lose it.
    auto sdt = build({test::sdt(true, kTsId, kOnId, {service(0x0010, 0x19, "HD"), test::SdtService{0x0011}})});
    ASSERT_EQ(sdt->getServiceCount(), 2);
    EXPECT_EQ(serviceIds(*sdt), (std::vector<uint16_t>{0x0010, 0x0011}));

    SdtService* hd = sdt->findService(0, 0x0010);
    ASSERT_NE(hd, nullptr);
    EXPECT_TRUE(hd->isAdvancedCodecHd());
    // The accessor is shared: the following service without a service_descriptor must not keep
    // the type of the one before.
    SdtService* bare = sdt->findService(0, 0x0011);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getDescriptorsLoopLength(), 0);
    EXPECT_EQ(bare->getServiceType(), 0);
    EXPECT_FALSE(bare->isAdvancedCodecHd());
    EXPECT_EQ(bare->getServiceName(), nullptr);
    EXPECT_EQ(bare->getProviderName(), nullptr);
    EXPECT_EQ(bare->getDescriptorsByTag(0x48, -1), nullptr);
    DescriptorIterator* all = bare->getDescriptors();
    ASSERT_NE(all, nullptr);
    EXPECT_FALSE(all->hasNext());
}

// A look-up reads the one entry it finds, however far into the loop (of any section) it lies:
// a caller may look up each of thousands of services. The first entry of a service_id that the
// SDT lists twice is the one found, in the table and in its clone, and a walk under way is not
// moved by it.
TEST(SdtTable, FindServiceReadsOnlyTheEntryItFinds)
{
    test::SectionHeader first;
    first.lastSectionNumber = 1;
    test::SectionHeader second = first;
    second.sectionNumber = 1;
    test::SdtService notRunning{0x0007};
    notRunning.runningStatus = 1;
    // The ids are out of order and 0x0007 is in both sections, with running status 4 in the first
    // and 1 in the second, so the status tells which of the two entries was found.
    auto sdt = build({test::sdt(true, kTsId, kOnId, {service(0x0030, 1, "Thirty"), service(0x0007, 1, "Seven")}, first),
                      test::sdt(true, kTsId, kOnId, {notRunning, service(0x0001, 2, "One")}, second)});
    ASSERT_EQ(sdt->getServiceCount(), 4);
    std::unique_ptr<TableObject> copy = sdt->clone();
    auto* clone = dynamic_cast<SdtTable*>(copy.get());
    ASSERT_NE(clone, nullptr);

    struct Case {
        uint16_t serviceId;
        const char* name;  // "" when none has it
        uint8_t runningStatus;
    };
    const Case cases[] = {
        {0x0001, "One", 4}, {0x0007, "Seven", 4}, {0x0030, "Thirty", 4}, {0x0002, "", 0}, {0xFFFF, "", 0},
    };
    for (SdtTable* table : {sdt.get(), clone}) {
        // The walk takes one of the four services before the look-ups; afterwards three must
        // remain, and the next must be 0x0007, the second entry.
        EntryIterator<SdtService>* walk = table->getServiceLoop();
        ASSERT_EQ(walk->next()->getServiceId(), 0x0030);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.serviceId);
            // The counter is static and thus common to all tables, so just the difference is
            // meaningful. A hit reads one entry and a miss none, which rules out a counted walk
            // over the entries as the way to find the id.
            const uint64_t before = SdtTable::servicesRead();
            SdtService* found = table->findService(0, c.serviceId);
            EXPECT_EQ(SdtTable::servicesRead() - before, *c.name != '\0' ? 1u : 0u);
            if (*c.name == '\0') {
                EXPECT_EQ(found, nullptr);
                continue;
            }
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->getServiceId(), c.serviceId);
            EXPECT_EQ(text(found->getServiceName()), c.name);
            EXPECT_EQ(found->getRunningStatus(), c.runningStatus);
        }
        EXPECT_EQ(walk->remaining(), 3);
        EXPECT_EQ(walk->next()->getServiceId(), 0x0007);
    }
}

TEST(SdtTable, SectionWhoseLoopDoesNotAddUpContributesNothing)
{
    test::SectionHeader first;
    first.lastSectionNumber = 1;
    test::SectionHeader second = first;
    second.sectionNumber = 1;
    Bytes good = test::sdt(true, kTsId, kOnId, {service(1, 1, "A"), service(2, 1, "B")}, first);
    // The last entry claims more descriptor bytes than remain, or fewer: either way the walk
    // does not end at the loop's end.
    Bytes tooLong = test::sdt(true, kTsId, kOnId, {service(3, 1, "C"), service(4, 1, "D")}, second);
    // The copy has to be taken before tooLong is altered, so that each variant has just its own
    // wrong length.
    Bytes tooShort = tooLong;
    // An entry has 5 fixed bytes before its descriptors, so with 16 bytes of descriptors in the
    // first entry the second starts at offset 21.
    const size_t secondEntry = 5 + service(3, 1, "C").descriptors.size();
    const auto secondLength = static_cast<uint16_t>(service(4, 1, "D").descriptors.size());
    setLoopLength(tooLong, secondEntry, static_cast<uint16_t>(secondLength + 1));
    setLoopLength(tooShort, secondEntry, static_cast<uint16_t>(secondLength - 1));
    for (const Bytes& broken : {tooLong, tooShort}) {
        auto sdt = build({good, broken});
        // The damaged section still counts as a section, but none of its services is used, not
        // even service 3, whose own entry is intact. The good section keeps both of its services.
        EXPECT_EQ(sdt->getSectionCount(), 2);
        EXPECT_EQ(sdt->getServiceCount(), 2);
        EXPECT_EQ(serviceIds(*sdt), (std::vector<uint16_t>{1, 2}));
        EXPECT_EQ(sdt->findService(0, 3), nullptr);
    }
}

TEST(SdtTable, FindService)
{
    auto sdt = build({test::sdt(true, kTsId, kOnId,
                                {service(5, 1, "Five"), service(6, 1, "Six first"), service(6, 2, "Six again")})});
    SdtService* six = sdt->findService(12345, 6);  // the first argument is not used
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(text(six->getServiceName()), "Six first");
    EXPECT_EQ(sdt->findService(0, 7), nullptr);

    // findService moves the shared loop; asking for the loop again starts from the first service.
    auto* loop = sdt->getServiceLoop();
    EXPECT_EQ(loop->remaining(), 3);
    EXPECT_EQ(loop->next()->getServiceId(), 5);
}

TEST(SdtTable, ServiceDescriptorIterators)
{
    Bytes extra = test::descriptor(0x5F, Bytes{0x00, 0x00, 0x23, 0x3A});  // private_data_specifier
    auto sdt = build({test::sdt(true, kTsId, kOnId, {service(1, 1, "One", extra)})});
    SdtService* s = sdt->findService(0, 1);
    ASSERT_NE(s, nullptr);
    // Two rounds are needed because the name is read at the end of the first, and the second then
    // checks the iterator that is asked for after it.
    for (int round = 0; round < 2; ++round) {
        DescriptorIterator* all = s->getDescriptors();
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(all->remaining(), 2) << round;
        // Reading the name in between re-aims the table's loop; the iterator asked for afterwards
        // still walks every descriptor.
        EXPECT_EQ(text(s->getServiceName()), "One");
    }
    DescriptorIterator* byTag = s->getDescriptorsByTag(0x48, -1);
    ASSERT_NE(byTag, nullptr);
    EXPECT_EQ(byTag->remaining(), 1);
    ASSERT_NE(byTag->next(), nullptr);
    // An absent tag gives null, not an empty iterator, so callers must check the pointer first.
    EXPECT_EQ(s->getDescriptorsByTag(0x7F, -1), nullptr);
}

TEST(SdtTable, MultiSectionSubTableKeepsEveryService)
{
    // 12 sections of about 1000 bytes each: far more than 4096 bytes of service loops.
    std::vector<Bytes> bodies;
    std::vector<Bytes> sections;
    // The id runs on across the sections: 12 sections of 18 services give ids 1 to 216, and next
    // ends at 217, one past the last.
    uint16_t next = 1;
    const int kSections = 12;
    for (int n = 0; n < kSections; ++n) {
        std::vector<test::SdtService> services;
        for (int i = 0; i < 18; ++i, ++next)
            services.push_back(service(next, 0x02, "Radio service " + std::to_string(next)));
        test::SectionHeader header;
        header.sectionNumber = static_cast<uint8_t>(n);
        header.lastSectionNumber = kSections - 1;
        sections.push_back(test::sdt(true, kTsId, kOnId, services, header));
        // 1024 bytes is the largest size DVB allows for an SDT section, so the test data keeps to
        // what could be broadcast.
        ASSERT_LE(sections.back().size(), 1024u);
    }
    auto sdt = build(sections);
    const uint16_t total = static_cast<uint16_t>(next - 1);
    EXPECT_EQ(sdt->getSectionCount(), kSections);
    EXPECT_GT(sdt->getTotalBytes(), 4096u * 2);
    ASSERT_EQ(sdt->getServiceCount(), total);
    auto* loop = sdt->getServiceLoop();
    uint16_t expected = 1;
    while (loop->hasNext()) {
        SdtService* s = loop->next();
        ASSERT_NE(s, nullptr) << expected;
        EXPECT_EQ(s->getServiceId(), expected);
        EXPECT_EQ(text(s->getServiceName()), "Radio service " + std::to_string(expected));
        ++expected;
    }
    // The checks inside the loop would also pass if the walk ended early. This one catches that:
    // after 216 services, expected is 217.
    EXPECT_EQ(expected, total + 1);
    SdtService* last = sdt->findService(0, total);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(text(last->getServiceName()), "Radio service " + std::to_string(total));
}

TEST(SdtTable, ShortAndCutSections)
{
    Bytes whole = test::sdt(true, kTsId, kOnId, {service(1, 1, "One")});
    struct Case {
        std::string name;
        Bytes section;
        uint16_t sectionCount;
        uint16_t serviceCount;
    };
    // 5 header bytes after the length field, 2 bytes of body and 4 of CRC make 11. The smallest
    // SDT also has its reserved byte, hence 12.
    Bytes noLoop = test::longSection({0x42, kTsId}, Bytes{0x23, 0x3A});  // section_length 11
    const Case cases[] = {
        {"shorter than the fixed fields", test::truncated(whole, 10), 0, 0},
        {"cut before its declared end", test::truncated(whole, whole.size() - 1), 0, 0},
        // Shorter than an SDT's fixed fields: no section of it.
        {"section_length below 12", noLoop, 0, 0},
        {"just the fixed fields", test::sdt(true, kTsId, kOnId, {}), 1, 0},
        {"empty", Bytes{}, 0, 0},
    };
    for (const Case& c : cases) {
        auto sdt = build({c.section});
        // A table without a usable section is still a valid object: its counts are zero, its loop
        // is empty and its transport_stream_id reads as 0.
        EXPECT_TRUE(sdt->isValid()) << c.name;
        EXPECT_EQ(sdt->getSectionCount(), c.sectionCount) << c.name;
        EXPECT_EQ(sdt->getServiceCount(), c.serviceCount) << c.name;
        EXPECT_EQ(sdt->getServiceLoop()->next(), nullptr) << c.name;
        if (c.sectionCount == 0) {
            EXPECT_EQ(sdt->getTotalBytes(), 0u) << c.name;
            EXPECT_EQ(sdt->getTransportStreamId(), 0) << c.name;
        }
    }
}

TEST(SdtTable, CloneOutlivesTheOriginal)
{
    auto sdt = build({test::sdt(true, kTsId, kOnId, {service(1, 1, "One"), service(2, 0x19, "Two")})});
    sdt->findService(0, 2);
    std::unique_ptr<TableObject> copy = sdt->clone();
    // The original is destroyed before the clone is read: a clone that pointed into the original's
    // data would be using freed memory here.
    sdt.reset();
    auto* clone = dynamic_cast<SdtTable*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getMarker(), kTableMarker);
    EXPECT_EQ(clone->getServiceCount(), 2);
    EXPECT_EQ(clone->getTransportStreamId(), kTsId);
    SdtService* two = clone->findService(0, 2);
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(two->isAdvancedCodecHd());
    EXPECT_EQ(text(two->getServiceName()), "Two");
}

// Answers every request with null and notes the arguments of the EIT requests in call order, so a
// test can compare what a table asked for without a real cache.
class RecordingCache : public TableCache {
public:
    const RingEntry* getTable(uint8_t, int32_t, int32_t, uint16_t) override { return nullptr; }
    TableRequest* requestTable(uint8_t, int32_t, int32_t, uint16_t, TableSink*, void*) override { return nullptr; }
    TableRequest* requestEit(uint8_t kind, uint16_t onId, uint16_t tsId, uint16_t serviceId, uint16_t mode,
                             TableSink* sink, void* sinkArg) override
    {
        calls.push_back({kind, onId, tsId, serviceId, mode, sink, sinkArg});
        return nullptr;
    }
    struct Call {
        uint8_t kind;
        uint16_t onId, tsId, serviceId, mode;
        TableSink* sink;
        void* sinkArg;
    };
    std::vector<Call> calls;
};

TEST(SdtTable, ServiceAsksTheCacheForItsPresentFollowingEit)
{
    // Declared before the tables that get its address, so it is destroyed after them.
    RecordingCache cache;
    auto sdt = build({test::sdt(true, kTsId, kOnId, {service(0x0101, 1, "One")})}, &cache);
    SdtService* s = sdt->findService(0, 0x0101);
    ASSERT_NE(s, nullptr);
    int arg = 0;
    s->requestEitPresentFollowing(3, nullptr, &arg);
    ASSERT_EQ(cache.calls.size(), 1u);
    EXPECT_EQ(cache.calls[0].kind, 0);
    EXPECT_EQ(cache.calls[0].onId, kOnId);
    EXPECT_EQ(cache.calls[0].tsId, kTsId);
    EXPECT_EQ(cache.calls[0].serviceId, 0x0101);
    EXPECT_EQ(cache.calls[0].mode, 3);
    EXPECT_EQ(cache.calls[0].sinkArg, &arg);
    // Look-ups that only the SI cache answers give nothing from another cache.
    EXPECT_EQ(s->getEitPresentFollowing(0), nullptr);
    EXPECT_EQ(s->findEitStore(), nullptr);

    // What the searcher reads of an SDT to ask for every service's EIT present/following: each
    // entry once, in one walk; the requests read none again.
    auto more = build({test::sdt(true, kTsId, kOnId, {service(0x0101, 1, "One"), service(0x0102, 1, "Two")})}, &cache);
    uint16_t tsId = 0;
    std::vector<SdtServiceEntry> entries;
    const uint64_t readBefore = SdtTable::servicesRead();
    ASSERT_TRUE(readSdtServices(more.get(), tsId, entries));
    EXPECT_EQ(tsId, kTsId);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].serviceId, 0x0102);
    cache.calls.clear();
    // The requests are made in reverse order to show that each entry carries its own ids and does
    // not depend on where the walk stopped.
    entries[1].requestEit(3, nullptr, nullptr);
    entries[0].requestEit(3, nullptr, nullptr);
    ASSERT_EQ(cache.calls.size(), 2u);
    EXPECT_EQ(cache.calls[0].serviceId, 0x0102);
    EXPECT_EQ(cache.calls[1].serviceId, 0x0101);
    EXPECT_EQ(cache.calls[1].tsId, kTsId);
    EXPECT_EQ(cache.calls[1].onId, kOnId);
    EXPECT_EQ(SdtTable::servicesRead() - readBefore, 2u);

    auto without = build({test::sdt(true, kTsId, kOnId, {service(0x0101, 1, "One")})});
    EXPECT_EQ(without->findService(0, 0x0101)->requestEitPresentFollowing(3, nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace orv
