/*
 * Checks WordQueue's order, its limit of 255 words and its results when empty or full.
 */
#include "engine/core/runtime/WordQueue.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(WordQueue, Holds255WordsInOrderAcrossTheWrap)
{
    WordQueue q;
    EXPECT_EQ(q.pop(), 0u);
    EXPECT_EQ(q.peek(), 0u);
    // These 100 pushes and pops move the start position along, so the 255 words below must wrap.
    for (uint32_t i = 0; i < 100; ++i)
        q.push(i);
    for (uint32_t i = 0; i < 100; ++i)
        q.pop();
    for (uint32_t id = 1; id <= 255; ++id)
        ASSERT_EQ(q.push(id), 0);
    EXPECT_EQ(q.push(256), -1);
    EXPECT_EQ(q.size(), 255);
    EXPECT_EQ(q.peek(), 1u);
    for (uint32_t id = 1; id <= 255; ++id)
        ASSERT_EQ(q.pop(), id);
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.pop(), 0u);
    q.push(4);
    q.clear();
    EXPECT_TRUE(q.isEmpty());
}

}  // namespace
}  // namespace orv
