// Fuzz target (libFuzzer with ORV_FUZZ=ON and clang, otherwise a replay of tests/data/carousel/corpus
// run as a test): random bytes as a download message, as an object carousel DSI's private data
// and as the contents of a completed module, uncompressed and compressed. Reads outside the input
// are found by the sanitizers, loops by the fuzzer's time-out, and any file the export writes
// outside the carousel's own folders, or a carousel document that does not parse, aborts. Each
// input writes into a temporary folder of its own, removed after it: a run (or each job of a
// forked run) leaves nothing in the system's temporary folder.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "../CarouselFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string root = (std::filesystem::temp_directory_path() / "orv-carousel-fuzz-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr)
        return 0;
    const std::string stray = orv::test::runCarouselFuzzInput(data, size, root);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    if (!stray.empty()) {
        std::fprintf(stderr, "carousel output refused: %s\n", stray.c_str());
        std::abort();
    }
    return 0;
}
