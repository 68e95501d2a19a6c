#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace orv {

// The unbalanced binary search tree shared by IntMap, IntTreeMap and Int64Map.
//
// Reports depend on its exact behaviour, so it is kept as it is:
// - every put adds an entry, even for a key already present: a key smaller than or equal to a
//   node's key goes left, a larger one right; the tree is never rebalanced;
// - get, containsKey and remove stop at the first node with an equal key on the way down, so after
//   two puts of one key get finds the value put first and remove takes that entry first;
// - values and keys come out in pre-order (node, left subtree, right subtree).
// Every walk is iterative, so a degenerate tree (keys put in ascending order) cannot overflow the
// stack. Nodes live in one array and are linked by index. The map never owns its values.
//
// A put does not walk down the tree: the node's place among the others in key order (an index of
// them, beside the tree) names its parent, the one the walk down would end at. So a degenerate tree
// of tens of thousands of keys (the PMT PID of every program of a PAT, in ascending order) costs
// each put a look-up, not a walk past every node put before.
template <class Key, class V>
class NumberTreeMap {
public:
    // The nodes every map of the process has stepped through on the way down (get, containsKey,
    // remove) and to a new node's parent (put): the work as a count, which the tests hold against
    // the entries put.
    static uint64_t nodesVisited() { return nodesVisited_.load(std::memory_order_relaxed); }

    explicit NumberTreeMap(int sizeHint = 0)
    {
        if (sizeHint > 0)
            nodes_.reserve(static_cast<size_t>(sizeHint));
    }

    // Adds the entry. Returns 0.
    int put(Key key, V value)
    {
        // Among equal keys the later put goes left of the earlier ones: before them in key order.
        const uint64_t order = UINT64_MAX - puts_++;
        const int32_t node = allocate(key, value, order);
        const auto placed = inKeyOrder_.emplace(std::make_pair(key, order), node).first;
        if (root_ < 0) {
            root_ = node;
        } else {
            // The walk down would go right at every node of a smaller key and left at every other,
            // and end beside the node's neighbours in key order: as the right child of the one
            // before it when that has none, else as the left child of the one after it (which then
            // has none).
            int32_t* link = nullptr;
            if (placed != inKeyOrder_.begin()) {
                Node& before = nodes_[static_cast<size_t>(std::prev(placed)->second)];
                if (before.right < 0)
                    link = &before.right;
            }
            if (link == nullptr)
                link = &nodes_[static_cast<size_t>(std::next(placed)->second)].left;
            *link = node;
            nodesVisited_.fetch_add(1, std::memory_order_relaxed);
        }
        ++count_;
        return 0;
    }
    // The value of the first entry found for key, or V{} (null, 0) when there is none.
    V get(Key key) const
    {
        int32_t at = find(key, nullptr);
        return at < 0 ? V{} : nodes_[static_cast<size_t>(at)].value;
    }
    // Removes the first entry found for key, if any. Returns 0.
    int remove(Key key)
    {
        int32_t* link = nullptr;
        int32_t at = find(key, &link);
        if (at < 0)
            return 0;
        Node& n = nodes_[static_cast<size_t>(at)];
        inKeyOrder_.erase(std::make_pair(n.key, n.order));
        if (n.left >= 0 && n.right >= 0) {
            // Take over the in-order successor's entry and unlink that successor (it has no left
            // child); the entry keeps its place in key order, now in this node.
            int32_t* succLink = &n.right;
            while (nodes_[static_cast<size_t>(*succLink)].left >= 0) {
                succLink = &nodes_[static_cast<size_t>(*succLink)].left;
                nodesVisited_.fetch_add(1, std::memory_order_relaxed);
            }
            int32_t succ = *succLink;
            Node& s = nodes_[static_cast<size_t>(succ)];
            n.key = s.key;
            n.value = s.value;
            n.order = s.order;
            inKeyOrder_[std::make_pair(n.key, n.order)] = at;
            *succLink = s.right;
            release(succ);
        } else {
            *link = n.left >= 0 ? n.left : n.right;
            release(at);
        }
        --count_;
        return 0;
    }
    bool isEmpty() const { return count_ == 0; }
    void clear()
    {
        nodes_.clear();
        free_.clear();
        inKeyOrder_.clear();
        root_ = -1;
        count_ = 0;
    }
    size_t size() const { return count_; }

    // Writes up to max values into out, in pre-order; returns how many.
    int values(V* out, int max) const
    {
        if (out == nullptr || max <= 0)
            return 0;
        int written = 0;
        walk(max, [&](const Node& n) { out[written++] = n.value; });
        return written;
    }
    std::vector<V> values() const
    {
        std::vector<V> out;
        out.reserve(count_);
        walk(-1, [&](const Node& n) { out.push_back(n.value); });
        return out;
    }

protected:
    bool hasKey(Key key) const { return find(key, nullptr) >= 0; }
    int keysInto(Key* out, int max) const
    {
        if (out == nullptr || max <= 0)
            return 0;
        int written = 0;
        walk(max, [&](const Node& n) { out[written++] = n.key; });
        return written;
    }

private:
    struct Node {
        Key key;
        V value;
        int32_t left;
        int32_t right;
        uint64_t order;  // among equal keys: smaller goes first in key order
    };

    // Index of the first node with key on the way down (-1 when none); *link, when asked for, is
    // the link that points to it.
    int32_t find(Key key, int32_t** link) const
    {
        const int32_t* from = &root_;
        while (*from >= 0) {
            nodesVisited_.fetch_add(1, std::memory_order_relaxed);
            const Node& n = nodes_[static_cast<size_t>(*from)];
            if (key < n.key)
                from = &n.left;
            else if (n.key < key)
                from = &n.right;
            else
                break;
        }
        if (link != nullptr)
            *link = const_cast<int32_t*>(from);
        return *from;
    }

    // Pre-order walk of at most max nodes (all when max is negative).
    template <class F>
    void walk(int max, F visit) const
    {
        if (max == 0 || root_ < 0)
            return;
        std::vector<int32_t> stack{root_};
        int visited = 0;
        while (!stack.empty()) {
            const Node& n = nodes_[static_cast<size_t>(stack.back())];
            stack.pop_back();
            visit(n);
            if (++visited == max)
                return;
            if (n.right >= 0)
                stack.push_back(n.right);
            if (n.left >= 0)
                stack.push_back(n.left);
        }
    }

    int32_t allocate(Key key, V value, uint64_t order)
    {
        if (!free_.empty()) {
            int32_t i = free_.back();
            free_.pop_back();
            nodes_[static_cast<size_t>(i)] = Node{key, value, -1, -1, order};
            return i;
        }
        nodes_.push_back(Node{key, value, -1, -1, order});
        return static_cast<int32_t>(nodes_.size() - 1);
    }
    void release(int32_t i)
    {
        nodes_[static_cast<size_t>(i)] = Node{Key{}, V{}, -1, -1, 0};
        free_.push_back(i);
    }

    static inline std::atomic<uint64_t> nodesVisited_{0};

    std::vector<Node> nodes_;
    std::vector<int32_t> free_;
    // Every node by (key, order): the tree's in-order sequence.
    std::map<std::pair<Key, uint64_t>, int32_t> inKeyOrder_;
    uint64_t puts_ = 0;
    int32_t root_ = -1;
    size_t count_ = 0;
};

}  // namespace orv
