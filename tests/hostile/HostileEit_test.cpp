// A stream whose every EIT section names a service not seen before, scanned with every switch on
// by an engine whose EIT stores keep 512 services, at ten and at a hundred times that: the scan
// ends sound, one row counts the services whose EIT was not kept, and the scan holds the same
// memory at both sizes. SDTs naming more services than that: the present/following of the
// services past the bound is not asked for, and said so once. EIT schedules whose documents pass
// their budget: the documents within it are written at any length, the rest counted in one row.
// bench_hostile scans the same kinds of stream against the engine's own bounds
// (support/HostileStreams.h: too large to keep in tests/data/hostile).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "SoundScan.h"
#include "app/WholeRoad.h"
#include "support/HostileStreams.h"
#include "support/PeakRss.h"
#include "support/SectionBuilder.h"
#include "support/Sanitizers.h"
#include "support/TsBuilder.h"

namespace orv::test::hostile {
namespace {

constexpr size_t kServices = 512;

TEST(HostileEitStreams, ServicesPastTheBoundAreCountedInOneRowAndTheMemoryStaysFlat)
{
    struct Case {
        size_t times;
        const char* row;
    };
    const Case cases[] = {
        {10, "EIT.StoreLimit|EIT sections of 4608 services not kept (4608 sections): the EIT stores of an input hold "
             "at most 512 services and 65536 KiB"},
        {100, "EIT.StoreLimit|EIT sections of 50688 services not kept (50688 sections): the EIT stores of an input "
              "hold at most 512 services and 65536 KiB"},
    };
    EngineOptions options;
    EitStoreLimits limits;
    limits.services = kServices;
    options.eitLimits = limits;
    WholeRoad road({}, options);
    std::vector<uint64_t> grown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        TempFile file("eit-services-" + std::to_string(c.times) + ".ts");
        {
            const std::vector<uint8_t> stream = eitServiceFlood(c.times * kServices);
            std::FILE* out = std::fopen(file.path().c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(stream.data(), 1, stream.size(), out);
            std::fclose(out);
        }
        Watchdog watchdog(std::chrono::seconds(120));
        watchdog.arm(file.path(), "");
        const bool measured = resetPeakRss();
        const uint64_t before = peakRssBytes();
        const int result = road.scan(file.path());
        if (measured && before > 0)
            grown.push_back(peakRssBytes() - std::min(before, peakRssBytes()));
        watchdog.disarm();
        EXPECT_TRUE(faultsOfScan(road, result).empty()) << ::testing::PrintToString(faultsOfScan(road, result));
        ListLines lists = road.lists();
        std::vector<std::string> rows;
        for (const std::string& line : lists["VIOLATIONS"])
            if (line.rfind("EIT.StoreLimit|", 0) == 0)
                rows.push_back(line.substr(0, line.find("| p")));
        EXPECT_EQ(rows, std::vector<std::string>{c.row});
    }
    if (grown.size() == 2)
        std::printf("peak grew by %llu KiB at 10x the bound, %llu KiB at 100x\n",
                    static_cast<unsigned long long>(grown[0] >> 10), static_cast<unsigned long long>(grown[1] >> 10));
    if (grown.size() == 2 && !kSanitized) {
        // Unbounded, the stores of the 46,080 further services would take some 14 MiB more.
        EXPECT_LT(grown[1], grown[0] + (uint64_t{6} << 20));
    }
}

// The SDTs of other transport streams name 320 services that promise EIT present/following, and no
// EIT comes; the engine asks for the present/following of 64 services at the most. One row counts
// the 256 not asked for, and only the 64 asked for are said to lack their EIT.
TEST(HostileEitStreams, PresentFollowingPastTheBoundOfServicesIsNotAskedForNorCalledAbsent)
{
    TempFile file("sdt-320-services.ts");
    TsBuilder ts;
    ts.section(0x0000, pat(1, {{1, 0x0020}}));
    ts.section(0x0020, pmt(1, 0x1FFF, {}, {}));
    for (uint16_t stream = 1; stream <= 16; ++stream) {
        std::vector<SdtService> services;
        for (uint16_t service = 1; service <= 20; ++service)
            services.push_back({service});
        ts.section(0x0011, sdt(false, stream, 2, services));
    }
    ts.writeFile(file.path());

    EngineOptions options;
    EitStoreLimits limits;
    limits.services = 64;
    options.eitLimits = limits;
    WholeRoad road({}, options);
    const int result = road.scan(file.path());
    EXPECT_TRUE(faultsOfScan(road, result).empty());
    ListLines lists = road.lists();
    EXPECT_EQ(rowsWith(lists["VIOLATIONS"], "EIT.StoreLimit|"),
              std::vector<std::string>{"EIT.StoreLimit|EIT present/following of 256 services not asked for: an "
                                       "input asks for the EIT of at most 64 services| p0 i0 k0"});
    size_t notSeen = 0;
    for (const std::string& row : lists["VIOLATIONS"])
        notSeen += row.rfind("EITpf.", 0) == 0 && row.find("(EITpf=1)") != std::string::npos;
    EXPECT_EQ(notSeen, 64u);
    // The EIT list marks the same 64 rows, and none of the services not asked for.
    size_t marked = 0;
    for (const std::string& row : lists["EITPFLIST"])
        marked += row.find("| p1 ") != std::string::npos;
    EXPECT_EQ(marked, 64u);
}

// EIT schedules of 64 and of 128 services, each handed on at the end of the input into a document
// of its service, with a budget of 192 KiB for those documents: the same documents are written at
// both sizes, each whole and well-formed, within the budget; the schedules past it leave no file
// (nor a temporary), and one row counts them.
TEST(HostileEitStreams, ScheduleDocumentsPastTheirBudgetAreNotWrittenAndCountedInOneRow)
{
    constexpr uint64_t kBudget = 192 << 10;
    EngineOptions options;
    options.scheduleBytes = kBudget;
    WholeRoad road({}, options);
    const std::string input = road.folder() + "/eit-schedules.ts";
    FolderBytes firstDocuments;
    for (size_t services : {64, 128}) {
        SCOPED_TRACE(services);
        {
            const std::vector<uint8_t> stream = eitScheduleFlood(services, 2);
            std::FILE* out = std::fopen(input.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(stream.data(), 1, stream.size(), out);
            std::fclose(out);
        }
        const int result = road.scan(input);
        EXPECT_TRUE(faultsOfScan(road, result).empty()) << ::testing::PrintToString(faultsOfScan(road, result));
        FolderBytes documents;
        uint64_t bytes = 0;
        uint64_t largest = 0;
        for (const auto& [path, content] : road.outputs()) {
            if (path.find("/EIT/") == std::string::npos)
                continue;
            EXPECT_EQ(std::filesystem::path(path).extension(), ".xml") << path;
            documents[path] = content;
            bytes += content.size();
            largest = std::max<uint64_t>(largest, content.size());
        }
        ASSERT_GT(documents.size(), 1u);
        ASSERT_LT(documents.size(), 64u);
        EXPECT_LE(bytes, kBudget);
        EXPECT_GT(bytes + largest, kBudget) << "the next document would have fitted";
        ListLines lists = road.lists();
        EXPECT_EQ(rowsWith(lists["VIOLATIONS"], "SITree.ScheduleLimit|"),
                  std::vector<std::string>{"SITree.ScheduleLimit|EIT schedules of " + input + ": " +
                                           std::to_string(services - documents.size()) +
                                           " schedules not written, the scan's EIT schedule document limit (192 "
                                           "KiB) was reached| p0 i0 k0"});
        if (firstDocuments.empty())
            firstDocuments = documents;
        else
            EXPECT_TRUE(documents == firstDocuments) << "the documents written differ between the sizes";
    }
}

}  // namespace
}  // namespace orv::test::hostile
