// The download protocol of one carousel: which sections reach the message handlers, which DSI and
// DII versions are new, and when DDBs are assembled.

#include <gtest/gtest.h>

#include "DownloadRig.h"

namespace orv::test {
namespace {

TEST(DownloadRouting, StreamDescriptorSectionsAreNeitherCountedNorDispatchedOthersAlwaysCounted)
{
    DownloadRig rig;
    rig.section(dsmccSection(dsi(transactionId(1, 0), {}), 0x3D));
    EXPECT_EQ(rig.sink.getSectionCount(), 0u);
    EXPECT_EQ(rig.sink.getDsiCount(), 0u);

    rig.section(dsmccSection(dsi(transactionId(1, 0), {})));
    rig.section(dsmccSection(Bytes(3, 0x00)));                                    // not a DSM-CC message
    rig.section(dsmccSection(dsmccMessage(0x1001, 0, Bytes(8, 0))));               // DownloadInfoRequest
    rig.section(truncated(dsmccSection(dsi(transactionId(1, 0), {})), 10), true);  // shorter than 12 bytes
    rig.section(Bytes{0x3E, 0x00, 0x00});                                         // a section of 3 bytes
    EXPECT_EQ(rig.sink.getSectionCount(), 5u);
    EXPECT_EQ(rig.sink.getDsiCount(), 1u);
    EXPECT_EQ(rig.sink.getDiiCount(), 0u);
    EXPECT_EQ(rig.sink.getBlockCount(), 0u);
}

TEST(DownloadRouting, ASectionWhoseCrcFailedIsCountedButNotRead)
{
    DownloadRig rig;
    Bytes damaged = dsmccSection(dsi(transactionId(1, 0), {}));
    corruptCrc(damaged);
    rig.section(damaged, false);
    EXPECT_EQ(rig.sink.getSectionCount(), 1u);
    EXPECT_EQ(rig.sink.getDsiCount(), 0u);
}

TEST(DownloadVersions, EachDsiVersionIsProcessedOnceAndTheFirstAlways)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> versions;
        uint32_t processed;
    };
    const Case cases[] = {
        {"SameVersionRepeated", {5, 5, 5}, 1},
        {"AnotherVersionAgain", {5, 6, 5}, 3},
        {"FirstDsiWithVersionField0x3FFF", {0x3FFF}, 1},
        {"VersionField0x3FFFRepeated", {0x3FFF, 0x3FFF}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRig rig;
        for (uint32_t version : c.versions)
            rig.message(dsi(transactionId(version, 0, 3, 1), serviceGatewayInfo(ior(kindBytes("srg"), 1, key32(1)))));
        EXPECT_EQ(rig.sink.getDsiCount(), c.processed);
        EXPECT_EQ(rig.dsiData.size(), c.processed);
    }
}

TEST(DownloadVersions, ADsiWithoutPrivateDataLengthReportsNoPrivateData)
{
    DownloadRig rig;
    Bytes body(20, 0xFF);
    putBytes(body, emptyCompatibility());
    put8(body, 0x00);  // one byte where privateDataLength would start
    rig.message(dsmccMessage(0x1006, transactionId(1, 0), body));
    ASSERT_EQ(rig.dsiData.size(), 1u);
    EXPECT_TRUE(rig.dsiData[0].empty());

    // A privateDataLength beyond the message is cut to what remains.
    DownloadRig cut;
    Bytes claimed(20, 0xFF);
    putBytes(claimed, emptyCompatibility());
    put16(claimed, 500);
    putBytes(claimed, Bytes{1, 2, 3});
    cut.message(dsmccMessage(0x1006, transactionId(1, 0), claimed));
    ASSERT_EQ(cut.dsiData.size(), 1u);
    EXPECT_EQ(cut.dsiData[0], (Bytes{1, 2, 3}));
}

TEST(DownloadVersions, DiisOfTwoIdentificationsAreBothProcessedARepeatedOneIgnored)
{
    DownloadRig rig;
    const Bytes groupA = dii(transactionId(1, 10), 1, 4066, {{1, 10, 1}});
    const Bytes groupB = dii(transactionId(1, 11), 1, 4066, {{2, 10, 1}});
    rig.message(groupA);
    rig.message(groupB);
    rig.message(groupA);
    EXPECT_EQ(rig.sink.getDiiCount(), 2u);
    rig.message(dii(transactionId(2, 10), 1, 4066, {{1, 10, 2}}));
    EXPECT_EQ(rig.sink.getDiiCount(), 3u);
    EXPECT_EQ(rig.processor.diiIdentificationCount(), 2u);
}

TEST(DownloadVersions, TenThousandDiisOfOneIdentificationKeepOneEntry)
{
    DownloadRig rig;
    for (uint32_t i = 0; i < 10000; ++i)
        rig.message(dii(transactionId(i % 3, 7), 1, 4066, {{1, 10, uint8_t(i % 3)}}));
    // Versions 0, 1, 2, 0, ...: each one differs from the one before, so each is processed.
    EXPECT_EQ(rig.sink.getDiiCount(), 10000u);
    EXPECT_EQ(rig.processor.diiIdentificationCount(), 1u);
    for (int i = 0; i < 10000; ++i)
        rig.message(dii(transactionId(5, 7), 1, 4066, {{1, 10, 5}}));
    EXPECT_EQ(rig.sink.getDiiCount(), 10001u);
    EXPECT_EQ(rig.processor.diiIdentificationCount(), 1u);
}

TEST(DownloadBlocks, ADdbIsAssembledOnlyOnceADiiListsItsModule)
{
    DownloadRig rig;
    const Bytes data = countingBytes(100);
    // Before any DII of its download: not a block of the carousel yet.
    rig.message(ddb(1, 3, 1, 0, data));
    EXPECT_EQ(rig.sink.getBlockCount(), 0u);
    EXPECT_TRUE(rig.modules.empty());
    // A DII that lists another module: still not.
    rig.message(dii(transactionId(1, 1), 1, 4066, {{4, 10, 1}}));
    EXPECT_EQ(rig.sink.getBlockCount(), 0u);
    EXPECT_TRUE(rig.modules.empty());
    // The DII that lists it: the held block is assembled as if it came now.
    rig.message(dii(transactionId(1, 2), 1, 4066, {{3, 100, 1}}));
    EXPECT_EQ(rig.sink.getBlockCount(), 1u);
    ASSERT_EQ(rig.modules.size(), 1u);
    EXPECT_EQ(rig.modules[0].data, data);
    // After the DII, a DDB is assembled at once.
    rig.message(ddb(1, 4, 1, 0, countingBytes(10)));
    EXPECT_EQ(rig.sink.getBlockCount(), 2u);
    EXPECT_EQ(rig.modules.size(), 2u);
}

TEST(DownloadBlocks, HeldBlocksStayUntouchedByOtherDiisAndAreAssembledInArrivalOrder)
{
    DownloadRig rig;
    const Bytes three = countingBytes(200, 3);
    const Bytes five = countingBytes(200, 5);
    rig.message(ddb(1, 5, 1, 0, blocksOf(five, 100)[0]));
    rig.message(ddb(1, 3, 1, 0, blocksOf(three, 100)[0]));
    rig.message(ddb(1, 5, 1, 1, blocksOf(five, 100)[1]));
    rig.message(ddb(1, 3, 1, 1, blocksOf(three, 100)[1]));
    const uint64_t held = rig.processor.heldBlockBytes();
    // DIIs of other modules, version after version, leave them held.
    for (uint32_t version = 1; version <= 1000; ++version)
        rig.message(dii(transactionId(version, 1), 1, 100, {{4, 1000, uint8_t(version)}}));
    EXPECT_EQ(rig.processor.heldBlockBytes(), held);
    EXPECT_TRUE(rig.modules.empty());
    // The DII that lists both: their blocks as they came, so module 5 completes first.
    rig.message(dii(transactionId(1, 2), 1, 100, {{3, 200, 1}, {5, 200, 1}}));
    EXPECT_EQ(rig.processor.heldBlockBytes(), 0u);
    ASSERT_EQ(rig.modules.size(), 2u);
    EXPECT_EQ(rig.modules[0].moduleId, 5);
    EXPECT_EQ(rig.modules[0].data, five);
    EXPECT_EQ(rig.modules[1].moduleId, 3);
    EXPECT_EQ(rig.modules[1].data, three);
}

TEST(DownloadBlocks, ADdbOfAModuleNoDiiListsIsNeverAssembledAndHeldBlocksStayBounded)
{
    CarouselLimits limits;
    limits.earlyBlockBudget = 64 * 1024;
    DownloadRig rig(2, limits);
    rig.message(dii(transactionId(1, 1), 1, 4066, {{1, 4000, 1}}));
    for (uint16_t block = 0; block < 200; ++block)
        rig.message(ddb(1, 9, 1, block, countingBytes(4000)));
    // Repeated blocks are held once.
    for (uint16_t block = 0; block < 10; ++block)
        rig.message(ddb(2, 9, 1, block, countingBytes(100)));
    EXPECT_EQ(rig.sink.getBlockCount(), 0u);
    EXPECT_TRUE(rig.modules.empty());
    EXPECT_LE(rig.processor.heldBlockBytes(), limits.earlyBlockBudget);
    EXPECT_GT(rig.processor.heldBlockBytes(), 0u);
}

TEST(DownloadBlocks, MessageIdOtherThanDsiDiiAndDdbProducesNothing)
{
    DownloadRig rig;
    rig.message(dii(transactionId(1, 1), 1, 4066, {{1, 10, 1}}));
    rig.message(dsmccMessage(0x1001, 1, Bytes(10, 0)));
    rig.message(dsmccMessage(0x1004, 1, Bytes{0x00, 0x01, 0x01, 0xFF, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(rig.sink.getDsiCount(), 0u);
    EXPECT_EQ(rig.sink.getDiiCount(), 1u);
    EXPECT_EQ(rig.sink.getBlockCount(), 0u);
    EXPECT_TRUE(rig.modules.empty());
}

TEST(DownloadBlocks, ModuleTapsAreAskedForWithEachNewDii)
{
    DownloadRig rig;
    const Bytes info = biopModuleInfo({tap(0, 0x17, 0x0B), tap(0, 0x17, 0x0C)});
    rig.message(dii(transactionId(1, 1), 1, 4066, {{1, 10, 1, info}}));
    rig.message(dii(transactionId(1, 1), 1, 4066, {{1, 10, 1, info}}));
    rig.message(dii(transactionId(2, 1), 1, 4066, {{1, 10, 1, info}}));
    ASSERT_EQ(rig.taps.requests.size(), 4u);
    EXPECT_EQ(rig.taps.requests[0].associationTag, 0x0B);
    EXPECT_EQ(rig.taps.requests[1].associationTag, 0x0C);
}

TEST(DownloadGroups, ASoftwareUpdateDsiCarriesAGroupInfoIndication)
{
    DownloadRig rig(0);
    Bytes groups;
    put16(groups, 3);
    for (uint32_t id : {1u, 2u, 3u}) {
        put32(groups, id);
        put32(groups, 1000);
        put16(groups, 0);  // compatibility
        put16(groups, 0);  // group info
    }
    put16(groups, 0);  // private data
    rig.message(dsi(transactionId(1, 0), groups));
    EXPECT_EQ(rig.sink.getDsiCount(), 1u);
    // A GroupInfoIndication counts among the DIIs; its number of groups is the stream event count.
    EXPECT_EQ(rig.sink.getDiiCount(), 1u);
    EXPECT_EQ(rig.sink.getStreamEventCount(), 3u);
    EXPECT_EQ(rig.sink.getLastEventCount(), 0u);
    // The BIOP side is not called for a data carousel.
    EXPECT_TRUE(rig.dsiData.empty());
}

}  // namespace
}  // namespace orv::test
