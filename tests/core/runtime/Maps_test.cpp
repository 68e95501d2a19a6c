#include "engine/core/runtime/Int64Map.h"
#include "engine/core/runtime/IntMap.h"
#include "engine/core/runtime/StringMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orv {
namespace {

// The three number maps share their tree; each behaviour runs on all three.
template <class Map>
class NumberMap : public ::testing::Test {};
using NumberMaps = ::testing::Types<IntMap<uint32_t>, IntTreeMap<uint32_t>, Int64Map<uint32_t>>;
TYPED_TEST_SUITE(NumberMap, NumberMaps);

TYPED_TEST(NumberMap, DuplicateKeysAreKeptAndTheFirstPutIsFoundFirst)
{
    TypeParam map(16);
    map.put(5, 100);  // a
    map.put(5, 200);  // b
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.get(5), 100u);
    map.remove(5);
    EXPECT_EQ(map.get(5), 200u);
    EXPECT_EQ(map.size(), 1u);
    map.remove(5);
    EXPECT_EQ(map.get(5), 0u);
    EXPECT_TRUE(map.isEmpty());
    map.remove(5);  // absent: nothing changes
    EXPECT_EQ(map.size(), 0u);
}

TYPED_TEST(NumberMap, ValuesComeOutInPreOrder)
{
    TypeParam map;
    for (uint32_t key : {8u, 4u, 12u, 2u, 6u})
        map.put(key, key * 10);
    uint32_t out[8] = {};
    EXPECT_EQ(map.values(out, 8), 5);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 5), (std::vector<uint32_t>{80, 40, 20, 60, 120}));
    EXPECT_EQ(map.values(out, 2), 2);
    uint32_t untouched = 77;
    EXPECT_EQ(map.values(&untouched, 0), 0);
    EXPECT_EQ(map.values(&untouched, -1), 0);
    EXPECT_EQ(untouched, 77u);
    EXPECT_EQ(map.values(), (std::vector<uint32_t>{80, 40, 20, 60, 120}));
}

TYPED_TEST(NumberMap, RemovingANodeWithTwoChildrenKeepsEveryOtherEntry)
{
    TypeParam map;
    // 8 has children 4 and 12; the successor 10 has a right child 11 and a duplicate 10 to its left.
    for (uint32_t key : {8u, 4u, 12u, 10u, 11u, 14u})
        map.put(key, key);
    map.put(10, 1010);  // goes left of the first 10
    map.remove(8);
    EXPECT_EQ(map.size(), 6u);
    EXPECT_EQ(map.get(8), 0u);
    // The duplicate 10 took the removed node's place (it is now the leftmost of the right
    // subtree); the first 10 is still there below it.
    EXPECT_EQ(map.values(), (std::vector<uint32_t>{1010, 4, 12, 10, 11, 14}));
    EXPECT_EQ(map.get(10), 1010u);
    map.remove(10);
    EXPECT_EQ(map.get(10), 10u);
    EXPECT_EQ(map.get(11), 11u);
}

TYPED_TEST(NumberMap, TenThousandAscendingKeysInsertWalkAndRelease)
{
    constexpr uint32_t kCount = 10000;
    {
        TypeParam map;
        for (uint32_t key = 1; key <= kCount; ++key)
            map.put(key, key);
        EXPECT_EQ(map.size(), kCount);
        std::vector<uint32_t> values = map.values();
        ASSERT_EQ(values.size(), kCount);
        for (uint32_t i = 0; i < kCount; ++i)
            ASSERT_EQ(values[i], i + 1);  // a right-leaning chain: pre-order is ascending
        EXPECT_EQ(map.get(kCount), kCount);
        map.remove(1);
        EXPECT_EQ(map.get(2), 2u);
        map.clear();
        EXPECT_TRUE(map.isEmpty());
        map.put(3, 3);
        EXPECT_EQ(map.get(3), 3u);
    }  // and released with its nodes
}

// The tree as it is meant to be: each put walks down from the root (a key smaller than or equal
// to a node's goes left), each removal as the map's. The map finds a put's place without that walk;
// the tree it builds, and so every look-up and the order of the values, must be the same.
class WalkingTree {
public:
    void put(uint32_t key, uint32_t value)
    {
        nodes_.push_back({key, value, -1, -1});
        const int32_t node = int32_t(nodes_.size() - 1);
        int32_t* link = &root_;
        while (*link >= 0)
            link = key <= nodes_[size_t(*link)].key ? &nodes_[size_t(*link)].left : &nodes_[size_t(*link)].right;
        *link = node;
    }
    // The value of the first node of the key on the way down, or 0.
    uint32_t get(uint32_t key) { return *find(key) >= 0 ? nodes_[size_t(*find(key))].value : 0; }
    void remove(uint32_t key)
    {
        int32_t* link = find(key);
        if (*link < 0)
            return;
        Node& n = nodes_[size_t(*link)];
        if (n.left >= 0 && n.right >= 0) {
            int32_t* successor = &n.right;
            while (nodes_[size_t(*successor)].left >= 0)
                successor = &nodes_[size_t(*successor)].left;
            n.key = nodes_[size_t(*successor)].key;
            n.value = nodes_[size_t(*successor)].value;
            *successor = nodes_[size_t(*successor)].right;
        } else {
            *link = n.left >= 0 ? n.left : n.right;
        }
    }
    // The values in pre-order.
    std::vector<uint32_t> values() const
    {
        std::vector<uint32_t> out;
        std::vector<int32_t> stack;
        if (root_ >= 0)
            stack.push_back(root_);
        while (!stack.empty()) {
            const Node& n = nodes_[size_t(stack.back())];
            stack.pop_back();
            out.push_back(n.value);
            if (n.right >= 0)
                stack.push_back(n.right);
            if (n.left >= 0)
                stack.push_back(n.left);
        }
        return out;
    }

private:
    int32_t* find(uint32_t key)
    {
        int32_t* link = &root_;
        while (*link >= 0 && nodes_[size_t(*link)].key != key)
            link = key < nodes_[size_t(*link)].key ? &nodes_[size_t(*link)].left : &nodes_[size_t(*link)].right;
        return link;
    }

    struct Node {
        uint32_t key;
        uint32_t value;
        int32_t left;
        int32_t right;
    };
    std::vector<Node> nodes_;
    int32_t root_ = -1;
};

// Runs of ascending keys with repeats (the PMT PIDs of a PAT's programs), random keys, and removals
// between the puts: the same tree as the walking one, each put passing one node.
TYPED_TEST(NumberMap, APutFindsTheNodeTheWalkDownWouldEndAt)
{
    struct Case {
        const char* name;
        uint32_t puts;
        uint32_t keys;        // keys run through 0 .. keys - 1
        bool random;          // else ascending, again and again
        uint32_t removeEvery; // 0: no removal
    };
    const Case cases[] = {
        {"ascending, repeated", 3000, 700, false, 0},
        {"random", 3000, 500, true, 0},
        {"random with removals", 3000, 300, true, 3},
        {"ascending with removals", 3000, 400, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypeParam map;
        WalkingTree tree;
        uint32_t state = 12345;
        auto nextKey = [&](uint32_t i) {
            if (!c.random)
                return i % c.keys;
            state = state * 1103515245u + 12345u;
            return (state >> 8) % c.keys;
        };
        const uint64_t before = TypeParam::nodesVisited();
        for (uint32_t i = 0; i < c.puts; ++i) {
            const uint32_t key = nextKey(i) + 1;
            map.put(key, i + 1);
            tree.put(key, i + 1);
            if (c.removeEvery != 0 && i % c.removeEvery == 0) {
                const uint32_t gone = nextKey(i + 7) + 1;
                map.remove(gone);
                tree.remove(gone);
            }
        }
        if (c.removeEvery == 0) {
            EXPECT_EQ(TypeParam::nodesVisited() - before, uint64_t(c.puts - 1));
        }
        ASSERT_EQ(map.values(), tree.values());
        for (uint32_t key = 0; key <= c.keys + 1; ++key) {
            ASSERT_EQ(map.get(key), tree.get(key)) << key;
        }
        EXPECT_EQ(map.size(), tree.values().size());
    }
}

TEST(IntMap, ContainsKeyZeroAndListsKeysInValueOrder)
{
    IntMap<uint32_t> map;
    EXPECT_FALSE(map.containsKey(0));
    map.put(0, 5);
    map.put(7, 6);
    map.put(3, 7);
    EXPECT_TRUE(map.containsKey(0));
    EXPECT_TRUE(map.containsKey(7));
    EXPECT_FALSE(map.containsKey(4));
    uint32_t keys[4] = {};
    EXPECT_EQ(map.keys(keys, 4), 3);
    EXPECT_EQ(std::vector<uint32_t>(keys, keys + 3), (std::vector<uint32_t>{0, 7, 3}));
}

TEST(IntTreeMap, KeyZeroIsNeverContainedButStillFound)
{
    int record = 0;
    IntTreeMap<int*> map(256);
    map.put(0, &record);
    EXPECT_FALSE(map.containsKey(0));
    EXPECT_EQ(map.get(0), &record);
    map.put(1, &record);
    EXPECT_TRUE(map.containsKey(1));
}

TEST(Int64Map, OrdersByTheHighWordFirstAndKeyZeroIsNeverContained)
{
    Int64Map<uint32_t> map(1024);
    map.put(0xFFFFFFFFu, 0, 1);  // low word large, high word 0
    map.put(0, 1, 2);            // larger: high word 1
    map.put(5, 0, 3);
    EXPECT_EQ(map.get(0, 1), 2u);
    EXPECT_EQ(map.get(Int64Map<uint32_t>::keyOf(5, 0)), 3u);
    // Pre-order: root, then 5 (left), then (0, 1) (right).
    EXPECT_EQ(map.values(), (std::vector<uint32_t>{1, 3, 2}));
    map.put(0, 0, 9);
    EXPECT_FALSE(map.containsKey(0, 0));
    EXPECT_EQ(map.get(0, 0), 9u);
    EXPECT_TRUE(map.containsKey(0, 1));
}

TEST(StringMap, PutReplacesAndValuesComeInByteOrder)
{
    StringMap<uint32_t> map(12288);
    map.put("PAT", 1);
    map.put("PAT", 2);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.get("PAT"), 2u);
    map.put("PMT", 3);
    map.put("P", 4);
    map.put("\xC3\xA9t\xC3\xA9", 5);  // bytes above 0x7F sort after ASCII
    map.put("NIT", 6);
    EXPECT_EQ(map.values(), (std::vector<uint32_t>{6, 4, 2, 3, 5}));
    map.remove("PAT");
    EXPECT_EQ(map.get("PMT"), 3u);
    EXPECT_EQ(map.get("PAT"), 0u);
    EXPECT_FALSE(map.containsKey("PAT"));
    EXPECT_EQ(map.size(), 4u);
    map.remove("nothing");
    EXPECT_EQ(map.size(), 4u);
    uint32_t out[2] = {};
    EXPECT_EQ(map.values(out, 2), 2);
    EXPECT_EQ(out[1], 4u);
}

TEST(StringMap, OnlyTheFirst128CharactersCount)
{
    StringMap<uint32_t> map;
    std::string base(128, 'c');
    map.put(base + "one", 1);
    map.put(base + "two", 2);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.get(base), 2u);
    std::string shorter(127, 'c');
    EXPECT_FALSE(map.containsKey(shorter));
    map.put(std::string("KEY\0tail", 8), 3);
    EXPECT_EQ(map.get("KEY"), 3u);
}

}  // namespace
}  // namespace orv
