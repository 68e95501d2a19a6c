// Replays the carousel fuzzer's corpus (tests/data/carousel/corpus): seeds made from the test
// fixtures, seeds cut from the real captures (download messages, modules and MHEG-5 files of
// test-206.1.ts and opencaster-ocdir1.ts, kept where they reach code the others do not) and every
// input that ever failed. None may read outside its bytes (sanitizer builds), loop, or leave a
// file outside the carousel's own folders; each is inflated back from its deflated module.

#include <gtest/gtest.h>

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
    // The modules written (the input as it is, and deflated, inflated back to it) and those that
    // did not inflate (the input as a zlib stream of four times its length), over the corpus (an
    // input that is a download message itself may take the place of the messages that follow).
    uint32_t moduleFiles = 0;
    uint32_t notInflated = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        const Bytes input = readFile(entry.path().string());
        CarouselFuzzCounts counts;
        EXPECT_EQ(runCarouselFuzzInput(input.data(), input.size(), out.path(), &counts), "");
        moduleFiles += counts.moduleFiles;
        notInflated += counts.modulesNotInflated;
        ++inputs;
    }
    EXPECT_GE(inputs, 20u);
    EXPECT_GE(moduleFiles, 2 * inputs - 4);
    EXPECT_GE(notInflated, inputs - 4);
}

}  // namespace
}  // namespace orv::test
