#include "engine/core/common/OutputFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "core/common/OutputFileCases.h"
#include "core/engine/TempFolder.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t filesIn(const std::string& folder)
{
    std::size_t n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        n += entry.is_regular_file() ? 1 : 0;
    return n;
}

// A writer of many files keeps few open: a suspended file holds no descriptor and no buffer, goes
// on where it stopped at the next write, and still appears only when committed.
TEST(OutputFile, ASuspendedFileGoesOnAtItsNextWrite)
{
    test::TempFolder folder;
    const std::string path = folder.path() + "/pcrs.txt";
    auto file = OutputFile::create(path);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->write("one\n"));
    ASSERT_TRUE(file->suspend());
    EXPECT_TRUE(file->isSuspended());
    EXPECT_TRUE(file->suspend());
    EXPECT_EQ(readFile(file->temporaryPath()), "one\n");
    ASSERT_TRUE(file->write("two\n"));
    EXPECT_FALSE(file->isSuspended());
    ASSERT_TRUE(file->suspend());
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(readFile(path), "one\ntwo\n");
    EXPECT_FALSE(file->suspend());
    // A temporary gone while suspended: the next write fails, reported, and nothing is named.
    auto lost = OutputFile::create(folder.path() + "/lost.txt");
    ASSERT_NE(lost, nullptr);
    ASSERT_TRUE(lost->suspend());
    fs::remove(lost->temporaryPath());
    EXPECT_FALSE(lost->write("x"));
    EXPECT_TRUE(lost->failed());
    EXPECT_FALSE(lost->commit());
    EXPECT_FALSE(fs::exists(folder.path() + "/lost.txt"));
}

TEST(OutputFile, TheFileAppearsUnderItsNameOnlyWhenComplete)
{
    test::TempFolder folder;
    const std::string path = folder.path() + "/pcrs.txt";
    auto file = OutputFile::create(path);
    ASSERT_NE(file, nullptr);
    // More than the buffer, in pieces of every size, and a formatted text longer than any line.
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string line = "PCR " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x') + "\n";
        ASSERT_TRUE(file->write(line));
        expected += line;
    }
    const std::string longText(3000, 'y');
    ASSERT_TRUE(file->print("%s/%d\n", longText.c_str(), 7));
    expected += longText + "/7\n";
    // Blocks from just below to beyond the buffer's size (those go straight to the file), after
    // and before small pieces, keep their place.
    const std::size_t buffer = OutputFile::kBufferSize;
    for (const std::size_t size : {buffer - 1, buffer, std::size_t(3), buffer + 1, 3 * buffer + 17, buffer}) {
        std::string block(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            block[i] = char('a' + (i + size) % 26);
        ASSERT_TRUE(file->write(block));
        expected += block;
        ASSERT_TRUE(file->write("|"));
        expected += "|";
    }
    ASSERT_GT(expected.size(), OutputFile::kBufferSize);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(file->temporaryPath()));

    ASSERT_TRUE(file->commit());
    EXPECT_FALSE(file->commit());
    EXPECT_FALSE(file->write("late"));
    file.reset();
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(filesIn(folder.path()), 1u);
}

TEST(OutputFile, AFileItsOwnerDropsLeavesNothingAndIsNotReported)
{
    test::TempFolder folder;
    test::RecordingFailureReporter reporter;
    const std::string path = folder.path() + "/a.xml";
    {
        auto file = OutputFile::create(path);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(file->write("<SI>"));
    }
    EXPECT_EQ(filesIn(folder.path()), 0u);
    EXPECT_TRUE(reporter.reports.empty());
}

// Every way a file can fail is reported once, by its real name and the system's reason, on the
// console and to the connected reporter, and leaves no file behind: whether the file is made by
// its path or by its name in an OutputFolder held open (which also meets a folder removed after
// it was opened).
TEST(OutputFile, EveryFailureIsReportedOnceAndLeavesNothing)
{
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"missing folder", "No such file or directory"},
        {"folder removed once opened", "No such file or directory"},
        {"file too large", "File too large"},
        {"rename onto a folder", "Is a directory"},
    };
    for (const bool throughFolder : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (throughFolder ? " (through its folder)" : " (by its path)"));
            test::TempFolder folder;
            test::RecordingFailureReporter reporter;
            const std::string what = c.name;
            const std::string parent = folder.path() + "/si";
            std::string path = parent + "/a.xml";
            if (what != "missing folder")
                fs::create_directories(parent);
            if (what == "rename onto a folder")
                fs::create_directories(path + "/inside");
            OutputFolder outputFolder(parent);
            EXPECT_EQ(outputFolder.path(), parent);
            if (what == "folder removed once opened")
                fs::remove(parent);

            ::testing::internal::CaptureStdout();
            bool committed = false;
            if (auto file = throughFolder ? outputFolder.create("a.xml") : OutputFile::create(path)) {
                EXPECT_EQ(file->path(), path);
                if (what == "file too large") {
                    test::FileSizeLimit limit(4096);
                    const std::string block(1000, 'z');
                    for (int i = 0; i < 200; ++i)
                        file->write(block);
                    committed = file->commit();
                } else {
                    file->write("<SI/>");
                    committed = file->commit();
                }
                EXPECT_TRUE(file->failed());
                EXPECT_FALSE(file->write("more"));
            }
            const std::string console = ::testing::internal::GetCapturedStdout();

            EXPECT_FALSE(committed);
            EXPECT_EQ(console, "orvane: File not written: " + path + " (" + c.reason + ")\n");
            ASSERT_EQ(reporter.reports.size(), 1u);
            EXPECT_EQ(reporter.reports[0].path, path);
            EXPECT_EQ(reporter.reports[0].reason, c.reason);
            EXPECT_EQ(filesIn(folder.path()), 0u);
            EXPECT_FALSE(fs::is_regular_file(path));
        }
    }
}

// A file made by its name in an OutputFolder is the file create() makes by its path: its
// temporary beside it, named only at commit, appended to again after a suspend, removed when
// dropped; a name with a folder of its own goes by its whole path.
TEST(OutputFile, AFolderHeldOpenMakesTheSameFilesByTheirNames)
{
    test::TempFolder folder;
    fs::create_directories(folder.path() + "/sub/deeper");
    const OutputFolder outputFolder(folder.path() + "/sub");
    auto file = outputFolder.create("1_region0(ver0).bmp");
    ASSERT_NE(file, nullptr);
    const std::string path = folder.path() + "/sub/1_region0(ver0).bmp";
    EXPECT_EQ(file->path(), path);
    EXPECT_EQ(fs::path(file->temporaryPath()).parent_path(), fs::path(folder.path() + "/sub"));
    ASSERT_TRUE(file->write("one\n"));
    ASSERT_TRUE(file->suspend());
    EXPECT_EQ(readFile(file->temporaryPath()), "one\n");
    ASSERT_TRUE(file->write("two\n"));
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(readFile(path), "one\ntwo\n");

    // Written again: the new file takes the old one's place.
    auto again = outputFolder.create("1_region0(ver0).bmp");
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->write("three\n"));
    ASSERT_TRUE(again->commit());
    EXPECT_EQ(readFile(path), "three\n");

    auto nested = outputFolder.create("deeper/b.txt");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->path(), folder.path() + "/sub/deeper/b.txt");
    ASSERT_TRUE(nested->write("b"));
    ASSERT_TRUE(nested->commit());
    EXPECT_EQ(readFile(folder.path() + "/sub/deeper/b.txt"), "b");

    {
        auto dropped = outputFolder.create("dropped.txt");
        ASSERT_NE(dropped, nullptr);
        ASSERT_TRUE(dropped->write("x"));
    }
    EXPECT_EQ(filesIn(folder.path()), 2u);
}

TEST(OutputFile, ALongFileNameGetsATemporaryNameThatFits)
{
    test::TempFolder folder;
    const std::string name = std::string(253, 'n');  // fits, but not with a temporary's tail
    const std::string path = folder.path() + "/" + name;
    const std::string temporary = outputTemporaryPath(path, "AbC123");
    EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(path).parent_path());
    EXPECT_EQ(fs::path(temporary).filename().string().size(), 255u);
    EXPECT_TRUE(isTemporaryFileName(fs::path(temporary).filename().string()));
    EXPECT_EQ(outputTemporaryPath("/a/b.xml", "AbC123"), "/a/b.xml~AbC123.part");
    // Only characters that FAT and exFAT drives accept, and a long name of multi-byte characters
    // is cut between characters.
    EXPECT_EQ(fs::path(outputTemporaryPath("/a/b.xml", "AbC123")).filename().string().find_first_of("\\:*?\"<>|"),
              std::string::npos);
    std::string accented;
    while (accented.size() < 250)
        accented += "\xC3\xA9";  // U+00E9, two bytes
    const std::string cut = fs::path(outputTemporaryPath("/a/" + accented, "AbC123")).filename().string();
    EXPECT_LE(cut.size(), 255u);
    EXPECT_EQ(cut.substr(0, cut.find('~')).size() % 2, 0u) << "cut inside a character";
    EXPECT_TRUE(isTemporaryFileName(cut));

    // Two long names that differ only past the kept start are written at once, each whole.
    const std::string otherPath = folder.path() + "/" + std::string(252, 'n') + "m";
    auto file = OutputFile::create(path);
    auto other = OutputFile::create(otherPath);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(file->temporaryPath(), other->temporaryPath());
    ASSERT_TRUE(file->write("x"));
    ASSERT_TRUE(other->write("y"));
    ASSERT_TRUE(file->commit());
    ASSERT_TRUE(other->commit());
    EXPECT_EQ(readFile(path), "x");
    EXPECT_EQ(readFile(otherPath), "y");
}

// Names come from the stream: whatever two files are called, writing one never truncates or
// replaces the other, in either order and also while both are being written; a final name of the
// temporaries' own form is refused and reported.
TEST(OutputFile, NoFinalNameTakesAnotherFilesTemporary)
{
    struct Case {
        const char* first;
        const char* second;
        bool atOnce;
    };
    const Case cases[] = {
        {"a.part", "a", false},
        {"a", "a.part", false},
        {"a.part", "a", true},
        {"b.xml", "b.xml.part", true},
        {"c.part.part", "c.part", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second + (c.atOnce ? " at once" : ""));
        test::TempFolder folder;
        const std::string first = folder.path() + "/" + c.first;
        const std::string second = folder.path() + "/" + c.second;
        auto one = OutputFile::create(first);
        ASSERT_NE(one, nullptr);
        ASSERT_TRUE(one->write(std::string("first")));
        std::unique_ptr<OutputFile> two;
        if (c.atOnce) {
            two = OutputFile::create(second);
            ASSERT_NE(two, nullptr);
            ASSERT_TRUE(two->write(std::string("second")));
        }
        ASSERT_TRUE(one->commit());
        if (!c.atOnce) {
            two = OutputFile::create(second);
            ASSERT_NE(two, nullptr);
            ASSERT_TRUE(two->write(std::string("second")));
        }
        ASSERT_TRUE(two->commit());
        EXPECT_EQ(readFile(first), "first");
        EXPECT_EQ(readFile(second), "second");
        EXPECT_EQ(filesIn(folder.path()), 2u);
    }

    test::TempFolder folder;
    test::RecordingFailureReporter reporter;
    const std::string reserved = folder.path() + "/x~AbC123.part";
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(OutputFile::create(reserved), nullptr);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].path, reserved);
    EXPECT_EQ(filesIn(folder.path()), 0u);
    // Names close to that form are ordinary names.
    for (const char* name : {"x~AbC12.part", "x~AbC1234.part", "x~AbC-23.part", "xAbC123.part", "x~AbC123.prt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isTemporaryFileName(name));
        auto file = OutputFile::create(folder.path() + "/" + name);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->commit());
    }
}

TEST(OutputFile, AReporterOnlyHearsWhileConnected)
{
    test::TempFolder folder;
    auto first = std::make_unique<test::RecordingFailureReporter>();
    {
        test::RecordingFailureReporter second;  // takes over from the first
        ::testing::internal::CaptureStdout();
        reportFileNotWritten(folder.path() + "/x.xml", "path too long");
        EXPECT_TRUE(first->reports.empty());
        first.reset();  // disconnecting the first leaves the second connected
        reportFileNotWritten(folder.path() + "/" + std::string(300, 'p'), "path too long");
        const std::string console = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(second.reports.size(), 2u);
        // A long path is shown by its start.
        EXPECT_EQ(second.reports[1].path.size(), 203u);
        EXPECT_EQ(second.reports[1].path.substr(200), "...");
        EXPECT_NE(console.find("(path too long)"), std::string::npos);
    }
    ::testing::internal::CaptureStdout();
    reportFileNotWritten("nobody", "listens");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "orvane: File not written: nobody (listens)\n");
}

// The names below a folder that have a temporary's form.
std::set<std::string> temporariesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (isTemporaryFileName(entry.path().filename().string()))
            names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

// Every regular file and link below a folder, relative to it.
// The child of a test of a program ending in the middle of a save: a file named, one being written,
// one put aside between writes, and one another thread has written whole and is about to name (held
// there for good, as by a slow drive); then the program ends, with 7 when the three temporaries were
// there as it ended.
[[noreturn]] void endInTheMiddleOfASave(const std::string& base, void (*end)(int))
{
    auto named = OutputFile::create(base + "/Pids.txt");
    named->write("whole");
    named->commit();
    auto writing = OutputFile::create(base + "/test.ts.xml");
    writing->write("<SI>");
    auto aside = OutputFile::create(base + "/pcrs.txt");
    aside->write("1\n");
    aside->suspend();
    std::promise<void> written;
    std::thread holder([&base, &written] {
        auto held = OutputFile::create(base + "/audiotrack.mpa");
        held->write(std::string(3 * OutputFile::kBufferSize, 'a'));
        written.set_value();
        std::promise<void>().get_future().wait();  // the rename never comes
        held->commit();
    });
    holder.detach();
    written.get_future().wait();
    end(temporariesIn(base).size() == 3 ? 7 : 1);
    std::abort();
}

// A program that ends while it saves (the window closed during a slow save) leaves no temporary,
// whether it ends by exit() or by quick_exit(); what it had named stays, complete.
TEST(OutputFile, AProgramEndingInTheMiddleOfASaveLeavesNoTemporary)
{
    struct Case {
        const char* name;
        void (*end)(int);
    };
    const Case cases[] = {
        {"exit", [](int code) { std::exit(code); }},
        {"quick_exit", [](int code) { std::quick_exit(code); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string base = folder.path();
        EXPECT_EXIT(endInTheMiddleOfASave(base, c.end), ::testing::ExitedWithCode(7), "");
        EXPECT_EQ(test::entriesIn(base), std::set<std::string>{"Pids.txt"});
        EXPECT_EQ(readFile(base + "/Pids.txt"), "whole");
    }
}

// The child of the next test: 7 when a file begun after the end's removal is refused and reported.
[[noreturn]] void beginAFileAfterTheEnd(const std::string& base)
{
    test::RecordingFailureReporter reporter;
    removeLiveTemporaries();
    const bool refused = OutputFile::create(base + "/late.xml") == nullptr;
    const bool reported = reporter.reports.size() == 1 && reporter.reports[0].reason == "the program is ending";
    std::_Exit(refused && reported ? 7 : 1);
}

// Once the temporaries are removed for the end of the program, no file is begun any more: its
// temporary would outlive the program.
TEST(OutputFile, NoFileIsBegunOnceTheProgramEnds)
{
    test::TempFolder folder;
    EXPECT_EXIT(beginAFileAfterTheEnd(folder.path()), ::testing::ExitedWithCode(7), "");
    EXPECT_TRUE(test::entriesIn(folder.path()).empty());
}

// A temporary is known by its name's form alone, and as one of a given file by the start of that
// file's name that it keeps (all of a name short enough, a cut start of a long one).
TEST(OutputFile, ATemporaryIsKnownByItsNameAndTheNameItStandsFor)
{
    const std::string longName = std::string(250, 'n') + ".ts.xml";
    const std::string longTemporary = fs::path(outputTemporaryPath("/si/" + longName, "AbC123")).filename();
    struct Case {
        std::string name;
        std::string finalName;
        bool temporary;  // of any file
        bool ofFinal;    // of finalName
    };
    const Case cases[] = {
        {"test.ts.xml~Mgemkg.part", "test.ts.xml", true, true},
        {"test.ts.xml~000000.part", "test.ts.xml", true, true},
        {"other.ts.xml~Mgemkg.part", "test.ts.xml", true, false},
        {"test.ts~Mgemkg.part", "test.ts.xml", true, false},
        {"test.ts.xml.bak~Mgemkg.part", "test.ts.xml", true, false},
        {"~hardln.part", "test.ts.xml", true, false},
        {longTemporary, longName, true, true},
        {longTemporary, longName + "x", true, true},  // the same start kept
        {longTemporary, "m" + longName, true, false},
        {"notes~AbC12.part", "notes", false, false},     // five characters
        {"notes~AbC1234.part", "notes", false, false},   // seven
        {"notes~AbC-23.part", "notes", false, false},    // not a letter or digit
        {"notes~AbC1\xC3\xA9.part", "notes", false, false},  // a letter outside ASCII, in UTF-8
        {"notes~AbC12\xE9.part", "notes", false, false},      // and in Latin-1
        {"notesAbC123.part", "notes", false, false},     // no tilde
        {"notes~AbC123.prt", "notes", false, false},
        {"notes~AbC123.part.bak", "notes", false, false},
        {"notes~AbC123.PART", "notes", false, false},
    };
    ASSERT_LT(longTemporary.size(), longName.size() + 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " of " + c.finalName);
        EXPECT_EQ(isTemporaryFileName(c.name), c.temporary);
        EXPECT_EQ(isTemporaryFileNameOf(c.name, c.finalName), c.ofFinal);
    }
}

} // namespace
} // namespace orv
