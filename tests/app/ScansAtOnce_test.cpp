// Scans of two programs at once. A scan clears the temporaries that a killed program left in the
// folders it writes; another program's scan may be saving in folders near them: in one inside the
// first scan's output, in the same save folder (also before the scan has made its demultiplexed
// folder), or starting at the same moment into the same folders. Whatever the folders, the saving
// scan loses no temporary, every one of its files is in place at its end, and the other program's
// scan too writes every file.
//
// The other program is orv_other_program_scan, started by the test while its own scan is at the
// moment the case needs (the engine's hooks hold it there), so that the folders decide, not timing.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "WholeRoad.h"
#include "core/scan/ScanFakes.h"
#include "engine/core/common/OutputFile.h"
#include "handlers/audio/AudioTestKit.h"
#include "support/OpenDescriptors.h"
#include "support/SectionBuilder.h"
#include "support/Signal.h"
#include "support/SubtitleSegmentBuilders.h"
#include "support/TsBuilder.h"

extern char** environ;

namespace orv::test {
namespace {
namespace scansatonce {

namespace fs = std::filesystem;

constexpr uint16_t kPmtPid = 0x0100;
constexpr uint16_t kPcrPid = 0x0101;
constexpr uint16_t kAudioPid = 0x0102;
constexpr uint16_t kSubtitlePid = 0x0103;

// Program 1 with its PCR, an MPEG audio track and DVB subtitles (English, page 1), each written to
// files of its own while the scan runs, and the stream's time (a TDT) as its last table: a scan
// that stops at that table has every one of those files begun and none finished.
std::string writeStream(const std::string& path)
{
    TsBuilder ts;
    Bytes subtitling = {'e', 'n', 'g', 0x10};
    appendU16(subtitling, 1);
    appendU16(subtitling, 2);
    for (int repeat = 0; repeat < 3; ++repeat) {
        ts.section(0x0000, pat(1, {{1, kPmtPid}}));
        ts.section(kPmtPid, pmt(1, kPcrPid, {},
                                {{0x03, kAudioPid, descriptor(0x0A, Bytes{'e', 'n', 'g', 0})},
                                 {0x06, kSubtitlePid, descriptor(0x59, subtitling)}}));
    }
    const uint64_t start = 900000;  // 90 kHz
    for (int frame = 0; frame < 40; ++frame) {
        const uint64_t pts = start + uint64_t(frame) * 2160;
        ts.pcrPacket(kPcrPid, (pts - 9000) * 300);
        ts.pes(kAudioPid, audioPes(layer2Frame(), pts));
        if (frame % 10 == 0)
            ts.pes(kSubtitlePid,
                   pesBytes(0xBD, pts + 45000,
                            subtitlePayload({segmentBytes(0x14, 1, ddsBody(0, true, 719, 575)),
                                             segmentBytes(0x10, 1, pcsBody(uint8_t(frame / 10), 1, {{0, 10, 20}})),
                                             segmentBytes(0x11, 1, rcsBody(0, 0, 16, 4, 1, 0, {{1, 0, 0}})),
                                             segmentBytes(0x13, 1, odsBody(1, 0, twoBitPixels({1, 2, 3, 1}), {})),
                                             segmentBytes(0x80, 1, {})})));
    }
    ts.section(0x0014, tdt(0xE4E9123456ull));
    return ts.writeFile(path);
}

// The temporaries below a folder, by their paths relative to it.
std::set<std::string> temporariesBelow(const std::string& folder)
{
    std::set<std::string> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (isTemporaryFileName(it->path().filename().string()))
            found.insert(it->path().lexically_relative(folder).string());  // no look-up: a temporary may be renamed meanwhile
    return found;
}

// Whether one of the paths starts with the text.
bool anyStartsWith(const std::set<std::string>& paths, const std::string& start)
{
    for (const std::string& path : paths)
        if (path.rfind(start, 0) == 0)
            return true;
    return false;
}

// The other program's scan of input into saveFolder, started; it tells signalFd (-1: nothing) when
// its claim waits and when its tree begins. Its process id, or -1.
pid_t startOtherProgram(const std::string& input, const std::string& saveFolder, int signalFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its progress lines are not the test's; its lost files are said on stderr.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {ORV_OTHER_PROGRAM_SCAN, input, saveFolder};
    if (signalFd >= 0)
        args.push_back(std::to_string(signalFd));
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// The other program's exit status once it has ended; -1 when it did not end by itself.
int endOf(pid_t child)
{
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Whether the other program, which said its claim waits for a folder, is then seen waiting still:
// its claim finds the folder held again ('a') before it tells fd anything else (it would tell 't'
// when it went on with its scan instead).
bool seenWaitingStill(int fd)
{
    char next = 0;
    return ::read(fd, &next, 1) == 1 && next == 'a';
}

// Every file a scan of the stream writes when it runs alone, by its path below the save folder.
std::set<std::string> filesOfAScanAlone(const std::string& input)
{
    WholeRoad road;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(road.scan(input), 1);
    ::testing::internal::GetCapturedStdout();
    std::set<std::string> files;
    for (const auto& [path, bytes] : road.outputs())
        files.insert(path);
    return files;
}

std::vector<std::string> lostFiles(WholeRoad& road)
{
    return rowsWith(road.lists()["VIOLATIONS"], "Output.FileNotWritten|");
}

// The scan just made lost no file, wrote every file a scan of its input writes alone (alone) and
// left no temporary in its save folder.
void expectEveryFileWritten(WholeRoad& road, const std::set<std::string>& alone, const std::string& console)
{
    EXPECT_EQ(lostFiles(road), std::vector<std::string>{}) << console;
    std::set<std::string> written;
    for (const auto& [path, bytes] : road.outputs())
        written.insert(path);
    EXPECT_EQ(written, alone);
    EXPECT_EQ(temporariesBelow(road.folder()), std::set<std::string>{});
}

// What the saving scan writes while the other program's scan runs whole: the temporaries of its SI
// tree document, its PCR dump, its audio track and its subtitle dumps.
const char* const kBegunFiles[] = {"si/saving.ts.xml~", "demultiplexed/saving.ts/PCR/",
                                   "demultiplexed/saving.ts/AUDIO/", "demultiplexed/saving.ts/SUBS/"};

// The saving scan stops at its last table, with every file begun; the other program's scan runs
// whole from then on and ends; then the saving scan goes on and saves.
TEST(ScansAtOnce, AScanInFoldersNearAnotherSavingOneRemovesNoneOfItsFiles)
{
    struct Case {
        const char* name;
        const char* saving;  // the saving scan's save folder, below the other's
        bool sameInput;      // the other program scans an input of the same name
        bool demultiplexedLate;  // the saving scan makes its demultiplexed folder at its first file
    };
    const Case cases[] = {
        {"in the other's demultiplexed folder", "demultiplexed/jobA", false, false},
        {"in the other's own input folder", "demultiplexed/other.ts/jobA", false, false},
        {"one save folder, demultiplexed made at the first file", "", false, true},
        {"one save folder, one input, demultiplexed made at the first file", "", true, true},
    };
    TempFolder inputs;
    const std::string input = writeStream(inputs.path() + "/saving.ts");
    fs::copy_file(input, inputs.path() + "/other.ts");
    const std::set<std::string> alone = filesOfAScanAlone(input);
    for (const char* begun : kBegunFiles)
        ASSERT_TRUE(anyStartsWith(alone, std::string(begun).substr(0, std::string(begun).find('~')))) << begun;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder outer;
        const std::string saving = c.saving[0] != '\0' ? outer.path() + "/" + c.saving : outer.path();
        fs::create_directories(saving);
        WholeRoad road({}, {}, nullptr, saving);
        if (c.demultiplexedLate)
            road.afterSwitches = [&](Engine&) { fs::remove_all(road.demuxFolder()); };

        // Set on the scan's searcher thread, read once the scan has returned (the console is
        // captured meanwhile, and with it what a failed expectation would say).
        bool everyFileBegun = false;
        int otherStatus = -2;
        road.treeView().onStart = [&](const std::string& element) {
            if (element != "TDT")
                return;
            // Every file of the scan begun, none finished: the other program now.
            everyFileBegun = eventually([&] {
                const std::set<std::string> begun = temporariesBelow(saving);
                return std::all_of(std::begin(kBegunFiles), std::end(kBegunFiles),
                                   [&](const char* file) { return anyStartsWith(begun, file); });
            });
            otherStatus = endOf(startOtherProgram(inputs.path() + (c.sameInput ? "/saving.ts" : "/other.ts"),
                                                  outer.path(), -1));
        };
        ::testing::internal::CaptureStdout();
        const int result = road.scan(input);
        const std::string console = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(everyFileBegun);
        EXPECT_EQ(otherStatus, 0);
        EXPECT_EQ(lostFiles(road), std::vector<std::string>{}) << console;
        EXPECT_EQ(console.find("File not written"), std::string::npos) << console;
        std::set<std::string> written;
        for (const auto& [path, bytes] : road.outputs())
            written.insert(path);
        for (const std::string& path : alone)
            EXPECT_EQ(written.count(path), 1u) << path;
        EXPECT_EQ(temporariesBelow(outer.path()), std::set<std::string>{});
    }
}

// Two programs start a scan of one input into one save folder at the same moment: the other
// program's claim comes while this scan holds the SI folder alone to sweep it. It waits for its
// share, seen waiting still (its claim finds the folder held again) before this scan sweeps (had it
// gone on without the folder, its tree would begin and this sweep would then take its SI tree
// document's temporary), and both scans write every file.
TEST(ScansAtOnce, TwoScansStartingAtOnceIntoOneFolderBothWriteEveryFile)
{
    TempFolder inputs;
    const std::string input = writeStream(inputs.path() + "/saving.ts");
    const std::set<std::string> alone = filesOfAScanAlone(input);

    TempFolder saves;
    EngineOptions options;
    // Set in the claim, read once the scan has returned.
    std::string firstSwept;
    pid_t other = -1;
    char told = 0;
    bool otherSeenWaiting = false;
    options.folderClaim.sweeping = [&](const std::string& folder) {
        if (!firstSwept.empty())
            return;
        firstSwept = folder;
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        other = startOtherProgram(input, saves.path(), ends[1]);
        ::close(ends[1]);
        if (::read(ends[0], &told, 1) == 1 && told == 'w')
            otherSeenWaiting = seenWaitingStill(ends[0]);
        ::close(ends[0]);
    };
    WholeRoad road({}, options, nullptr, saves.path());
    ::testing::internal::CaptureStdout();
    const int result = road.scan(input);
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(endOf(other), 0);
    EXPECT_EQ(firstSwept, saves.path() + "/si");
    EXPECT_EQ(told, 'w');
    EXPECT_TRUE(otherSeenWaiting);
    EXPECT_EQ(result, 1);
    expectEveryFileWritten(road, alone, console);
}

// Holds a folder alone until let go: in a process of its own (what a program that takes the
// folder with `flock -x` does), or through a descriptor of this process.
class ExclusiveHold {
public:
    ExclusiveHold(const std::string& folder, bool otherProcess)
    {
        if (!otherProcess) {
            fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
            return;
        }
        int told[2];
        int go[2];
        if (::pipe(told) != 0)
            return;
        if (::pipe(go) != 0) {
            ::close(told[0]);
            ::close(told[1]);
            return;
        }
        child_ = ::fork();
        if (child_ == 0) {
            // Only calls that are safe in the child of a process with threads.
            ::close(told[0]);
            ::close(go[1]);
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'h' : 'x';
            if (::write(told[1], &held, 1) != 1)
                ::_exit(1);
            char any = 0;
            const ssize_t ignored = ::read(go[0], &any, 1);  // until let go
            (void)ignored;
            ::_exit(0);
        }
        ::close(told[1]);
        ::close(go[0]);
        fd_ = go[1];  // closed: the process lets go
        char held = 0;
        held_ = child_ > 0 && ::read(told[0], &held, 1) == 1 && held == 'h';
        ::close(told[0]);
    }
    ~ExclusiveHold() { letGo(); }
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;

    bool held() const { return held_; }
    void letGo()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (child_ > 0)
            ::waitpid(child_, nullptr, 0);
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    int fd_ = -1;  // the lock's, or the pipe's that tells the process to let go
    bool held_ = false;
};

// A folder of the scan's that another program holds alone.
struct HeldFolder {
    const char* name;
    const char* held;   // below the save folder
    bool otherProcess;  // held by another process; else by a descriptor of this one
};
const HeldFolder kHeldFolders[] = {
    {"the SI folder, held by another process", "si", true},
    {"the input's folder, held by another process", "demultiplexed/saving.ts", true},
    {"the SI folder, held by a descriptor", "si", false},
};

// Another program holds one of the scan's folders alone (a scan sweeping it, or any program's lock
// on it), and the scan is stopped while its claim waits for that folder. The scan ends as one that
// never began: no file of it anywhere below the save folder, no row that says anything of its
// input (only the one row that says it was stopped before it began), and nothing of its claim
// left once it has returned (no thread, no descriptor). A second scan of the same input once the
// folder is free finds nothing of the first and writes every file.
TEST(ScansAtOnce, AScanStoppedWhileItsClaimWaitsWritesNothingAndClaimsNothing)
{
    TempFolder inputs;
    const std::string input = writeStream(inputs.path() + "/saving.ts");
    const std::set<std::string> alone = filesOfAScanAlone(input);
    for (const HeldFolder& c : kHeldFolders) {
        SCOPED_TRACE(c.name);
        TempFolder saves;
        Signal waits;
        EngineOptions options;
        options.folderClaim.waiting = [&](const std::string&) { waits.raise(); };
        WholeRoad road({}, options, nullptr, saves.path());
        const std::string held = saves.path() + "/" + c.held;
        fs::create_directories(held);
        ExclusiveHold hold(held, c.otherProcess);
        ASSERT_TRUE(hold.held());
        const size_t threads = runningThreads();
        const size_t descriptors = openDescriptors();
        Signal returned;
        int result = -2;
        std::thread scan([&] {
            result = road.scan(input);
            returned.raise();
        });
        const bool waited = waits.waitFor(std::chrono::seconds(20));
        const bool stopped = road.engine().abort() == 0;
        // The scan ends on the Stop (the safety limit only keeps a faulty engine from hanging the test).
        const bool heard = returned.waitFor(std::chrono::seconds(20));
        if (!heard)
            hold.letGo();
        scan.join();
        ASSERT_TRUE(waited);
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(heard);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(runningThreads(), threads);
        EXPECT_EQ(openDescriptors(), descriptors);
        EXPECT_EQ(road.outputs(), FolderBytes{});
        const ListLines stoppedRows = {
            {"VIOLATIONS",
             {"Scan.StoppedBeforeStart|Scan stopped before it began, while another program held its output folder " +
              held + ": nothing was read and nothing written| p0 i0 k0"}}};
        ListLines rows;
        for (const auto& [name, lines] : road.lists())
            if (!lines.empty())
                rows[name] = lines;
        EXPECT_EQ(rows, stoppedRows);
        EXPECT_EQ(road.treeCalls(), std::vector<std::string>{});

        hold.letGo();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(road.scan(input), 1);
        expectEveryFileWritten(road, alone, ::testing::internal::GetCapturedStdout());
    }
}

// Another program holds one of the scan's folders alone (a program that took it with `flock -x`,
// or a descriptor of this process): while the scan's claim waits for it, the scan's events say
// which folder it waits for, and nothing of the scan has begun (0 %, nothing counted). Once the
// folder is let go, the next event says that it waits for none, and the scan goes on as one that
// never waited: it reads its input to the end and writes every file.
TEST(ScansAtOnce, AScanWaitingForAHeldFolderSaysWhichUntilItIsLetGo)
{
    TempFolder inputs;
    const std::string input = writeStream(inputs.path() + "/saving.ts");
    const std::set<std::string> alone = filesOfAScanAlone(input);
    for (const HeldFolder& c : kHeldFolders) {
        SCOPED_TRACE(c.name);
        TempFolder saves;
        WholeRoad road({}, {}, nullptr, saves.path());
        const std::string held = saves.path() + "/" + c.held;
        fs::create_directories(held);
        ExclusiveHold hold(held, c.otherProcess);
        ASSERT_TRUE(hold.held());
        RecordingScanEvents events;
        Signal waits;
        events.hook = [&](const RecordingScanEvents::Event& event) {
            if (!event.waitingFolder.empty())
                waits.raise();
        };
        ::testing::internal::CaptureStdout();
        int result = -2;
        std::thread scan([&] { result = road.scan(input, &events); });
        const bool waited = waits.waitFor(std::chrono::seconds(20));
        const std::vector<RecordingScanEvents::Event> whileHeld = events.events();
        hold.letGo();
        scan.join();
        const std::string console = ::testing::internal::GetCapturedStdout();

        ASSERT_TRUE(waited);
        ASSERT_EQ(whileHeld.size(), 1u);
        EXPECT_EQ(whileHeld[0].waitingFolder, held);
        EXPECT_EQ(whileHeld[0].percent, 0);
        EXPECT_EQ(whileHeld[0].filesDone, 0);
        EXPECT_EQ(whileHeld[0].finished, 0);
        EXPECT_EQ(whileHeld[0].aborted, 0);
        const std::vector<RecordingScanEvents::Event> all = events.events();
        ASSERT_GE(all.size(), 3u);
        for (size_t i = 1; i < all.size(); ++i)
            EXPECT_EQ(all[i].waitingFolder, "") << "event " << i;
        EXPECT_EQ(all[1].percent, 0) << "the wait's end comes before the scan reads";
        EXPECT_EQ(all.back().finished, 1);
        EXPECT_EQ(all.back().aborted, 0);
        EXPECT_EQ(all.back().percent, 100);
        EXPECT_EQ(result, 1);
        expectEveryFileWritten(road, alone, console);
        EXPECT_EQ(rowsWith(road.lists()["VIOLATIONS"], "Scan.StoppedBeforeStart"), std::vector<std::string>{});
    }
}

}  // namespace scansatonce
}  // namespace
}  // namespace orv::test
