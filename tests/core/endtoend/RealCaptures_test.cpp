// Every developers' capture scanned through the whole engine: the table listener receives each PAT
// with the programs and PMT PIDs the file carries, and the PMT of every program whose PMT the file
// carries after the PAT that points to it, or only before the first PAT on the PID it names. What
// the file carries is read by the test's own probe.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "RecordingTableListener.h"
#include "ScanFile.h"
#include "ScanTiming.h"
#include "support/PsiProbe.h"
#include "support/TsBuilder.h"
#include "support/CaptureNames.h"

namespace orv::test {
namespace {

struct Capture {
    const char* file;
    // What the probe finds, pinned so that a probe gone wrong cannot make the scan checks empty.
    size_t pats;          // PATs handed out: the first, then each new version
    size_t requiredPmts;  // programs whose PMT must arrive
    const char* note;
    // The engine takes inputs by their extension: a capture whose extension it does not know is
    // scanned through a link of this extension.
    const char* scanAs = nullptr;
};

void PrintTo(const Capture& capture, std::ostream* out) { *out << capture.file; }

constexpr Capture kCaptures[] = {
    {"exiftool-M2TS.mts", 1, 1, "M2TS: 192-byte packets with arrival time stamps", ".m2ts"},
    {"opencaster-firstait.ts", 0, 0, "one AIT packet, no PAT (generated)"},
    {"opencaster-ocdir1.ts", 0, 0, "one object carousel PID, no PAT (generated)"},
    {"ref-test-202.ts", 1, 1, "one service taken out of an MPE carrier"},
    {"test-011.ts", 1, 10, "one PAT, late in the file: 5 of the 10 PMTs follow it, 5 only precede it; scrambled PIDs"},
    {"test-012.ts", 1, 1, "teletext only: PMT streams without packets"},
    {"test-018.ts", 1, 2, "PAT of 20 programs, 2 PMTs, in 100 packets"},
    {"test-024.ts", 0, 0, "one PID with continuity errors, no PAT"},
    {"test-025.ts", 1, 1, "PCR on a PID of its own"},
    {"test-026.ts", 1, 1, "one service, subtitle PIDs of padding only"},
    {"test-030.ts", 1, 0, "SI extract: PAT without PMT packets; TEI packets"},
    {"test-032.1.ts", 0, 0, "stream-event sections only, no PAT"},
    {"test-032.2.ts", 0, 0, "stream-event sections only, no PAT"},
    {"test-049.ts", 0, 0, "EMM PID only, repeated packets, no PAT"},
    {"test-064.ts", 1, 1, "one service"},
    {"test-071.1.ts", 0, 0, "204-byte packets, no PAT in its 200 packets"},
    {"test-072.ts", 1, 1, "one PAT and one PMT in 12 s"},
    {"test-085.ts", 0, 0, "ATSC, no PAT in the excerpt"},
    {"test-091.ts", 0, 0, "one SCTE-35 packet, no PAT"},
    {"test-095.1.ts", 1, 2, "one scrambled and one clear service"},
    {"test-101.ts", 1, 3, "ISDB-S; scrambled packets"},
    {"test-103.ts", 3, 2, "PAT versions 18, 19, 20; a PMT moves to another PID"},
    {"test-108.ts", 1, 8, "full DVB-T multiplex of 8 services"},
    {"test-120.ts", 0, 0, "TDT PID with truncated sections, no PAT"},
    {"test-134.ts", 0, 0, "two NIT sections, no PAT"},
    {"test-137.ts", 1, 1, "PMT streams without packets"},
    {"test-138.1.ts", 1, 1, "inner stream of a T2-MI carrier"},
    {"test-138.ts", 1, 1, "T2-MI carrier"},
    {"test-139.ts", 1, 1, "HDMV registration"},
    {"test-142.ts", 0, 0, "damaged: sync lost twice, no PAT packet"},
    {"test-143.ts", 1, 0, "heavily damaged: no PMT passes its CRC; scrambled packets"},
    {"test-146.ts", 1, 1, "corrupted video"},
    {"test-151.ts", 1, 1, "PAT and PMT in nearly every tenth packet"},
    {"test-156.pack.ts", 0, 0, "two RCT sections, no PAT (compiled)"},
    {"test-171.11.ts", 1, 2, "ISDB-Tb, 204-byte packets with real trailers; one PMT only precedes the PAT"},
    {"test-182.1.ts", 0, 0, "TDT/TOT PID only"},
    {"test-182.2.ts", 0, 0, "TDT/TOT PID only"},
    {"test-182.3.ts", 0, 0, "TDT/TOT PID only"},
    {"test-182.4.ts", 0, 0, "TDT/TOT PID only"},
    {"test-182.5.ts", 0, 0, "TDT/TOT PID only"},
    {"test-182.6.ts", 0, 0, "TDT/TOT PID only"},
    {"test-184.ts", 1, 0, "SI PIDs only: PAT without PMTs"},
    {"test-202.ts", 1, 1, "several sections in one packet"},
    {"test-203.1.ts", 0, 0, "one carousel PID, no PSI"},
    {"test-206.1.ts", 1, 1, "time slice of one service"},
};

class RealCapture : public testing::TestWithParam<Capture> {};

TEST_P(RealCapture, DeliversEachPatAndThePmtsTheFileCarriesAfterIt)
{
    const Capture& capture = GetParam();
    const std::string path = capturePath(capture.file);
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    SCOPED_TRACE(capture.note);

    const PsiProbe probe = probePsiFile(path);
    ASSERT_NE(probe.stride, 0u);
    ASSERT_EQ(probe.pats.size(), capture.pats);
    ASSERT_EQ(probe.pmtsRequired.size(), capture.requiredPmts);

    std::optional<TempFile> link;
    if (capture.scanAs != nullptr) {
        link.emplace(std::string(capture.file) + capture.scanAs);
        std::filesystem::create_symlink(std::filesystem::absolute(path), link->path());
    }
    RecordingTableListener listener;
    {
        FastScanTiming fast;
        ASSERT_EQ(scanFile(link ? link->path() : path, listener), 1);
    }

    const std::vector<std::string> calls = listener.calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls.front(), "reset");
    EXPECT_EQ(calls[1], "input");
    EXPECT_EQ(calls[calls.size() - 2], "end");
    EXPECT_EQ(calls.back(), "finish");

    ASSERT_EQ(listener.pats.size(), probe.pats.size());
    for (size_t i = 0; i < probe.pats.size(); ++i) {
        SCOPED_TRACE("PAT " + std::to_string(i));
        EXPECT_EQ(listener.pats[i].transportStreamId, probe.pats[i].transportStreamId);
        EXPECT_EQ(listener.pats[i].version, probe.pats[i].version);
        EXPECT_EQ(listener.pats[i].entries, probe.pats[i].entries);
    }

    for (uint16_t program : probe.pmtsRequired)
        EXPECT_EQ(listener.pmts.count(program), 1u) << "no PMT for program " << program;
    for (const auto& [program, count] : listener.pmts) {
        const auto allowed = probe.pmtsAllowed.find(program);
        ASSERT_NE(allowed, probe.pmtsAllowed.end()) << "a PMT for program " << program << " the file cannot give";
        EXPECT_LE(count, allowed->second) << "program " << program << " delivered too often";
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, RealCapture, testing::ValuesIn(kCaptures),
                         [](const testing::TestParamInfo<Capture>& info) { return caseName(info.param.file); });

// A capture added to the folder is added to the table above.
TEST(RealCaptures, TheTableNamesEveryCaptureOfTheFolder)
{
    const std::filesystem::path folder(streamsDir());
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no captures at " << folder;
    std::set<std::string> listed;
    for (const Capture& capture : kCaptures)
        listed.insert(capture.file);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".ts" || extension == ".mts")) {
            EXPECT_EQ(listed.count(entry.path().filename().string()), 1u) << entry.path() << " is not in the table";
        }
    }
}

}  // namespace
}  // namespace orv::test
