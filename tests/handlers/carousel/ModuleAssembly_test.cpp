// Module assembly and decompression: blocks into modules, module versions, inflation to exactly
// original_size, and the limits and memory budget that keep a carousel's memory to what it really
// sends.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "DownloadRig.h"
#include "engine/handlers/carousel/ModuleInflater.h"
#include "support/PeakRss.h"
#include "support/Sanitizers.h"

namespace orv::test {
namespace {

// Feeds DII and DDB messages to a DownloadRig and checks what comes out at the other end. A DII
// announces each module's size, version and block size, and the DDBs then carry its numbered
// blocks. A module that completes, and inflates where its info says it is compressed, shows up in
// rig.modules and as a file, while the counters of rig.sink and the bytes from heldBy and
// rig.budget show what was refused, failed or is still held. Order matters: the DII goes first,
// and a DDB counts only if its downloadId, moduleId and version match what was announced.
constexpr uint16_t kBlock = 100;

TEST(ModuleAssembly, BlocksInAnyOrderWithRepetitionsCompleteTheModuleOnce)
{
    DownloadRig rig;
    const Bytes data = countingBytes(950);
    const auto blocks = blocksOf(data, kBlock);
    rig.message(dii(transactionId(1, 1), 0x1A2B, kBlock, {{3, uint32_t(data.size()), 5, biopModuleInfo({})}}));
    // 950 bytes in blocks of 100 make ten blocks, the last of 50 bytes. The tenth distinct number,
    // 7, is the 13th entry here, so the module completes in mid-list and the closing 1, 0 and 9
    // are already repetitions of a finished module.
    std::vector<uint16_t> order = {9, 0, 0, 4, 2, 9, 1, 3, 3, 8, 5, 6, 7, 1, 0, 9};
    for (uint16_t n : order)
        rig.message(ddb(0x1A2B, 3, 5, n, blocks[n]));
    // A whole further cycle after completion must not deliver or write the module again.
    for (uint16_t n = 0; n < blocks.size(); ++n)
        rig.message(ddb(0x1A2B, 3, 5, n, blocks[n]));
    ASSERT_EQ(rig.modules.size(), 1u);
    EXPECT_EQ(rig.modules[0].data, data);
    EXPECT_EQ(rig.sink.getModuleFileCount(), 1u);
    // Repetitions count as blocks too: 16 from the list and 10 from the extra cycle give 26.
    EXPECT_EQ(rig.sink.getBlockCount(), order.size() + blocks.size());
    // module<n>.ver<v>.bin in DataCarousel/downloadId.0x<id>/modules, hexadecimal in lower case.
    EXPECT_EQ(readFile(rig.moduleFile(0x1A2B, 3, 5)), data);
    EXPECT_EQ(listTree(rig.out.path()),
              (std::vector<std::string>{"carousel/", "carousel/DataCarousel/", "carousel/DataCarousel/downloadId.0x1a2b/",
                                        "carousel/DataCarousel/downloadId.0x1a2b/modules/",
                                        "carousel/DataCarousel/downloadId.0x1a2b/modules/module3.ver5.bin"}));
    // Once the module is delivered its blocks are released, and the repetitions that follow must
    // not take memory again.
    EXPECT_EQ(rig.heldBy(0x1A2B, 3), 0u);
}

TEST(ModuleAssembly, ANewModuleVersionDropsTheOldBlocksAndIgnoresLateOnes)
{
    DownloadRig rig;
    const Bytes v1 = countingBytes(300, 1);
    const Bytes v2 = countingBytes(300, 2);
    rig.message(dii(transactionId(1, 1), 1, kBlock, {{7, 300, 1, biopModuleInfo({})}}));
    rig.message(ddb(1, 7, 1, 0, blocksOf(v1, kBlock)[0]));
    rig.message(ddb(1, 7, 1, 1, blocksOf(v1, kBlock)[1]));
    rig.message(dii(transactionId(2, 1), 1, kBlock, {{7, 300, 2, biopModuleInfo({})}}));
    // This is the one block version 1 still lacked. Had its blocks 0 and 1 survived the new DII,
    // the old version would complete here.
    rig.message(ddb(1, 7, 1, 2, blocksOf(v1, kBlock)[2]));  // late version 1
    EXPECT_TRUE(rig.modules.empty());
    rig.message(ddb(1, 7, 2, 2, blocksOf(v2, kBlock)[2]));
    rig.message(ddb(1, 7, 2, 0, blocksOf(v2, kBlock)[0]));
    EXPECT_TRUE(rig.modules.empty());  // block 1 of version 2 is still missing
    rig.message(ddb(1, 7, 2, 1, blocksOf(v2, kBlock)[1]));
    ASSERT_EQ(rig.modules.size(), 1u);
    EXPECT_EQ(rig.modules[0].moduleVersion, 2);
    EXPECT_EQ(rig.modules[0].data, v2);
    // Each version has a file of its own.
    rig.message(dii(transactionId(3, 1), 1, kBlock, {{7, 300, 3, biopModuleInfo({})}}));
    // Version 3 carries the bytes of version 1, so the two reads below can tell its file from that
    // of version 2, which must stay untouched.
    for (uint16_t n = 0; n < 3; ++n)
        rig.message(ddb(1, 7, 3, n, blocksOf(v1, kBlock)[n]));
    EXPECT_EQ(readFile(rig.moduleFile(1, 7, 2)), v2);
    EXPECT_EQ(readFile(rig.moduleFile(1, 7, 3)), v1);
}

TEST(ModuleAssembly, BlockSizesAtTheEndOfTheModule)
{
    struct Case {
        const char* name;
        uint32_t moduleSize;
        Bytes lastBlock;
        bool delivered;
    };
    // Blocks 0 and 1 fill bytes 0 to 199, so block 2 alone decides each case. With a module of 250
    // bytes it may bring 50; a full 100 would end at 300 and is refused, not cut to fit.
    const Case cases[] = {
        {"ShortLastBlockAccepted", 250, countingBytes(50, 9), true},
        {"FullSizeBlockAtTheLastNumberRunsPastModuleSize", 250, countingBytes(100, 9), false},
        {"ExactLastBlock", 300, countingBytes(100, 9), true},
        {"BlockLongerThanBlockSizeRefused", 300, countingBytes(101, 9), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRig rig;
        rig.message(dii(transactionId(1, 1), 1, kBlock, {{1, c.moduleSize, 1, biopModuleInfo({})}}));
        rig.message(ddb(1, 1, 1, 0, countingBytes(100, 1)));
        rig.message(ddb(1, 1, 1, 1, countingBytes(100, 2)));
        rig.message(ddb(1, 1, 1, 2, c.lastBlock));
        ASSERT_EQ(rig.modules.size(), c.delivered ? 1u : 0u);
        if (c.delivered) {
            EXPECT_EQ(rig.modules[0].data.size(), c.moduleSize);
            // Block 2 starts at 2 * 100 = 200, so the tail from there must be the last block, byte
            // for byte.
            EXPECT_EQ(Bytes(rig.modules[0].data.begin() + 200, rig.modules[0].data.end()), c.lastBlock);
        }
    }
}

// A module is complete when all its block numbers have arrived, not when their bytes add up: here
// 10 + 100 bytes complete a module of 200. The gap must be filled explicitly, or the file would
// carry whatever the memory held before.
TEST(ModuleAssembly, AShortBlockInsideTheModuleLeavesZerosNotOldMemory)
{
    DownloadRig rig;
    rig.message(dii(transactionId(1, 1), 1, kBlock, {{1, 200, 1, biopModuleInfo({})}}));
    rig.message(ddb(1, 1, 1, 0, Bytes(10, 0xEE)));
    rig.message(ddb(1, 1, 1, 1, Bytes(100, 0x11)));
    ASSERT_EQ(rig.modules.size(), 1u);
    // Bytes 0 to 9 come from block 0, 10 to 99 are the zero filling, and 100 to 199 are block 1,
    // which keeps its place although block 0 was short.
    Bytes expected(10, 0xEE);
    expected.resize(100, 0x00);
    expected.resize(200, 0x11);
    EXPECT_EQ(rig.modules[0].data, expected);
}

Bytes compressedInfo(uint32_t originalSize)
{
    return biopModuleInfo({}, compressedModuleDescriptor(originalSize));
}

TEST(ModuleInflation, ACompressedModuleIsDeliveredOnlyWhenItInflatesToExactlyOriginalSize)
{
    const Bytes plain = countingBytes(20000, 3);
    const Bytes packed = zlibCompress(plain);
    struct Case {
        const char* name;
        uint32_t originalSize;
        bool delivered;
    };
    // The stream holds 20000 bytes. With 20001 announced it ends too early, and with 19999 there
    // is output left over; both count as failure, so neither a padded nor a truncated module gets
    // through.
    const Case cases[] = {
        {"Exact", uint32_t(plain.size()), true},
        {"OneByteShortOfOriginalSize", uint32_t(plain.size() + 1), false},
        {"InflatesToMoreThanOriginalSize", uint32_t(plain.size() - 1), false},
        {"OriginalSizeFarBelow", 4096, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRig rig;
        rig.module(1, 4, 1, packed, 4066, 1, compressedInfo(c.originalSize));
        ASSERT_EQ(rig.modules.size(), c.delivered ? 1u : 0u);
        if (c.delivered) {
            EXPECT_EQ(rig.modules[0].data, plain);
            EXPECT_EQ(readFile(rig.moduleFile(1, 4, 1)), plain);
        }
        EXPECT_EQ(rig.sink.getModuleFileCount(), c.delivered ? 1u : 0u);
    }
}

// A scan aborted while a module inflates stops its inflation between two steps: nothing of the
// module is delivered or written, and nothing is counted as lost to the stream; the section that
// completed it counts as not decoded, so that the carousel's row calls no module absent.
TEST(ModuleInflation, AnAbortStopsInflationBetweenTwoStepsAndCountsNothing)
{
    // The eight steps and ten bytes of output leave work to do after the fifth look, so an abort
    // there meets a half-inflated module and not one already finished.
    const Bytes plain(8 * kInflateStepBytes + 10, 0x00);
    const Bytes packed = zlibCompress(plain);
    struct Case {
        const char* name;
        int abortAtLook;  // 0: no look finds the abort
        bool delivered;
    };
    const Case cases[] = {
        {"aborted before the first step", 1, false},
        {"aborted after four steps", 5, false},
        {"not aborted", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChargedVector<uint8_t> out;
        int looks = 0;
        // Counts the looks and stays true from the chosen one on, as a stopped scan stays stopped.
        // With 0 the first condition ends the expression, so the lambda never asks for an abort.
        const auto aborting = [&] { return c.abortAtLook != 0 && ++looks >= c.abortAtLook; };
        EXPECT_EQ(inflateModule(dsmcc::ByteSpan(packed.data(), packed.size()), uint32_t(plain.size()), out, aborting),
                  c.delivered ? InflateResult::Inflated : InflateResult::Aborted);
        // An aborted call must also drop the output of the steps it did finish, so that a caller
        // never finds a partial module in the vector.
        EXPECT_EQ(out.size(), c.delivered ? plain.size() : 0u);

        // The rig shares this lambda and its counter by reference; without the reset the looks of
        // the direct call above would count towards the abort.
        looks = 0;
        DownloadRig rig;
        rig.sink.setAborting(aborting);
        rig.module(1, 4, 1, packed, 4066, 1, compressedInfo(uint32_t(plain.size())));
        EXPECT_EQ(rig.modules.size(), c.delivered ? 1u : 0u);
        EXPECT_EQ(std::filesystem::exists(rig.moduleFile(1, 4, 1)), c.delivered);
        EXPECT_EQ(rig.sink.getInflateFailureCount(), 0u);
        EXPECT_EQ(rig.sink.getRefusedModuleCount(), 0u);
        EXPECT_EQ(rig.sink.getNotDecodedCount(), c.delivered ? 0u : 1u);
    }
}

TEST(ModuleInflation, AModuleVersionThatFailsToInflateIsTriedOnceUntilItsVersionChanges)
{
    const Bytes plain = countingBytes(9000, 5);
    const Bytes packed = zlibCompress(plain);
    // One byte off: a zlib stream whose last byte (of its check value) is wrong.
    Bytes damaged = packed;
    // The compressed data before the check value stays intact, so the output has the right length
    // and content. Only an inflater that reads on to the end of the stream and verifies it notices
    // the damage.
    damaged.back() ^= 0x01;
    DownloadRig rig;
    rig.message(dii(transactionId(1, 1), 1, 4066, {{2, uint32_t(packed.size()), 1, compressedInfo(9000)}}));
    // The same damaged version over 30 carousel cycles: inflated once, counted once.
    for (int cycle = 0; cycle < 30; ++cycle) {
        uint16_t n = 0;
        for (const Bytes& block : blocksOf(damaged, 4066))
            rig.message(ddb(1, 2, 1, n++, block));
    }
    EXPECT_TRUE(rig.modules.empty());
    EXPECT_EQ(rig.sink.getInflateFailureCount(), 1u);
    EXPECT_EQ(rig.sink.getRefusedModuleCount(), 0u);
    // The failed version's blocks are released, and the later cycles are not collected again only
    // to be thrown away.
    EXPECT_EQ(rig.heldBy(1, 2), 0u);
    // Undamaged blocks of the same version change nothing: the version was tried.
    uint16_t n = 0;
    for (const Bytes& block : blocksOf(packed, 4066))
        rig.message(ddb(1, 2, 1, n++, block));
    EXPECT_TRUE(rig.modules.empty());
    // A new module version is collected anew.
    rig.message(dii(transactionId(2, 1), 1, 4066, {{2, uint32_t(packed.size()), 2, compressedInfo(9000)}}));
    n = 0;
    for (const Bytes& block : blocksOf(packed, 4066))
        rig.message(ddb(1, 2, 2, n++, block));
    ASSERT_EQ(rig.modules.size(), 1u);
    EXPECT_EQ(rig.modules[0].data, plain);
    EXPECT_EQ(rig.sink.getInflateFailureCount(), 1u);
}

TEST(ModuleInflation, TheOutputGrowsAsInflationProvesTheDataNeverToOriginalSizeUpFront)
{
    // original_size 64 MiB; the stream gives 100 KB and then fails, or ends there.
    const Bytes plain = countingBytes(100000, 2);
    Bytes failing = zlibCompress(plain);
    // A zlib stream ends in a check value of four bytes, so the sixth byte from the end still
    // belongs to the compressed data. The damage lies near its end, after nearly all the output
    // has been produced.
    failing[failing.size() - 6] ^= 0x5A;
    struct Case {
        const char* name;
        Bytes module;
    };
    const Case cases[] = {{"Damaged", failing}, {"EndsShort", zlibCompress(plain)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRig rig;
        rig.module(1, 3, 1, c.module, 4066, 1, compressedInfo(64u << 20));
        EXPECT_TRUE(rig.modules.empty());
        EXPECT_EQ(rig.sink.getInflateFailureCount(), 1u);
        // The peak covers blocks and output together. About 100 KB of real data stays below 1 MiB,
        // while reserving the announced 64 MiB at the start would exceed that 64 times over.
        EXPECT_LT(rig.budget.peak(), uint64_t(1) << 20);
    }
}

// Whether to inflate is decided by the info of the version at hand: version 2 has no compression
// descriptor, so nothing remembered from version 1 may send its plain bytes to the inflater.
TEST(ModuleInflation, ALaterUncompressedVersionIsStoredAsItArrives)
{
    const Bytes plain = countingBytes(5000, 8);
    DownloadRig rig;
    rig.module(1, 4, 1, zlibCompress(plain), 4066, 1, compressedInfo(5000));
    rig.module(1, 4, 2, plain, 4066, 2, biopModuleInfo({}));
    ASSERT_EQ(rig.modules.size(), 2u);
    EXPECT_EQ(rig.modules[0].data, plain);
    EXPECT_EQ(rig.modules[1].data, plain);
    EXPECT_EQ(readFile(rig.moduleFile(1, 4, 2)), plain);
}

TEST(ModuleInflation, ADataCarouselModuleInfoIsADescriptorLoop)
{
    const Bytes plain = countingBytes(3000, 4);
    DownloadRig rig(0);
    // The descriptor is passed bare here, without the BIOP module info that compressedInfo wraps
    // around it; the rig's mode 0 in place of the default decides how the info is read.
    rig.module(1, 4, 1, zlibCompress(plain), 4066, 1, compressedModuleDescriptor(3000));
    ASSERT_EQ(rig.modules.size(), 1u);
    EXPECT_EQ(rig.modules[0].data, plain);
}

TEST(ModuleAssembly, UnusualModulesAreHandledWithoutAPartialModule)
{
    DownloadRig rig;
    // blockSize 0: no block can be placed; the module never completes.
    rig.message(dii(transactionId(1, 1), 1, 0, {{1, 100, 1, biopModuleInfo({})}, {2, 0, 1, biopModuleInfo({})}}));
    rig.message(ddb(1, 1, 1, 0, countingBytes(100)));
    // An empty block is not longer than a block size of 0, so a length check alone would let it
    // pass; it must not complete a module of 100 bytes either.
    rig.message(ddb(1, 1, 1, 0, Bytes{}));
    EXPECT_TRUE(rig.modules.empty());
    // An empty module is complete with its first (empty) block.
    rig.message(ddb(1, 2, 1, 0, Bytes{}));
    rig.message(ddb(1, 2, 1, 0, Bytes{}));
    ASSERT_EQ(rig.modules.size(), 1u);
    EXPECT_EQ(rig.modules[0].moduleId, 2);
    EXPECT_TRUE(rig.modules[0].data.empty());
    // A DDB for a moduleId no DII listed.
    rig.message(ddb(1, 99, 1, 0, countingBytes(10)));
    EXPECT_EQ(rig.modules.size(), 1u);
    // The file counted is that of the empty module, which is written although it has no bytes.
    EXPECT_EQ(rig.sink.getModuleFileCount(), 1u);
}

TEST(ModuleLimits, AnnouncedSizesBeyondTheLimitsAllocateNothingAndNeverDeliverAPartialModule)
{
    struct Case {
        const char* name;
        ModuleEntry entry;
        uint16_t blockSize;
    };
    // Block numbers have 16 bits, so at most 65536 blocks can be addressed: 70000 blocks of one
    // byte can never all arrive, and 4 GiB in blocks of 4066 needs over a million. The third
    // module fits in one block, and only its inflated size is beyond the limit.
    const Case cases[] = {
        {"ModuleOf4GiB", {1, 0xFFFFFFFF, 1, biopModuleInfo({})}, 4066},
        {"SeventyThousandBlocks", {1, 70000, 1, biopModuleInfo({})}, 1},
        {"OriginalSizeOf4GiB", {1, 4066, 1, compressedInfo(0xFFFFFFFF)}, 4066},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRig rig;
        rig.message(dii(transactionId(1, 1), 1, c.blockSize, {c.entry}));
        for (uint16_t n = 0; n < 8; ++n)
            rig.message(ddb(1, 1, 1, n, countingBytes(c.blockSize)));
        // 65535 is the highest number a DDB can carry, and so the one that would reach furthest
        // into a buffer.
        rig.message(ddb(1, 1, 1, 65535, countingBytes(c.blockSize)));
        EXPECT_TRUE(rig.modules.empty());
        EXPECT_EQ(rig.heldBy(1, 1), 0u);
        // Nine blocks arrived for the module, yet it is one refusal: the count is per module
        // version, not per block.
        EXPECT_EQ(rig.sink.getRefusedModuleCount(), 1u);
        EXPECT_EQ(rig.sink.getModuleFileCount(), 0u);
    }
}

TEST(ModuleLimits, MemoryIsTakenForTheBytesThatArrivedNotForTheAnnouncedModules)
{
    // A thousand modules of 60 MiB announced; four blocks of each arrive (full ones spread over the
    // module, or empty ones, which take nothing of their slot).
    constexpr uint32_t kModuleSize = 60u << 20;
    for (const size_t blockBytes : {size_t(4066), size_t(0)}) {
        SCOPED_TRACE(blockBytes);
        DownloadRig rig;
        const bool measured = resetPeakRss();
        const uint64_t before = peakRssBytes();
        std::vector<ModuleEntry> entries;
        for (uint16_t id = 1; id <= 1000; ++id) {
            entries.push_back({id, kModuleSize, 1, biopModuleInfo({})});
            // The thousand modules are spread over ten DIIs of 100 entries each, with ids 100, 200
            // and so on to 1000 telling the transactions apart.
            if (entries.size() == 100) {
                rig.message(dii(transactionId(1, id), 1, 4066, entries));
                entries.clear();
            }
        }
        // The rounds send blocks 0, 3000, 6000 and 9000 of the 15474 in a module. Block 9000
        // starts nearly 35 MiB in, so storage that reached from the module's start to its furthest
        // block would soon show.
        for (uint16_t round = 0; round < 4; ++round) {
            for (uint16_t id = 1; id <= 1000; ++id)
                rig.message(ddb(1, id, 1, uint16_t(round * 3000), countingBytes(blockBytes, uint8_t(id))));
        }
        // The blocks' bytes, their places and one bit per announced block of each module.
        const uint64_t perModule = 4 * blockBytes + 4 * 12 + (kModuleSize / 4066 / 64 + 1) * 8;
        uint64_t held = 0;
        for (uint16_t id = 1; id <= 1000; ++id)
            held += rig.heldBy(1, id);
        EXPECT_LE(held, 1000 * (perModule + 256));
        // The lower bound shows that heldBy really counts the stored blocks, without which the
        // upper bound would prove nothing.
        EXPECT_GE(held, 1000 * 4 * blockBytes);
        EXPECT_EQ(rig.sink.getRefusedModuleCount(), 0u);
        EXPECT_TRUE(rig.modules.empty());
        // The process-wide figure is compared only where the peak could be reset and read, and not
        // under sanitizers, whose own memory would drown it.
        if (measured && before > 0 && !kSanitized) {
            // The smaller value is subtracted because the numbers are unsigned: a peak read below
            // the starting one would otherwise wrap round to a huge growth.
            const uint64_t grown = peakRssBytes() - std::min(before, peakRssBytes());
            EXPECT_LT(grown, uint64_t(64) << 20) << "peak RSS grew by " << (grown >> 20) << " MiB";
        }
    }
}

TEST(ModuleLimits, AModuleTheMemoryBudgetCannotHoldIsRefusedUntilItsVersionChanges)
{
    // A budget of 8000 bytes: module 1 (2000 bytes) fits, module 2 does not while module 1 holds
    // its blocks and is refused for that version; its next version is collected.
    DownloadRig rig(2, {}, "carousel", false, 8000);
    rig.message(dii(transactionId(1, 1), 1, 1000, {{1, 2000, 1, biopModuleInfo({})}, {2, 6000, 1, biopModuleInfo({})}}));
    rig.message(ddb(1, 1, 1, 0, countingBytes(1000, 1)));
    // The payloads alone come to 1000 + 6000 = 7000 bytes, less than the budget. The refusal
    // therefore rests on memory taken beyond them, and a change to how blocks are stored or joined
    // can move this boundary.
    for (uint16_t n = 0; n < 6; ++n)
        rig.message(ddb(1, 2, 1, n, countingBytes(1000, 2)));
    EXPECT_EQ(rig.sink.getRefusedModuleCount(), 1u);
    EXPECT_EQ(rig.heldBy(1, 2), 0u);
    rig.message(ddb(1, 1, 1, 1, countingBytes(1000, 1)));  // module 1 complete: memory free again
    ASSERT_EQ(rig.modules.size(), 1u);
    // There is room for module 2 now, so only the remembered refusal of version 1 can keep it out.
    for (uint16_t n = 0; n < 6; ++n)
        rig.message(ddb(1, 2, 1, n, countingBytes(1000, 2)));
    EXPECT_EQ(rig.modules.size(), 1u);  // the refused version is not collected again
    rig.message(dii(transactionId(2, 1), 1, 1000, {{2, 3000, 2, biopModuleInfo({})}}));
    for (uint16_t n = 0; n < 3; ++n)
        rig.message(ddb(1, 2, 2, n, countingBytes(1000, 2)));
    ASSERT_EQ(rig.modules.size(), 2u);
    EXPECT_EQ(rig.modules[1].moduleId, 2);
    EXPECT_EQ(rig.sink.getRefusedModuleCount(), 1u);
    // The budget is a hard ceiling: even the attempt that led to the refusal must not have gone
    // past it for a moment.
    EXPECT_LE(rig.budget.peak(), 8000u);
}

}  // namespace
}  // namespace orv::test
