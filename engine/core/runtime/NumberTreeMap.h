#pragma once

#include <cstddef>
#include <cstdint>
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
template <class Key, class V>
class NumberTreeMap {
public:
    explicit NumberTreeMap(int sizeHint = 0)
    {
        if (sizeHint > 0)
            nodes_.reserve(static_cast<size_t>(sizeHint));
    }

    // Adds the entry. Returns 0.
    int put(Key key, V value)
    {
        int32_t node = allocate(key, value);
        if (root_ < 0) {
            root_ = node;
        } else {
            int32_t at = root_;
            for (;;) {
                Node& n = nodes_[static_cast<size_t>(at)];
                int32_t& next = key <= n.key ? n.left : n.right;
                if (next < 0) {
                    next = node;
                    break;
                }
                at = next;
            }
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
        if (n.left >= 0 && n.right >= 0) {
            // Take over the in-order successor's entry and unlink that successor (it has no left
            // child).
            int32_t* succLink = &n.right;
            while (nodes_[static_cast<size_t>(*succLink)].left >= 0)
                succLink = &nodes_[static_cast<size_t>(*succLink)].left;
            int32_t succ = *succLink;
            Node& s = nodes_[static_cast<size_t>(succ)];
            n.key = s.key;
            n.value = s.value;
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
    };

    // Index of the first node with key on the way down (-1 when none); *link, when asked for, is
    // the link that points to it.
    int32_t find(Key key, int32_t** link) const
    {
        const int32_t* from = &root_;
        while (*from >= 0) {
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

    int32_t allocate(Key key, V value)
    {
        if (!free_.empty()) {
            int32_t i = free_.back();
            free_.pop_back();
            nodes_[static_cast<size_t>(i)] = Node{key, value, -1, -1};
            return i;
        }
        nodes_.push_back(Node{key, value, -1, -1});
        return static_cast<int32_t>(nodes_.size() - 1);
    }
    void release(int32_t i)
    {
        nodes_[static_cast<size_t>(i)] = Node{Key{}, V{}, -1, -1};
        free_.push_back(i);
    }

    std::vector<Node> nodes_;
    std::vector<int32_t> free_;
    int32_t root_ = -1;
    size_t count_ = 0;
};

}  // namespace orv
