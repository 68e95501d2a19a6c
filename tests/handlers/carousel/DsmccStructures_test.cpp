// The parsers of the structures nested in DSM-CC download messages: DII module lists, BIOP
// ModuleInfo, GroupInfoIndication, compatibilityDescriptor, DSM-CC descriptors, manufacturer
// records and the message header. Each fixture is also cut at every length and parsed again: under
// AddressSanitizer a read past the bytes given fails the test.

#include <gtest/gtest.h>

#include <functional>

#include "CarouselFixtures.h"
#include "engine/handlers/carousel/BiopModuleInfo.h"
#include "engine/handlers/carousel/CompatibilityDescriptor.h"
#include "engine/handlers/carousel/DiiMessage.h"
#include "engine/handlers/carousel/DsmccMessageHeader.h"
#include "engine/handlers/carousel/GroupInfoIndication.h"
#include "engine/handlers/carousel/ManufacturerInfoList.h"

namespace orv::test {
namespace {

using dsmcc::ByteSpan;

// Reads every field and walks every list a parser offers, so that a truncated input exercises all
// of its bounds.
void readEverything(ByteSpan bytes)
{
    // DiiMessage takes the carousel mode, so the same bytes are parsed under both modes and a cut
    // input has to hold up in either.
    const CarouselMode objectMode(2);
    const CarouselMode updateMode(0);
    for (const CarouselMode* mode : {&objectMode, &updateMode}) {
        // The download id is passed in (7) rather than read from the bytes, because a DII body
        // reaches this parser without its first 4 bytes and starts at blockSize.
        const DiiMessage dii(*mode, 7, 1, bytes);
        for (const DiiModule& module : dii.getModules()) {
            // The reader is given each descriptor whatever its tag, so it also meets bodies of
            // another kind or length. The result is dropped: what matters here is which bytes were
            // touched.
            for (const DsmccDescriptor& d : module.getDescriptors().descriptors())
                CompressedModuleDescriptor::read(d);
            if (auto info = module.getBiopModuleInfo())
                info->getUserInfoDescriptors().count();
        }
    }
    // From here the same raw bytes go to the other parsers too, whichever structure the fixture
    // was built for. A DII body read as ModuleInfo or as groups yields arbitrary counts and
    // lengths, which tests the bounds harder than a matching fixture does.
    if (auto info = BiopModuleInfo::parse(bytes)) {
        for (const DsmccTap& tap : info->getTaps())
            (void)tap.selector.size();
        for (const DsmccDescriptor& d : info->getUserInfoDescriptors().descriptors()) {
            CompressedModuleDescriptor::read(d);
            crc32DescriptorValue(d);
            InfoDescriptor::read(d);
        }
    }
    if (auto groups = GroupInfoIndication::parse(bytes)) {
        for (const GroupRecord& g : groups->getGroups()) {
            // compatibility is optional and has to be tested before it is dereferenced.
            if (g.compatibility)
                g.compatibility->getEntries();
            g.groupInfo.descriptors();
        }
        (void)groups->getPrivateData().size();
    }
    if (auto compatibility = CompatibilityDescriptor::parse(bytes))
        compatibility->getEntries();
    ManufacturerInfoList::parse(bytes);
    // The return value is ignored on purpose, since a cut header may parse or fail; the checks in
    // structureCases cover which of the two is right for the whole fixtures.
    DsmccMessageHeader header;
    header.parse(bytes);
}

// One fixture with the check for its uncut form. Bytes and check are kept apart so that one test
// can run the check on the whole bytes while the other ignores it and feeds the parsers shortened
// copies.
struct StructureCase {
    std::string name;
    Bytes bytes;
    // Returns void because gtest's ASSERT macros need that. A failed ASSERT leaves just this
    // check, so the loop over the cases goes on with the next one.
    std::function<void(ByteSpan)> check;
};

// Builds 53 bytes: the count (2), group 1 (4+4+2+13+2+5 = 30) and group 2 (4+4+2+0+2+9 = 21). The
// groups differ in size, so a reader with a fixed stride would miss group 2 at offset 32. Nothing
// follows the groups; callers append a PrivateDataLength when their case needs one.
Bytes twoGroups()
{
    Bytes g;
    put16(g, 2);  // NumberOfGroups
    // group 1: one compatibility entry, a group info of one descriptor
    put32(g, 0x00000101);
    put32(g, 5000);
    Bytes compatibility;
    put16(compatibility, 1);  // descriptorCount
    // The 0x09 counts the 9 bytes after it: specifier type 0x01, the 3-byte specifier data
    // 0x00015A, model 0x1234, version 0x0007 and a sub-descriptor count of 0. The whole entry is
    // 11 bytes.
    Bytes entry = {0x02, 0x09, 0x01, 0x00, 0x01, 0x5A, 0x12, 0x34, 0x00, 0x07, 0x00};
    putBytes(compatibility, entry);
    // The length covers the descriptorCount as well as the entry, 2 + 11 = 13, but not its own 2
    // bytes.
    put16(g, uint32_t(compatibility.size()));
    putBytes(g, compatibility);
    const Bytes info1 = {0x02, 0x03, 'o', 'n', 'e'};
    put16(g, uint32_t(info1.size()));
    putBytes(g, info1);
    // group 2: empty compatibility, two descriptors
    put32(g, 0x00000202);
    put32(g, 700);
    // With length 0 there is no descriptorCount either, so the next 2 bytes are already the length
    // of the group info.
    put16(g, 0);
    // Two descriptors of 3 and 6 bytes, tag and length included, which makes the 9 bytes announced
    // before them.
    const Bytes info2 = {0x02, 0x01, 'x', 0x05, 0x04, 0, 0, 0, 1};
    put16(g, uint32_t(info2.size()));
    putBytes(g, info2);
    return g;
}

// Builds the fixtures afresh on each call. The bytes are copied into the cases, so a block can go
// on altering its local buffer for the next case, and the checks capture nothing: they see their
// input just through the span they are given.
std::vector<StructureCase> structureCases()
{
    std::vector<StructureCase> cases;
    // The smallest body is 16 bytes: 12 of fixed fields, 2 for an empty compatibilityDescriptor
    // and 2 for numberOfModules. At 15 the DII is refused as a whole, so blockSize reads 0 and not
    // the 0x1111 that its first two bytes would give.
    cases.push_back({"DiiBodyOf15BytesHasBlockSize0AndNoModules", Bytes(15, 0x11), [](ByteSpan b) {
                         const DiiMessage dii(CarouselMode(2), 1, 1, b);
                         EXPECT_EQ(dii.getBlockSize(), 0);
                         EXPECT_EQ(dii.getNumberOfModules(), 0);
                         EXPECT_TRUE(dii.getModules().empty());
                     }});
    {
        // After the downloadId: blockSize, windowSize, ackPeriod, tCDownloadWindow,
        // tCDownloadScenario, an empty compatibilityDescriptor, numberOfModules 3, two modules.
        Bytes body;
        put16(body, 4066);
        put8(body, 0);
        put8(body, 0);
        put32(body, 0);
        put32(body, 0);
        put16(body, 0);
        put16(body, 3);
        // An entry is moduleId (2 bytes), moduleSize (4), moduleVersion (1) and moduleInfoLength
        // (1), followed by that many info bytes: none here, one (0xAA) in the next entry.
        putBytes(body, Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x64, 0x03, 0x00});        // module 1, 100 bytes, v3
        putBytes(body, Bytes{0x00, 0x02, 0x00, 0x00, 0x00, 0xC8, 0x04, 0x01, 0xAA});  // module 2, 200 bytes, v4
        put8(body, 0x00);  // a third entry would need 8 bytes
        cases.push_back({"DiiAnnouncingMoreModulesThanItsBytesHoldGivesThoseThatFit", body, [](ByteSpan b) {
                             const DiiMessage dii(CarouselMode(2), 9, 1, b);
                             // The announced number is reported as it was sent, even though the
                             // list holds fewer modules; code that walks the modules has to go by
                             // the list.
                             EXPECT_EQ(dii.getNumberOfModules(), 3);
                             const auto modules = dii.getModules();
                             ASSERT_EQ(modules.size(), 2u);
                             EXPECT_EQ(modules[0].getModuleId(), 1);
                             EXPECT_EQ(modules[0].getModuleSize(), 100u);
                             EXPECT_EQ(modules[1].getModuleVersion(), 4);
                             EXPECT_EQ(modules[1].getModuleInfo().size(), 1u);
                             // A module entry carries no block size of its own; the module reports
                             // the one from the head of the DII.
                             EXPECT_EQ(modules[1].getBlockSize(), 4066);
                         }});
    }
    {
        // taps_count 3, then two taps and 6 bytes (too few for a third tap): userInfoLength and a
        // name descriptor.
        Bytes info;
        // The three 4-byte times that open a BIOP ModuleInfo, ahead of taps_count.
        put32(info, 1);
        put32(info, 2);
        put32(info, 3);
        // A tap without selector bytes takes 7 bytes: id, use and association tag of 2 each, and
        // the selector length. After two taps 1 + 5 = 6 bytes are left, one short of a third, so
        // reading resumes there with the user info length.
        put8(info, 3);
        putBytes(info, tap(1, 0x17, 0x0B));
        putBytes(info, tap(2, 0x17, 0x0C));
        const Bytes user = {0x02, 0x03, 'a', 'b', 'c'};
        put8(info, uint32_t(user.size()));
        putBytes(info, user);
        cases.push_back({"ModuleInfoWithThreeTapsAndRoomForTwoReadsTwoAndTheUserInfoAfterThem", info, [](ByteSpan b) {
                             auto parsed = BiopModuleInfo::parse(b);
                             ASSERT_TRUE(parsed);
                             EXPECT_EQ(parsed->getTapsCount(), 3);
                             ASSERT_EQ(parsed->getTaps().size(), 2u);
                             EXPECT_EQ(parsed->getTaps()[1].associationTag, 0x0C);
                             auto name = parsed->getUserInfoDescriptors().first(kDsmccNameDescriptor);
                             ASSERT_TRUE(name);
                             // The length is that of the descriptor's body, 'abc', without the tag
                             // and length bytes.
                             EXPECT_EQ(name->length(), 3);
                         }});
    }
    // Selectors of 3 and 2 bytes put the second tap at 7 + 3 = 10 bytes after the first, so its
    // fields come out right only if the first selector's length was added.
    cases.push_back({"TwoTapsEachReportTheirOwnSelector",
                     biopModuleInfo({tap(1, 0x16, 0x0B, {1, 2, 3}), tap(2, 0x17, 0x0C, {9, 8})}), [](ByteSpan b) {
                         auto parsed = BiopModuleInfo::parse(b);
                         ASSERT_TRUE(parsed);
                         ASSERT_EQ(parsed->getTaps().size(), 2u);
                         EXPECT_EQ(Bytes(parsed->getTaps()[0].selector.begin(), parsed->getTaps()[0].selector.end()),
                                   (Bytes{1, 2, 3}));
                         EXPECT_EQ(Bytes(parsed->getTaps()[1].selector.begin(), parsed->getTaps()[1].selector.end()),
                                   (Bytes{9, 8}));
                         // The tap's whole length: 7 fixed bytes plus its 2 selector bytes.
                         EXPECT_EQ(parsed->getTaps()[1].length(), 9u);
                     }});
    cases.push_back({"GroupInfoIndicationWithTwoGroupsReadsEachAtItsOwnPosition", twoGroups(), [](ByteSpan b) {
                         auto gii = GroupInfoIndication::parse(b);
                         ASSERT_TRUE(gii);
                         EXPECT_EQ(gii->getNumberOfGroups(), 2);
                         ASSERT_EQ(gii->getGroups().size(), 2u);
                         const GroupRecord& first = gii->getGroups()[0];
                         const GroupRecord& second = gii->getGroups()[1];
                         EXPECT_EQ(first.groupId, 0x101u);
                         EXPECT_EQ(first.groupSize, 5000u);
                         ASSERT_TRUE(first.compatibility);
                         EXPECT_EQ(first.compatibility->getDescriptorCount(), 1);
                         ASSERT_EQ(first.compatibility->getEntries().size(), 1u);
                         // The type byte 0x01 in front of the three data bytes is not part of the
                         // value; with it the result would be 0x0100015A.
                         EXPECT_EQ(first.compatibility->getEntries()[0].specifierData, 0x00015Au);
                         EXPECT_EQ(first.compatibility->getEntries()[0].model, 0x1234);
                         EXPECT_EQ(first.groupInfo.count(), 1u);
                         EXPECT_EQ(second.groupId, 0x202u);
                         EXPECT_EQ(second.groupSize, 700u);
                         ASSERT_TRUE(second.compatibility);
                         // The total includes the 2-byte length field itself, so an empty
                         // descriptor still moves the reader on by 2.
                         EXPECT_EQ(second.compatibility->getTotalLength(), 2u);
                         EXPECT_EQ(second.groupInfo.count(), 2u);
                         // No PrivateDataLength after the groups: no private data.
                         EXPECT_TRUE(gii->getPrivateData().empty());
                     }});
    {
        // An explicit length of 0 must give the same result as the missing length field in the
        // case above.
        Bytes g = twoGroups();
        put16(g, 0);  // PrivateDataLength 0
        cases.push_back({"GroupInfoIndicationWithPrivateDataLength0HasNoPrivateData", g, [](ByteSpan b) {
                             auto gii = GroupInfoIndication::parse(b);
                             ASSERT_TRUE(gii);
                             EXPECT_TRUE(gii->getPrivateData().empty());
                         }});
        // The groups end at offset 53, the length takes 2 bytes and the data starts at 55.
        Bytes withData = twoGroups();
        put16(withData, 3);
        putBytes(withData, Bytes{7, 8, 9});
        cases.push_back({"GroupInfoIndicationPrivateDataFollowsTheGroups", withData, [](ByteSpan b) {
                             auto gii = GroupInfoIndication::parse(b);
                             ASSERT_TRUE(gii);
                             EXPECT_EQ(Bytes(gii->getPrivateData().begin(), gii->getPrivateData().end()), (Bytes{7, 8, 9}));
                         }});
    }
    // The 0x1234 after the empty descriptor belongs to whatever follows it. Taken for a
    // descriptorCount it would give 4660 instead of 0.
    cases.push_back({"CompatibilityDescriptorOfLength0HasNoCountAndTotal2", Bytes{0x00, 0x00, 0x12, 0x34}, [](ByteSpan b) {
                         auto c = CompatibilityDescriptor::parse(b);
                         ASSERT_TRUE(c);
                         EXPECT_EQ(c->getDescriptorCount(), 0);
                         EXPECT_EQ(c->getTotalLength(), 2u);
                         EXPECT_TRUE(c->getEntries().empty());
                     }});
    // The descriptor needs 7 bytes: tag, length, method and a 4-byte original size. This one has
    // 6. It fits its loop, so it is found, but the method byte 0x08 is not reported on its own:
    // both fields stay 0.
    cases.push_back({"CompressedModuleDescriptorShorterThan7BytesReadsMethod0AndSize0",
                     Bytes{0x09, 0x04, 0x08, 0x00, 0x00, 0x10}, [](ByteSpan b) {
                         DsmccDescriptorLoop loop(b);
                         auto d = loop.first(kDsmccCompressedModuleDescriptor);
                         ASSERT_TRUE(d);
                         const CompressedModuleDescriptor c = CompressedModuleDescriptor::read(*d);
                         EXPECT_EQ(c.compressionMethod, 0);
                         EXPECT_EQ(c.originalSize, 0u);
                     }});
    {
        // In these records a 3-byte id and a 4-byte version make up the 7 bytes counted by the
        // smallest length. Tag and length add 3 in front, so the first record is 10 bytes long and
        // the second 12.
        Bytes records;
        // length 7: id and version only
        putBytes(records, Bytes{0xE0, 0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02});
        // length 9: two specific bytes
        putBytes(records, Bytes{0xE0, 0x00, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0xAB, 0xCD});
        cases.push_back({"ManufacturerRecordsOfLengths7And9AreBothRead", records, [](ByteSpan b) {
                             const auto list = ManufacturerInfoList::parse(b);
                             ASSERT_EQ(list.size(), 2u);
                             EXPECT_EQ(list[0].manufacturerId, 1u);
                             EXPECT_EQ(list[0].versionId, 2u);
                             EXPECT_TRUE(list[0].data.empty());
                             EXPECT_EQ(list[1].manufacturerId, 3u);
                             EXPECT_EQ(list[1].versionId, 4u);
                             EXPECT_EQ(Bytes(list[1].data.begin(), list[1].data.end()), (Bytes{0xAB, 0xCD}));
                             // The second record starts 10 bytes after the first.
                             EXPECT_EQ(list[1].data.data() - b.data(), 10 + 10);
                         }});
        // A length of 6 cannot hold id and version. Reading stops at this record and the two
        // before it are kept.
        Bytes shortRecord = records;
        putBytes(shortRecord, Bytes{0xE0, 0x00, 0x06, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06});
        cases.push_back({"ManufacturerRecordBelowLength7EndsTheList", shortRecord, [](ByteSpan b) {
                             EXPECT_EQ(ManufacturerInfoList::parse(b).size(), 2u);
                         }});
        // Byte 10 is the tag of the second record. Unlike a length that is too small, a wrong tag
        // also discards the good record before it.
        Bytes notTagged = records;
        notTagged[10] = 0xE1;
        cases.push_back({"ManufacturerRecordWithoutTag0xE0EmptiesTheList", notTagged, [](ByteSpan b) {
                             EXPECT_TRUE(ManufacturerInfoList::parse(b).empty());
                         }});
    }
    {
        // messageLength counts the adaptation bytes as well as the payload, here 2 + 10 = 12, so
        // an adaptation length above it contradicts the message.
        Bytes header = dsmccMessage(0x1006, 0, Bytes(10, 0), Bytes{0x01, 0x02});
        header[9] = 0x20;  // adaptationLength 32 > messageLength 12
        cases.push_back({"HeaderWithAdaptationLengthBeyondMessageLengthDoesNotParse", header, [](ByteSpan b) {
                             DsmccMessageHeader h;
                             EXPECT_EQ(h.parse(b), -1);
                             // After this failure the header length is the 12 fixed bytes alone;
                             // the bad adaptation length is not added.
                             EXPECT_EQ(h.getHeaderLength(), 12u);
                         }});
        Bytes longer = dsmccMessage(0x1002, 0, Bytes(10, 0));
        // This is the low byte of messageLength, which now says 64 where 10 bytes follow the
        // header.
        longer[11] = 0x40;  // messageLength beyond the bytes
        cases.push_back({"HeaderWhoseMessageRunsPastTheBytesDoesNotParse", longer, [](ByteSpan b) {
                             DsmccMessageHeader h;
                             EXPECT_EQ(h.parse(b), -1);
                         }});
        // In the DVB layout this transactionId is 0x80020004: originator 2 in the top 2 bits,
        // version 2 in the next 14, identification 2 in the next 15 and the updated flag in the
        // lowest bit.
        cases.push_back({"HeaderFieldsAndTransactionIdBits",
                         dsmccMessage(0x1002, transactionId(2, 2, 2, 0), Bytes(4, 0), Bytes{'A', 'B'}), [](ByteSpan b) {
                             DsmccMessageHeader h;
                             ASSERT_EQ(h.parse(b), 0);
                             EXPECT_EQ(h.getMessageId(), 0x1002);
                             // The 12 fixed bytes plus the 2 adaptation bytes; the first of those
                             // two is the adaptation type.
                             EXPECT_EQ(h.getHeaderLength(), 14u);
                             EXPECT_EQ(h.getAdaptationType(), 'A');
                             // messageLength is 6, and taking off the 2 adaptation bytes leaves
                             // the payload.
                             EXPECT_EQ(h.getPayloadLength(), 4);
                             const TransactionIdFields f = h.getTransactionIdFields();
                             EXPECT_EQ(f.getOriginator(), 2);
                             EXPECT_EQ(f.getVersion(), 2);
                             EXPECT_EQ(f.getIdentification(), 2);
                             EXPECT_EQ(f.getUpdatedFlag(), 0);
                         }});
    }
    return cases;
}

TEST(DsmccStructures, EachFixtureReadsAsTheStandardSays)
{
    // The returned vector lives until the loop ends, so the spans into its bytes stay valid during
    // each check.
    for (const StructureCase& c : structureCases()) {
        // All cases share one test, so the trace is what names the failing fixture in the output.
        SCOPED_TRACE(c.name);
        c.check(spanOf(c.bytes));
    }
}

TEST(DsmccStructures, EveryTruncationOfEveryFixtureStaysInsideItsBytes)
{
    for (const StructureCase& c : structureCases()) {
        SCOPED_TRACE(c.name);
        // The range takes in both ends: n = 0 is an empty input and n = size() the uncut fixture.
        for (size_t n = 0; n <= c.bytes.size(); ++n) {
            // A copy of exactly n bytes on the heap: a read beyond it is an ASan error.
            const Bytes cut(c.bytes.begin(), c.bytes.begin() + long(n));
            // The case's own check is not run, because its expected values hold for the whole
            // fixture and not for a cut one.
            readEverything(spanOf(cut));
        }
    }
}

TEST(DsmccStructures, DiiWithACompatibilityDescriptorFindsItsModulesAfterIt)
{
    Bytes compatibility;
    // 13 counts the descriptorCount and one entry of 11 bytes. With its length field the
    // descriptor takes 15 bytes, which moves numberOfModules from offset 14 to offset 27.
    put16(compatibility, 13);
    put16(compatibility, 1);
    putBytes(compatibility, Bytes{0x01, 0x07, 0x01, 0x00, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x02, 0x00});
    const Bytes body = diiBody(5, 1024, {{7, 3000, 1, {}}}, compatibility);
    // diiBody starts with the 4-byte downloadId, which the parser expects to be gone already and
    // gets as its second argument.
    const DiiMessage dii(CarouselMode(0), 5, 1, ByteSpan(body.data() + 4, body.size() - 4));
    ASSERT_EQ(dii.getModules().size(), 1u);
    // The id matters more than the count: at offset 14 a reader that skipped nothing would find
    // descriptorCount 1 and take the entry after it for a module with id 0x0107.
    EXPECT_EQ(dii.getModules()[0].getModuleId(), 7);
    EXPECT_EQ(dii.getModules()[0].getModuleSize(), 3000u);
}

TEST(DsmccStructures, DescriptorLoopWhoseLastDescriptorRunsPastTheEndHoldsNothing)
{
    // The first descriptor is complete at 7 bytes. The second claims 4 body bytes and has 2, and
    // that empties the whole loop, so the intact first one cannot be found either.
    const Bytes loop = {0x09, 0x05, 0x08, 0, 0, 0, 9, 0x05, 0x04, 0, 0};
    EXPECT_EQ(DsmccDescriptorLoop(spanOf(loop)).count(), 0u);
    EXPECT_FALSE(DsmccDescriptorLoop(spanOf(loop)).first(kDsmccCompressedModuleDescriptor));
    // The first 7 bytes on their own do count as one descriptor, which shows that the overrun of
    // the second caused the empty result.
    const Bytes whole(loop.begin(), loop.begin() + 7);
    EXPECT_EQ(DsmccDescriptorLoop(spanOf(whole)).count(), 1u);
}

}  // namespace
}  // namespace orv::test
