/*
 * Checks the short names a namer gives for chosen table ids, with "Unknown" for 0x7C and 0xFF and
 * an empty string from emptyName().
 */
#include "engine/si/names/TableNamer.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(TableNames, ShortNamesOfTableIds)
{
    const auto namer = newTableNamer();
    EXPECT_STREQ(namer->tableName(0x4E), "EITpf");
    EXPECT_STREQ(namer->tableName(0x61), "EITsch");
    EXPECT_STREQ(namer->tableName(0x7C), "Unknown");
    EXPECT_STREQ(namer->tableName(0xFF), "Unknown");
    EXPECT_STREQ(namer->tableName(0x46), "SDT");
    EXPECT_STREQ(namer->emptyName(), "");
}

} // namespace
} // namespace orv
