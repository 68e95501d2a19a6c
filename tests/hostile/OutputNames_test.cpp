// Names in an output folder are not all the engine's: a stream names carousel files, and a folder
// holds what earlier scans, other programs or the user left. Every file a scan writes is first
// written under a temporary name of its own; a file that happens to carry the name another file's
// temporary once had ("<name>.part") is left as it was, byte for byte, and the scan's own files
// are complete beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/EverySwitch.h"
#include "support/ScanFolder.h"

namespace orv::test::hostile {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(OutputNames, AFileNamedLikeAnotherFilesTemporaryIsLeftAsItWas)
{
    const std::string name = "subtitle-200-objects.ts";
    ScanFolder out([](Engine& engine) { switchEverythingOn(engine); });
    const fs::path input = out.input(name);
    fs::copy_file(std::string(ORV_TEST_DATA_DIR) + "/hostile/" + name, input);
    const fs::path stream = out.streamFolder(name);
    const fs::path subtitles = stream / "SUBS/program1/page0x1/eng/pid0x100";
    const std::vector<fs::path> finals = {
        stream / "Pids.txt",
        stream / "SI/Networks.xml",
        subtitles / "SubtitleSegments.xml",
        subtitles / "900000_region0(ver0).bmp",
    };
    for (const fs::path& path : finals) {
        fs::create_directories(path.parent_path());
        std::ofstream(path.string() + ".part") << "kept: " << path.filename().string();
    }

    ASSERT_EQ(out.scan(input.string()), 1);
    for (const fs::path& path : finals) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(readText(path.string() + ".part"), "kept: " + path.filename().string());
        EXPECT_GT(fs::file_size(path), 30u);
    }
    EXPECT_EQ(readText(subtitles / "900000_region0(ver0).bmp").substr(0, 2), "BM");
    // Nothing else is left behind: no temporary of the scan's own.
    for (const auto& entry : fs::recursive_directory_iterator(stream))
        EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace orv::test::hostile
