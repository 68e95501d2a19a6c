// libFuzzer target: random bytes as a download message, as an object carousel DSI's private data
// and as the contents of a completed module. Reads outside the input are found by the sanitizers,
// loops by the fuzzer's time-out, and any file the export writes outside the carousel's
// "ObjectCarousel/SRG" folder, or a carousel document that does not parse, aborts.

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "../CarouselFuzzInput.h"

namespace {

const std::string& outputRoot()
{
    static const std::string root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-carousel-fuzz-XXXXXX").string();
        return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (outputRoot().empty())
        return 0;
    const std::string stray = orv::test::runCarouselFuzzInput(data, size, outputRoot());
    if (!stray.empty()) {
        std::fprintf(stderr, "carousel output refused: %s\n", stray.c_str());
        std::abort();
    }
    return 0;
}
