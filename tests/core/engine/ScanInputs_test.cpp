#include "engine/core/engine/ScanInputs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <barrier>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "core/common/OutputFileCases.h"
#include "engine/core/common/OutputFile.h"
#include "engine/core/common/PathHelpers.h"
#include "orvane/InputFiles.h"

namespace orv {
namespace {

TEST(ScanInputs, TakesTransportStreamFilesByExtensionWhateverTheCase)
{
    test::TempFolder folder;
    std::filesystem::create_directories(folder.path() + "/folder.ts");
    struct Case {
        const char* name;   // below the folder; null for a path given as is
        std::size_t size;   // bytes written; none when npos
        const char* given;  // the path handed over when name is null
        int32_t result;
    };
    constexpr std::size_t kNoFile = std::string::npos;
    const Case cases[] = {
        {"a.ts", 188, nullptr, 0},
        {"a.trp", 188, nullptr, 0},
        {"a.mpg", 188, nullptr, 0},
        {"a.m2t", 188, nullptr, 0},
        {"a.m2ts", 188, nullptr, 0},
        {"a.mts", 188, nullptr, 0},  // AVCHD
        {"a.MTS", 188, nullptr, 0},
        {"a.tp", 188, nullptr, 0},
        {"a.TS", 188, nullptr, 0},
        {"a.TRP", 188, nullptr, 0},
        {"a.MPG", 188, nullptr, 0},
        {"a.M2TS", 188, nullptr, 0},
        {"a.Ts", 188, nullptr, 0},
        {"a.mp4", 188, nullptr, -1},
        {"a.ts.txt", 188, nullptr, -1},
        {"noextension", 188, nullptr, -1},
        {"empty.ts", 0, nullptr, -1},
        {"missing.ts", kNoFile, nullptr, -1},
        {"folder.ts", kNoFile, nullptr, -1},
        {nullptr, kNoFile, ".", -1},
        {nullptr, kNoFile, "..", -1},
        {nullptr, kNoFile, nullptr, -1},
    };
    for (const Case& c : cases) {
        std::string path;
        const char* handed = c.given;
        if (c.name != nullptr) {
            path = c.size == kNoFile ? folder.path() + "/" + c.name : folder.file(c.name, c.size);
            handed = path.c_str();
        }
        SCOPED_TRACE(handed ? handed : "(null)");
        ScanInputs inputs;
        EXPECT_EQ(inputs.add(handed), c.result);
        EXPECT_EQ(inputs.count(), c.result == 0 ? 1 : 0);
        if (c.result == 0) {
            EXPECT_STREQ(inputs.get(0), handed);
        }
    }
}

TEST(ScanInputs, ASecondInputIsIgnoredAndTheFirstStays)
{
    test::TempFolder folder;
    const std::string first = folder.file("a.ts", 188);
    const std::string second = folder.file("b.ts", 188);
    ScanInputs inputs;
    EXPECT_EQ(inputs.add(first.c_str()), 0);
    EXPECT_EQ(inputs.add(second.c_str()), 0);
    EXPECT_EQ(inputs.add(nullptr), 0);
    EXPECT_EQ(inputs.add(".."), -1);
    EXPECT_EQ(inputs.count(), 1);
    EXPECT_STREQ(inputs.get(0), first.c_str());
    EXPECT_STREQ(inputs.get(1), "");
    EXPECT_STREQ(inputs.get(-1), "");
    EXPECT_EQ(inputs.clear(), 0);
    EXPECT_EQ(inputs.count(), 0);
    EXPECT_EQ(inputs.add(second.c_str()), 0);
    EXPECT_STREQ(inputs.get(0), second.c_str());
}

TEST(ScanInputs, KnowsSevenExtensionsAndLearnsAtMostTen)
{
    ScanInputs inputs;
    EXPECT_EQ(inputs.extensions().size(), 7u);
    EXPECT_EQ(inputs.addExtension(".mpeg2ts"), 0);
    EXPECT_EQ(inputs.extensions().back(), ".mpeg2t");  // at most 7 characters
    for (const char* more : {".x", ".y", ".z"})
        EXPECT_EQ(inputs.addExtension(more), 0);
    EXPECT_EQ(inputs.extensions().size(), 10u);
    EXPECT_EQ(inputs.extensions().back(), ".y");
}

TEST(PathHelpers, NormalisedPathsUseSlashesAndAreNeverCut)
{
    EXPECT_EQ(normalizePath("C:\\data\\in.ts"), "C:/data/in.ts");
    EXPECT_EQ(normalizePath(nullptr), "");
    EXPECT_EQ(normalizePath(std::string(600, '\\').c_str()), std::string(600, '/'));
}

// The scan holds input paths of up to 255 bytes: a longer one is refused when it is given (it was
// taken, then the scan refused it and the desktop showed an abort), never cut. Bytes, not
// characters: 85 CJK characters of three bytes each fill the limit.
TEST(ScanInputs, APathLongerThanTheScanHoldsIsRefusedNotCut)
{
    test::TempFolder folder;
    const std::string cjk = "\xE6\xB5\x8B";  // one character, three bytes
    struct Case {
        std::size_t bytes;  // of the whole path
        int32_t result;
    };
    const Case cases[] = {{kMaxInputPathBytes - 1, 0}, {kMaxInputPathBytes, 0}, {kMaxInputPathBytes + 1, -1},
                          {kMaxInputPathBytes + 256, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The name: CJK characters, padded with 'a' to the length wanted, then ".ts".
        const std::size_t room = c.bytes - folder.path().size() - 1 - 3;
        std::string name;
        while (name.size() + cjk.size() <= room && name.size() < 200)
            name += cjk;
        std::string sub;
        std::size_t left = room - name.size();
        if (left > 240) {  // a folder too, as one file name holds at most 255 bytes
            sub = std::string(left - 240 - 1, 'd') + "/";
            left = 240;
        }
        const std::string relative = sub + name + std::string(left, 'a') + ".ts";
        const std::string path = folder.file(relative, 188);
        ASSERT_EQ(path.size(), c.bytes);
        ScanInputs inputs;
        EXPECT_EQ(inputs.add(path.c_str()), c.result);
        EXPECT_EQ(inputs.count(), c.result == 0 ? 1 : 0);
    }
}

// Anything but a regular file is refused at once: opening a FIFO without a writer blocks, and the
// desktop calls this on its user-interface thread.
TEST(ScanInputs, AFifoAFolderAndADeviceAreRefusedAtOnce)
{
    test::TempFolder folder;
    const std::string fifo = folder.path() + "/live.ts";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(folder.path() + "/folder.ts");
    for (const std::string& path : {fifo, folder.path() + "/folder.ts", std::string("/dev/zero"),
                                    std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        auto refused = std::async(std::launch::async, [path] { return ScanInputs().add(path.c_str()); });
        if (refused.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the blocked open go before failing.
            const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            refused.wait();
            if (writer >= 0)
                close(writer);
            FAIL() << "addInputFile blocked on " << path;
        }
        EXPECT_EQ(refused.get(), -1);
    }
}

// Every extension the desktop offers is one the engine takes, in any case.
TEST(ScanInputs, TakesEveryExtensionItsCallersAreToldOf)
{
    test::TempFolder folder;
    for (const char* extension : kInputFileExtensions) {
        std::string upper = extension;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        for (const std::string& given : {std::string(extension), upper}) {
            SCOPED_TRACE(given);
            ScanInputs inputs;
            EXPECT_EQ(inputs.add(folder.file("a" + given, 188).c_str()), 0);
        }
    }
}

TEST(PathHelpers, DirectoriesAreMadeComponentByComponentBelowAnExistingTop)
{
    test::TempFolder folder;
    makeDirectoryPath(folder.path() + "/d/a/b/");
    EXPECT_TRUE(directoryExists(folder.path() + "/d"));
    EXPECT_TRUE(directoryExists(folder.path() + "/d/a"));
    EXPECT_TRUE(directoryExists(folder.path() + "/d/a/b"));

    // The last component is made too when no '/' ends the path.
    makeDirectoryPath(folder.path() + "/e/last");
    EXPECT_TRUE(directoryExists(folder.path() + "/e/last"));

    // A file in the way stops the walk.
    folder.file("f", 1);
    makeDirectoryPath(folder.path() + "/f/g");
    EXPECT_FALSE(directoryExists(folder.path() + "/f/g"));
}

TEST(PathHelpers, NothingIsMadeWhenTheFirstTwoComponentsAreMissing)
{
    makeDirectoryPath("/orv-no-such-top/x/y");
    EXPECT_FALSE(directoryExists("/orv-no-such-top"));
    makeDirectoryPath("");

    test::TempFolder folder;
    const std::string tooLong = folder.path() + "/" + std::string(600, 'd');
    makeDirectoryPath(tooLong);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// Threads that make folders below one new parent at the same moment, as the handlers of a scan
// do below demultiplexed/<input>/: whichever makes a shared parent, every deeper folder of every
// thread is made, round after round.
TEST(PathHelpers, ThreadsMakingNestedFoldersBelowOneNewParentAtOnceMakeEveryOne)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    test::TempFolder folder;
    const auto leaf = [&](int round, int thread) {
        static constexpr const char* kKinds[] = {"AUDIO", "HIDDEN", "PCR"};
        return folder.path() + "/demultiplexed/round" + std::to_string(round) + "/in.ts/" + kKinds[thread % 3] +
               "/pid0x" + std::to_string(thread) + "/";
    };
    std::filesystem::create_directories(folder.path() + "/demultiplexed");
    std::barrier roundStart(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < kRounds; ++round) {
                roundStart.arrive_and_wait();
                makeDirectoryPath(leaf(round, thread));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    int missing = 0;
    for (int round = 0; round < kRounds; ++round)
        for (int thread = 0; thread < kThreads; ++thread)
            missing += directoryExists(leaf(round, thread)) ? 0 : 1;
    EXPECT_EQ(missing, 0) << "of " << kThreads * kRounds << " folders";
    std::string named;
    EXPECT_EQ(folderCreationError(leaf(0, 0) + "a.txt", &named), 0) << named;
}

// A file where a folder should be stops the walk, and is the reason the files below it are
// missing; once a folder stands there (made by hand, by another program), that reason is never
// given again for a file that is missing for another one.
TEST(PathHelpers, AFolderThatCouldNotBeMadeIsTheReasonOnlyWhileItIsMissing)
{
    test::TempFolder folder;
    const std::string input = folder.path() + "/demultiplexed/in.ts";
    folder.file("demultiplexed/in.ts", 1);
    makeDirectoryPath(input + "/HIDDEN/pid0x190");
    std::string named;
    EXPECT_EQ(folderCreationError(input + "/HIDDEN/pid0x190/Table0x2.txt", &named), ENOTDIR);
    EXPECT_EQ(named, input);

    std::filesystem::remove(input);
    std::filesystem::create_directories(input + "/HIDDEN");
    named.clear();
    EXPECT_EQ(folderCreationError(input + "/HIDDEN/pid0x190/Table0x2.txt", &named), 0) << named;
    test::RecordingFailureReporter reporter;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(OutputFile::create(input + "/HIDDEN/pid0x190/Table0x2.txt"), nullptr);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].reason, "No such file or directory");

    // Made by the walk itself, the folder is there for the file.
    makeDirectoryPath(input + "/HIDDEN/pid0x190");
    EXPECT_TRUE(directoryExists(input + "/HIDDEN/pid0x190"));
}

TEST(PathHelpers, FileSizeLeavesThePositionAlone)
{
    test::TempFolder folder;
    const std::string path = folder.file("s.ts", 376);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 10, SEEK_SET);
    EXPECT_EQ(fileSize(f), 376);
    EXPECT_EQ(std::ftell(f), 10);
    std::fclose(f);
    EXPECT_EQ(fileSize(nullptr), -1);
}

} // namespace
} // namespace orv
