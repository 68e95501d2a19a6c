// The hostile streams kept in tests/data/hostile are what their helpers make today.
// ORV_HOSTILE_REWRITE=1 writes them again from the helpers (after a change to one).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KeptHostileStreams.h"
#include "support/HostileCarouselStreams.h"
#include "support/HostileStreams.h"

namespace orv::test::hostile {
namespace {

TEST(KeptHostileStreams, EveryKeptStreamIsWhatItsHelperMakes)
{
    const bool rewrite = std::getenv("ORV_HOSTILE_REWRITE") != nullptr;
    const struct {
        const char* set;
        HostileStreamSet make;
    } sets[] = {
        {"subtitles", hostileSubtitleStreams},
        {"carousels", hostileCarouselStreams},
    };
    for (const auto& set : sets) {
        for (const NamedStream& stream : set.make()) {
            SCOPED_TRACE(std::string(set.set) + ": " + stream.name);
            const std::string path = keptHostilePath(stream.name);
            if (rewrite)
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(stream.bytes.data()), std::streamsize(stream.bytes.size()));
            std::ifstream in(path, std::ios::binary);
            const std::vector<uint8_t> kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            EXPECT_TRUE(kept == stream.bytes) << "run with ORV_HOSTILE_REWRITE=1 after a change to the helper";
            // Small enough to keep in the tree.
            EXPECT_LT(stream.bytes.size(), 200u * 1024);
        }
    }
}

}  // namespace
}  // namespace orv::test::hostile
