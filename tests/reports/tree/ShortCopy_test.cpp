#include "engine/reports/tree/ShortCopy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orv {
namespace {

// Every length up to past the largest block, at several offsets of the target: the bytes arrive,
// and nothing beside the target changes. The source is a heap block of exactly
// n bytes, so that a read outside it shows under the address sanitiser.
TEST(CopyShort, CopiesExactlyTheBytesAtEveryLengthAndAlignment)
{
    for (std::size_t n = 0; n <= 140; ++n) {
        for (std::size_t shift = 0; shift < 8; ++shift) {
            std::unique_ptr<char[]> source(new char[n == 0 ? 1 : n]);
            for (std::size_t i = 0; i < n; ++i)
                source[i] = char('A' + (i * 7 + shift) % 53);
            std::string target(n + 32, '#');
            copyShort(target.data() + 8 + shift % 4, source.get(), n);
            const std::string expected =
                std::string(8 + shift % 4, '#') + std::string(source.get(), n) + std::string(24 - shift % 4, '#');
            ASSERT_EQ(target, expected) << "length " << n << ", shift " << shift;
        }
    }
    copyShort(nullptr, nullptr, 0);  // an empty view may hold no pointer: nothing is touched
}

}  // namespace
}  // namespace orv
