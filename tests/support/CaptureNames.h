#pragma once

// The developers' captures as tests name them: the folder they are read from, a capture's path
// from its file name, and its file name as the name of a test case. Every test that reads a
// capture finds it here, and skips, saying why, when it is not there.

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace orv::test {

// The folder of the developers' captures: ORV_STREAMS_DIR of the environment when it is set (a
// run with it pointed at a folder that does not exist shows that every test of a capture skips
// in a clone without them), else the folder the build was configured with.
inline std::string streamsDir()
{
    const char* env = std::getenv("ORV_STREAMS_DIR");
    return env != nullptr && *env != '\0' ? std::string(env) : std::string(ORV_STREAMS_DIR);
}

// A developers' capture by its file name.
inline std::string capturePath(const std::string& file) { return streamsDir() + "/" + file; }

// A capture's file name as the name of a test case.
inline std::string caseName(std::string file)
{
    for (char& c : file)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return file;
}

}  // namespace orv::test

// Skips the running GoogleTest test, saying why, when the capture is not there.
#define ORV_SKIP_WITHOUT_CAPTURE(file)                                                                           \
    if (const std::string orvCapture = ::orv::test::capturePath(file); !std::filesystem::exists(orvCapture)) \
    GTEST_SKIP() << "no capture at " << orvCapture

// Skips the running GoogleTest test, saying why, when the captures' folder is not there.
#define ORV_SKIP_WITHOUT_CAPTURES()                                                                     \
    if (const std::string orvStreams = ::orv::test::streamsDir(); !std::filesystem::is_directory(orvStreams)) \
    GTEST_SKIP() << "no captures in " << orvStreams
