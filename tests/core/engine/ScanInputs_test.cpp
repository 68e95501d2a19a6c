#include "engine/core/engine/ScanInputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "engine/core/common/PathHelpers.h"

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

TEST(ScanInputs, KnowsNineExtensionsAndLearnsAtMostTen)
{
    ScanInputs inputs;
    EXPECT_EQ(inputs.extensions().size(), 9u);
    EXPECT_EQ(inputs.addExtension(".mpeg2ts"), 0);
    EXPECT_EQ(inputs.extensions().back(), ".mpeg2t");  // at most 7 characters
    EXPECT_EQ(inputs.addExtension(".x"), 0);
    EXPECT_EQ(inputs.extensions().size(), 10u);
}

TEST(PathHelpers, NormalisedPathsUseSlashesAndAreNeverCut)
{
    EXPECT_EQ(normalizePath("C:\\data\\in.ts"), "C:/data/in.ts");
    EXPECT_EQ(normalizePath(nullptr), "");
    EXPECT_EQ(normalizePath(std::string(600, '\\').c_str()), std::string(600, '/'));
}

TEST(ScanInputs, APathLongerThan511CharactersIsRefusedNotCut)
{
    test::TempFolder folder;
    // The first 511 characters of the long path name a file that exists: it must not be taken.
    const std::string prefix = folder.path() + "/" + std::string(200, 'd') + "/";
    const std::string shortName =
        std::string(200, 'e') + "/" + std::string(511 - prefix.size() - 201 - 3, 'a') + ".ts";
    const std::string existing = folder.file(std::string(200, 'd') + "/" + shortName, 188);
    ASSERT_EQ(existing.size(), 511u);
    const std::string tooLong = existing + std::string(20, 'x');
    ScanInputs inputs;
    EXPECT_EQ(inputs.add(tooLong.c_str()), -1);
    EXPECT_EQ(inputs.count(), 0);
    EXPECT_EQ(inputs.add(existing.c_str()), 0);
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
