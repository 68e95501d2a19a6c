/*
 * Prints the name and size of each output and list that scanning the capture named in DUMP_CAPTURE
 * yields, skipping when that is unset.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <iostream>
#include "WholeRoad.h"
namespace orv::test {
TEST(ZzDump, Files)
{
    const char* f = std::getenv("DUMP_CAPTURE");
    if (!f) GTEST_SKIP();
    WholeRoad road;
    ASSERT_EQ(road.scan(capturePath(f)), 1);
    for (auto& [n, b] : road.outputs()) std::cout << "FILE " << n << " " << b.size() << "\n";
    for (auto& [n, rows] : road.lists()) std::cout << "LIST " << n << " " << rows.size() << "\n";
    // DUMP_ROWS must equal a list's name exactly; otherwise no rows are printed.
    if (std::getenv("DUMP_ROWS")) for (auto& [n, rows] : road.lists()) if (n == std::getenv("DUMP_ROWS")) for (auto& r : rows) std::cout << r << "\n";
}
}
