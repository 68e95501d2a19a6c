/*
 * Checks how output paths are built from the configured folders and an input name, and when low
 * disk space is reported. The path tests set a folder, build a path and compare both the string
 * and what exists on disk. Builders below the demultiplexed folder create directories, so tests
 * that expect them work in a temporary folder. Two disk tests give the constructor a fake
 * free-space query and check the answer together with the paths asked about. Folders must be set
 * before a path is built or space is checked, since both depend on them.
 */
#include "engine/core/common/OutputFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "engine/core/common/PathHelpers.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

TEST(OutputFolders, FoldersAreKeptInSlashFormWithoutATrailingSlash)
{
    struct Case {
        const char* given;
        const char* kept;
    };
    // Backslashes become slashes, and one trailing slash goes, not a run of them: "/data/out//"
    // keeps one. The root "/" stays whole, as stripping it would leave the empty string that null
    // also gives.
    const Case cases[] = {
        {"C:\\out\\demultiplexed\\", "C:/out/demultiplexed"},
        {"/data/out/", "/data/out"},
        {"/data/out//", "/data/out/"},
        {"/", "/"},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given ? c.given : "(null)");
        OutputFolders folders;
        EXPECT_EQ(folders.setDemultiplexedFolder(c.given), 0);
        EXPECT_EQ(folders.getDemultiplexedFolder(), c.kept);
    }
}

TEST(OutputFolders, EachBuilderWritesItsFormatAndMakesItsFolders)
{
    test::TempFolder temp;
    const std::string demux = temp.path() + "/demultiplexed";
    OutputFolders f;
    // The trailing slash is dropped by the setter, so the expected paths below join with a single
    // one.
    f.setDemultiplexedFolder((demux + "/").c_str());
    // Only the last component, a.ts, appears in the paths; the input's own folder does not.
    const std::string input = "C:/in/a.ts";

    struct Case {
        const char* what;
        std::function<std::string()> build;
        const char* tail;  // below <demux>/a.ts/
    };
    // Programs are written in decimal, PIDs and other ids in lower-case hex without padding, and
    // carousel ids in hex without 0x. Some arguments leave no trace in the path: 0x10 for
    // subtitles, where the page comes from the 2 after it, and the 9 given to the carousel
    // builders. The pcr, si, rct, stream and extract paths end in a slash, the others do not.
    const Case cases[] = {
        {"subtitles", [&] { return f.subtitlesPath(input, 0x44, 3, "eng", 0x10, 2); },
         "SUBS/program3/page0x2/eng/pid0x44"},
        {"teletext", [&] { return f.teletextPath(input, 0x45, 3, "fre"); }, "TXT/program3/fre/pid0x45"},
        {"vbi", [&] { return f.vbiPath(input, 0x46, 3); }, "VBI/program3/pid0x46"},
        {"emm", [&] { return f.emmPath(input, 0x100, 0x0B00); }, "EMM/ca_system_id0xb00/pid0x100"},
        {"ecm", [&] { return f.ecmPath(input, 0x101, 3, 0x500); }, "ECM/program3/ca_system_id0x500/pid0x101"},
        {"ssu", [&] { return f.ssuPath(input, 0x200, 3, 0x15A); }, "SSU/program3/oui0x15a/pid0x200"},
        {"oad", [&] { return f.oadPath(input, 0x201, 3); }, "OAD/program3/pid0x201"},
        {"brl", [&] { return f.brlPath(input, 0x202, 3); }, "BRL/program3/pid0x202"},
        {"mheg5", [&] { return f.mheg5Path(input, 9, 3, 0xAB); }, "MHEG5/program3/carouselId.ab"},
        {"mhp", [&] { return f.mhpPath(input, 9, 3, 0xAB); }, "MHP/program3/carouselId.ab"},
        {"hidden", [&] { return f.hiddenPidPath(input, 0x1FF); }, "HIDDEN/pid0x1ff"},
        {"video", [&] { return f.videoPath(input, 0x100); }, "VID/pid0x100"},
        {"audio", [&] { return f.audioPath(input, 0x1FF); }, "AUDIO/pid0x1ff"},
        {"guide plus", [&] { return f.guidePlusPath(input, 9, 65535, 0xFFFFFFFF); },
         "GUIDEPLUS/program65535/carouselId.ffffffff"},
        {"hbbtv", [&] { return f.hbbtvPath(input, 9, 3, 0x1); }, "HBBTV/program3/carouselId.1"},
        {"pcr", [&] { return f.pcrPath(input, 0x100); }, "PCR/pid0x100/"},
        {"eit", [&] { return f.eitPath(input, 0x1, 0x2A); }, "EIT/0x1/0x2a"},
        {"si", [&] { return f.siPath(input); }, "SI/"},
        {"rct", [&] { return f.rctPath(input); }, "RCT/"},
        {"stream", [&] { return f.streamPath(input); }, ""},
        {"extract", [&] { return f.extractPath(input); }, "EXTRACT/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.build();
        EXPECT_EQ(path, demux + "/a.ts/" + c.tail);
        // The last component is a directory too, not a file name. The test does not create the
        // demultiplexed folder itself, so the builder has to make each level from there down.
        EXPECT_TRUE(fs::is_directory(path)) << path;
    }
}

TEST(OutputFolders, PathsBesideTheTreeUseTheirOwnFoldersAndMakeNothing)
{
    OutputFolders f;
    f.setSIFolder("/o/si");
    f.setReportFolder("/o/report");
    f.setHtmlFolder("/o/html");
    // The folders x/y of the input are dropped, but its extension stays, giving a.ts.xml and not
    // a.xml.
    const std::string si = f.siXmlPath("x/y/a.ts");
    const std::string violations = f.violationsXmlPath("a.ts");
    EXPECT_EQ(si, "/o/si/a.ts.xml");  // each call has its own result
    EXPECT_EQ(violations, "/o/report/a.ts-violations.xml");
    EXPECT_EQ(f.htmlPath("a.ts"), "/o/html/a.ts.html");
    // Holds only on a machine that has no /o of its own.
    EXPECT_FALSE(fs::exists("/o"));
}

TEST(OutputFolders, AnEmptyInputNameGivesAnEmptyPath)
{
    OutputFolders f;
    // With a folder set, the empty audio and stream paths can only come from the empty name.
    f.setDemultiplexedFolder("/tmp");
    EXPECT_EQ(f.audioPath("", 1), "");
    EXPECT_EQ(f.siXmlPath(""), "");
    EXPECT_EQ(f.streamPath(""), "");
}

TEST(OutputFolders, PathsThatDoNotFitIn511CharactersAreSkippedNotCut)
{
    test::TempFolder temp;
    OutputFolders f;
    // 500 for the folder, 1 for the slash, 6 for the name and 4 for ".xml" make 511.
    f.setSIFolder(std::string(500, 'a').c_str());

    // "<si>/<name>.xml" of exactly 511 characters fits; one more does not.
    EXPECT_EQ(f.siXmlPath(std::string(6, 'b')).size(), 511u);
    EXPECT_EQ(f.siXmlPath(std::string(7, 'b')), "");

    // Two long outputs must not collide on a cut path, nor create a cut folder.
    const std::string tail = "/a.ts/AUDIO/pid0x1";
    // Split into several components because common file systems limit one name to 255 bytes.
    std::string deep = temp.path() + "/" + std::string(200, 'x') + "/" + std::string(200, 'y') + "/";
    // The tail has 18 characters, so deep is padded to 493 and the two together make 511. The
    // fixed parts take 403 besides the temporary path, which must therefore be shorter than 90
    // characters: a longer one would make this unsigned subtraction wrap.
    deep += std::string(511 - tail.size() - deep.size(), 'z');
    f.setDemultiplexedFolder(deep.c_str());
    EXPECT_EQ(f.audioPath("a.ts", 0x1), deep + tail);
    EXPECT_TRUE(fs::is_directory(deep + tail));
    // One more hex digit makes 512 characters. Cut to 511, both 0x10 and 0x11 would land in
    // pid0x1, the folder of another PID; cut to 510, in the pid0x looked for below.
    EXPECT_EQ(f.audioPath("a.ts", 0x10), "");
    EXPECT_EQ(f.audioPath("a.ts", 0x11), "");
    EXPECT_FALSE(fs::exists(deep + "/a.ts/AUDIO/pid0x"));

    // A folder too long for any path keeps its length and yields no path.
    f.setReportFolder(std::string(600, 'r').c_str());
    EXPECT_EQ(f.getReportFolder().size(), 600u);
    EXPECT_EQ(f.violationsXmlPath("a.ts"), "");
}

TEST(OutputFolders, LanguageBytesFromTheStreamStayInsideTheFolder)
{
    test::TempFolder temp;
    const std::string demux = temp.path() + "/demultiplexed";
    OutputFolders f;
    f.setDemultiplexedFolder(demux.c_str());
    struct Case {
        const char* language;
        const char* component;
    };
    // The NUL ends the code after "e", so the x is not read and two places are filled with
    // underscores.
    static const char withNul[] = {'e', '\0', 'x'};
    static const char high[] = {'\xE9', 'n', 'g', '\0'};
    // The component has three characters whatever comes in: short codes are padded, longer ones
    // cut, and characters such as dots, slashes, spaces and high bytes become underscores. An
    // empty or null code gives "___", so the path keeps its level.
    const Case cases[] = {
        {"eng", "eng"}, {"../", "___"}, {"..", "___"}, {"a/b", "a_b"}, {"\\x.", "_x_"},
        {withNul, "e__"}, {high, "_ng"}, {"de", "de_"}, {"", "___"}, {nullptr, "___"}, {"en g", "en_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        const std::string teletext = f.teletextPath("a.ts", 0x45, 1, c.language);
        EXPECT_EQ(teletext, demux + "/a.ts/TXT/program1/" + c.component + "/pid0x45");
        const std::string subtitles = f.subtitlesPath("a.ts", 0x44, 1, c.language, 0, 1);
        EXPECT_EQ(subtitles, demux + "/a.ts/SUBS/program1/page0x1/" + c.component + "/pid0x44");
        const fs::path resolved = fs::weakly_canonical(teletext);
        // A find from position 0 that returns 0 means "starts with". Both sides are resolved
        // first, since the temporary folder may itself be reached through a symbolic link.
        EXPECT_EQ(resolved.string().rfind(fs::weakly_canonical(demux).string(), 0), 0u) << resolved;
    }
}

// Free space answered by the test, with the paths asked about.
struct FakeDisk {
    // No value stands for a query that failed.
    std::optional<uint64_t> freeBytes;
    std::vector<std::string> asked;
    DiskSpaceMonitor::FreeSpaceQuery query()
    {
        // Captures this, so the FakeDisk must outlive the OutputFolders that holds the query and
        // stay where it is. freeBytes is read at each call, not when the query is made.
        return [this](const std::string& path) {
            asked.push_back(path);
            return freeBytes;
        };
    }
};

constexpr uint64_t kMiB = 1024 * 1024;

TEST(DiskSpace, LessThan2048MiBRefusesAScan)
{
    struct Case {
        const char* what;
        std::optional<uint64_t> freeBytes;
        bool low;
    };
    // The limit is 2147483648 bytes, compared without rounding, so one byte less is already low.
    // The value 1 << 50 has 32 zero low bits and would look like an empty disk if it were
    // narrowed. A failed query does not count as low, so it does not hold up a scan.
    const Case cases[] = {
        {"2047 MiB", 2047 * kMiB, true},
        {"one byte short of 2048 MiB", 2048 * kMiB - 1, true},
        {"2048 MiB", 2048 * kMiB, false},
        {"2047 MiB and a bit", 2047 * kMiB + kMiB / 2, true},
        {"nothing", uint64_t{0}, true},
        {"a full disk of a large array", uint64_t{1} << 50, false},
        {"the query fails", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisk disk;
        disk.freeBytes = c.freeBytes;
        OutputFolders f(disk.query());
        f.setDemultiplexedFolder("/out/demultiplexed");
        EXPECT_EQ(f.isDiskSpaceLow(), c.low);
        // Also proves that one check makes exactly one query.
        EXPECT_EQ(disk.asked, std::vector<std::string>{"/out/demultiplexed"});
    }
}

TEST(DiskSpace, TheFolderSetLastIsCheckedAndNoFolderMeansNoCheck)
{
    FakeDisk disk;
    // Zero would be reported as low if it were asked for, so the false below shows that no query
    // was made.
    disk.freeBytes = 0;
    OutputFolders f(disk.query());
    EXPECT_FALSE(f.isDiskSpaceLow());
    EXPECT_TRUE(disk.asked.empty());

    f.setSIFolder("/a/si");
    f.setReportFolder("/b/report");
    f.setDemultiplexedFolder("/c/demultiplexed");
    EXPECT_TRUE(f.isDiskSpaceLow());
    EXPECT_EQ(disk.asked, std::vector<std::string>{"/c/demultiplexed"});

    // An empty folder still counts as the one set last. It replaces the demultiplexed folder for
    // the check and so turns the check off.
    f.setHtmlFolder("");
    EXPECT_FALSE(f.isDiskSpaceLow());
}

TEST(DiskSpace, StatvfsAnswersForAnExistingFolderOnly)
{
    test::TempFolder temp;
    EXPECT_TRUE(DiskSpaceMonitor::statvfsFreeBytes(temp.path()).has_value());
    // A missing folder gives no value, not zero; zero would count as a full disk.
    EXPECT_FALSE(DiskSpaceMonitor::statvfsFreeBytes(temp.path() + "/missing").has_value());
    EXPECT_FALSE(DiskSpaceMonitor::statvfsFreeBytes("").has_value());
}

} // namespace
} // namespace orv
