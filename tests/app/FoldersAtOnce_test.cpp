// The handlers of a scan make their folders below demultiplexed/<input>/ from threads of their
// own (the searcher for the components, the hidden-PID worker, the demultiplexer for the PCR
// dumps), all at the start of the input, when not even <input>/ is there. Whichever thread makes a
// shared folder, every handler's own folders are made and every file is written.
//
// A few scans run in the default suite; a long hunt:
//   ORV_FOLDER_SCANS=300 tests_app --gtest_filter='FoldersAtOnce*'

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "WholeRoad.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

int scansToRun()
{
    const char* text = std::getenv("ORV_FOLDER_SCANS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 12;
}

constexpr uint16_t kPrograms = 4;
constexpr uint16_t kHiddenPids = 6;

uint16_t pmtPid(uint16_t program) { return uint16_t(0x0100 + program); }
uint16_t pcrPid(uint16_t program) { return uint16_t(0x0200 + program); }
uint16_t videoPid(uint16_t program) { return uint16_t(0x0300 + program); }
uint16_t hiddenPid(uint16_t n) { return uint16_t(0x0400 + n); }

// Programs 1 to 4, each with a PCR PID of its own and a video stream, and PIDs that no table names
// carrying sections (hidden PIDs). Nothing makes a folder while the PSI is read; right after it,
// in turn, the first section of each hidden PID (the hidden-PID worker makes its folder) and the
// first PCR of each PCR PID (the demultiplexer makes its folder), then more of every PID.
std::string streamOfManyFolders(const std::string& path)
{
    TsBuilder ts;
    std::vector<PatEntry> programs;
    for (uint16_t p = 1; p <= kPrograms; ++p)
        programs.push_back({p, pmtPid(p)});
    ts.section(0x0000, pat(1, programs));
    for (uint16_t p = 1; p <= kPrograms; ++p)
        ts.section(pmtPid(p), pmt(p, pcrPid(p), {}, {{0x02, videoPid(p)}}));
    const Bytes payload(184 * 2, 0xAA);
    for (int burst = 0; burst < 10; ++burst) {
        const uint64_t pcr = uint64_t(burst) * 27000 * 40;  // every 40 ms
        for (uint16_t n = 0; n < std::max(kHiddenPids, kPrograms); ++n) {
            if (n < kHiddenPids)
                ts.section(hiddenPid(n), privateLongSection({.tableId = 0x80, .tableIdExtension = n,
                                                             .version = uint8_t(burst)}, 40));
            if (n < kPrograms)
                ts.pcrPacket(pcrPid(uint16_t(n + 1)), pcr);
        }
        for (uint16_t p = 1; p <= kPrograms; ++p)
            ts.pes(videoPid(p), pesPacket(0xE0, payload));
    }
    return ts.writeFile(path);
}

TEST(FoldersAtOnce, HandlersMakingTheirFoldersTogetherLoseNoFile)
{
    WholeRoad road;
    TempFolder inputs;
    const std::string input = streamOfManyFolders(inputs.path() + "/folders.ts");
    const std::string below = "demultiplexed/folders.ts/";
    const int scans = scansToRun();
    int scansLosingFiles = 0;
    std::string firstLoss;
    for (int scan = 0; scan < scans; ++scan) {
        SCOPED_TRACE(scan);
        ::testing::internal::CaptureStdout();
        const int result = road.scan(input);
        const std::string console = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(result, 1);
        ListLines lists = road.lists();
        std::vector<std::string> lost;
        for (const std::string& row : lists["VIOLATIONS"])
            if (row.rfind("Output.FileNotWritten|", 0) == 0)
                lost.push_back(row);
        if (!lost.empty() && scansLosingFiles++ == 0)
            firstLoss = lost.front() + "\n" + console;

        // Every handler's folder holds its file.
        std::set<std::string> folders;
        for (const auto& [path, bytes] : road.outputs())
            if (path.rfind(below, 0) == 0)
                folders.insert(std::filesystem::path(path.substr(below.size())).parent_path().string());
        for (uint16_t p = 1; p <= kPrograms; ++p) {
            char pid[16];
            std::snprintf(pid, sizeof pid, "pid0x%x", unsigned(pcrPid(p)));
            EXPECT_EQ(folders.count(std::string("PCR/") + pid), 1u) << pid;
        }
        for (uint16_t n = 0; n < kHiddenPids; ++n) {
            char pid[16];
            std::snprintf(pid, sizeof pid, "pid0x%x", unsigned(hiddenPid(n)));
            EXPECT_EQ(folders.count(std::string("HIDDEN/") + pid), 1u) << pid;
        }
    }
    EXPECT_EQ(scansLosingFiles, 0) << "of " << scans << " scans; the first:\n" << firstLoss;
}

}  // namespace
}  // namespace orv::test
