// Replays the carousel fuzzer's corpus (tests/data/carousel/corpus): seeds made from the test
// fixtures and every input that ever failed. None may read outside its bytes (sanitizer builds),
// loop, or leave a file outside the carousel's object carousel folder.

#include <gtest/gtest.h>

#include <chrono>

#include "CarouselFixtures.h"
#include "CarouselFuzzInput.h"

namespace orv::test {
namespace {

TEST(CarouselFuzzCorpus, EveryInputStaysInsideItsBytesAndItsFolder)
{
    const std::filesystem::path corpus = std::filesystem::path(ORV_TEST_DATA_DIR) / "carousel" / "corpus";
    ASSERT_TRUE(std::filesystem::is_directory(corpus));
    TempFolder out;
    size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        const Bytes input = readFile(entry.path().string());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(runCarouselFuzzInput(input.data(), input.size(), out.path()), "");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        ++inputs;
    }
    EXPECT_GE(inputs, 5u);
}

}  // namespace
}  // namespace orv::test
