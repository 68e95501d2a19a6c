// The watchdog of the hostile scans: a scan that does not end stops the program with the input's
// name, and the tests' temporary folders go with it, so that even a test stopped that way leaves
// nothing in the temporary folder.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "SoundScan.h"
#include "core/engine/TempFolder.h"
#include "support/Signal.h"

namespace orv::test::hostile {
namespace {

TEST(WatchdogDeathTest, AScanThatDoesNotEndStopsTheProgramAndLeavesNoTemporaryFolder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder temporary;
    const char* saved = std::getenv("TMPDIR");
    const std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("TMPDIR", temporary.path().c_str(), 1);
    EXPECT_DEATH(
        {
            TempFolder scan;
            std::ofstream(scan.path() + "/written.bin") << "what the scan wrote so far";
            Watchdog watchdog(std::chrono::seconds(1));
            watchdog.arm("stuck.ts", "");
            Signal never;
            never.waitFor(std::chrono::minutes(10));
        },
        "the scan of stuck.ts did not end within 1 s");
    if (saved != nullptr)
        ::setenv("TMPDIR", savedValue.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
}

}  // namespace
}  // namespace orv::test::hostile
