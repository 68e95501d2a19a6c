// The desktop program releases the engine when a closing scan has not stopped in time, from
// another thread than the scan's. release() at any moment of a scan, with every analysis on, stops
// the scan and returns; the scan returns as aborted, and the next scan of the engine runs as usual.
// Filters start and stop all through such scans, so a lock order that differs between a filter's
// start and the release would hang here sooner or later.
//
// A few rounds run in the default suite; a long hunt:
//   ORV_RELEASE_ROUNDS=500 [ORV_RELEASE_SEED=<n>] tests_app --gtest_filter='ReleaseDuringScan*'

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "WholeRoad.h"
#include "hostile/SoundScan.h"
#include "support/CaptureNames.h"

namespace orv::test {
namespace {

int roundsToRun()
{
    const char* text = std::getenv("ORV_RELEASE_ROUNDS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 12;
}

std::vector<std::string> inputs()
{
    std::vector<std::string> paths;
    for (const char* capture : {"test-095.1.ts", "test-108.ts"}) {
        const std::string path = capturePath(capture);
        if (std::filesystem::exists(path))
            paths.push_back(path);
    }
    paths.push_back(std::string(ORV_TEST_DATA_DIR) + "/hostile/subtitle-8-pids.ts");
    return paths;
}

TEST(ReleaseDuringScan, StopsTheScanAndReturnsAtAnyMoment)
{
    const int rounds = roundsToRun();
    const char* seedText = std::getenv("ORV_RELEASE_SEED");
    std::mt19937 random(seedText != nullptr ? unsigned(std::strtoul(seedText, nullptr, 10)) : 55u);
    const std::vector<std::string> paths = inputs();
    // The hostile stream writes its subtitle bitmaps up to the limit: a small one keeps the rounds
    // short.
    EngineOptions options;
    options.subtitleLimits = SubtitleLimits{};
    options.subtitleLimits->bitmapBytes = uint64_t(16) << 20;
    WholeRoad road({}, options);
    hostile::Watchdog watchdog(std::chrono::seconds(60));
    // Releases at random moments, while scans start, run, are aborted and end (their handlers'
    // filters stopping) and between them.
    std::atomic<bool> done{false};
    std::atomic<int> releases{0};
    std::thread releaser([&] {
        std::mt19937 pace(random());
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(pace)));
            road.engine().release();
            ++releases;
        }
    });
    for (int round = 0; round < rounds; ++round) {
        const std::string& path = paths[size_t(round) % paths.size()];
        SCOPED_TRACE(path + ", round " + std::to_string(round));
        watchdog.arm(path + " with release() from another thread, round " + std::to_string(round), "");
        const int result = road.scan(path);
        watchdog.disarm();
        EXPECT_EQ(result, 1);
    }
    watchdog.arm("the last release()", "");
    done = true;
    releaser.join();
    watchdog.disarm();
    EXPECT_GT(releases.load(), 0);
    // The engine scans on as a fresh one.
    ASSERT_EQ(road.scan(paths.back()), 1);
    ListLines lists = road.lists();
    EXPECT_EQ(lists["SUBTITLES"].size(), 10u);
}

}  // namespace
}  // namespace orv::test
