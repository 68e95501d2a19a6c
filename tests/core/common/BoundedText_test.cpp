#include "engine/core/common/BoundedText.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

// Names cut to a fixed size (events, progress) end on a character boundary: a cut inside a UTF-8
// character drops the whole character.
TEST(BoundedText, CutsOnACharacterBoundary)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t limit;  // bytes kept at most
        std::string kept;
    };
    const std::string e = "\xC3\xA9";              // é, two bytes
    const std::string cjk = "\xE6\xB5\x8B";        // one character, three bytes
    const std::string emoji = "\xF0\x9F\x93\xBA";  // four bytes
    const Case cases[] = {
        {"fits", "abc", 5, "abc"},
        {"exactly", "abcde", 5, "abcde"},
        {"ascii cut", "abcdef", 5, "abcde"},
        {"two-byte character cut", "abcd" + e, 5, "abcd"},
        {"two-byte character whole", "abc" + e + "x", 5, "abc" + e},
        {"three-byte character cut after one", "abcd" + cjk, 5, "abcd"},
        {"three-byte character cut after two", "abc" + cjk, 5, "abc"},
        {"four-byte character cut after three", "ab" + emoji, 5, "ab"},
        {"four-byte character whole", "a" + emoji + "z", 5, "a" + emoji},
        {"many characters", cjk + cjk + cjk, 8, cjk + cjk},
        {"not UTF-8: stray continuation bytes", "a\x80\x80\x80\x80\x80", 5, "a\x80\x80\x80\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boundedString(c.text.c_str(), c.limit), c.kept);
        char buffer[6];
        if (c.limit == 5) {
            copyBounded(buffer, c.text.c_str());
            EXPECT_EQ(std::string(buffer), c.kept);
        }
    }
    char empty[4] = "xyz";
    copyBounded(empty, nullptr);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(boundedString(nullptr, 3), "");
}

} // namespace
} // namespace orv
