/*
 * Pins down the bounds of the fixed-capacity Vector: one slot always stays unused, and calls that
 * don't fit or name a bad index report failure and leave the contents as they were. Adding calls
 * return 0 or -1, while lookups and removals by index return the item or null.
 */
#include "engine/core/runtime/Vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orv {
namespace {

std::vector<uint32_t> itemsOf(const Vector<uint32_t>& v) { return {v.begin(), v.end()}; }

TEST(Vector, HoldsOneLessThanItsCapacity)
{
    struct Case {
        int capacity;
        int holds;
    };
    // Capacities of 1 or less hold nothing, so the first add already fails; capacity 4 takes 1, 2
    // and 3 and refuses the fourth.
    for (Case c : {Case{-3, 0}, Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{4, 3}, Case{16, 15}, Case{256, 255}}) {
        Vector<uint32_t> v(c.capacity);
        int added = 0;
        while (v.add(static_cast<uint32_t>(added + 1)) == 0)
            ++added;
        EXPECT_EQ(added, c.holds) << c.capacity;
        EXPECT_EQ(v.size(), c.holds);
    }
}

TEST(Vector, InsertAtNeverAppendsAndRespectsTheCapacity)
{
    Vector<uint32_t> v(5);
    EXPECT_EQ(v.insertAt(0, 9), -1);  // empty: index 0 is not an item
    v.add(1);
    v.add(2);
    EXPECT_EQ(v.insertAt(2, 9), -1);   // index == count
    EXPECT_EQ(v.insertAt(-1, 9), -1);
    EXPECT_EQ(v.insertAt(1, 7), 0);
    EXPECT_EQ(itemsOf(v), (std::vector<uint32_t>{1, 7, 2}));
    EXPECT_EQ(v.insertAt(0, 6), 0);
    EXPECT_EQ(itemsOf(v), (std::vector<uint32_t>{6, 1, 7, 2}));
    EXPECT_EQ(v.insertAt(0, 5), -1);  // full (4 of capacity 5)
    EXPECT_EQ(v.add(5), -1);

    Vector<uint32_t> w(4);
    w.add(1);
    w.add(2);
    w.add(3);
    EXPECT_EQ(w.add(4), -1);
    EXPECT_EQ(w.insertAt(0, 4), -1);
}

TEST(Vector, AddAllIsAllOrNothing)
{
    Vector<uint32_t> a(5), b(5);
    a.add(1);
    a.add(2);
    b.add(3);
    b.add(4);
    EXPECT_EQ(a.addAll(b), 0);
    EXPECT_EQ(itemsOf(a), (std::vector<uint32_t>{1, 2, 3, 4}));
    // a already holds 4 items, the most capacity 5 allows, so 4 + 2 is refused; the unchanged size
    // shows that no part of b was copied.
    EXPECT_EQ(a.addAll(b), -1);
    EXPECT_EQ(a.size(), 4);
    Vector<uint32_t> c(4);
    c.add(1);
    EXPECT_EQ(c.addAll(b), 0);  // 1 + 2 < 4
    EXPECT_EQ(c.addAll(b), -1); // 3 + 2 >= 4
}

TEST(Vector, RemoveGetAndRemoveAtWithOutOfRangeIndexes)
{
    int records[3] = {};
    Vector<int*> v(8);
    v.add(&records[0]);
    v.add(&records[1]);
    v.add(&records[0]);
    v.add(&records[2]);
    EXPECT_TRUE(v.contains(&records[2]));
    EXPECT_TRUE(v.remove(&records[0]));  // only the first of the two
    EXPECT_EQ(v.size(), 3);
    EXPECT_EQ(v.get(0), &records[1]);
    EXPECT_EQ(v.get(1), &records[0]);
    EXPECT_FALSE(v.remove(nullptr));

    EXPECT_EQ(v.get(-1), nullptr);
    EXPECT_EQ(v.get(3), nullptr);
    EXPECT_EQ(v.removeAt(3), nullptr);
    EXPECT_EQ(v.removeAt(-1), nullptr);
    EXPECT_EQ(v.size(), 3);
    // The items are now records 1, 0, 2; taking out index 1 returns record 0 and moves record 2
    // down into its place.
    EXPECT_EQ(v.removeAt(1), &records[0]);
    EXPECT_EQ(v.get(1), &records[2]);
    v.clear();
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(v.add(&records[0]), 0);
}

}  // namespace
}  // namespace orv
