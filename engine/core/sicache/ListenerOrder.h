#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orv {

class PendingTableListener;

// Pending-table listeners in the order they were appended, each at most once, each with the one
// extension whose notifications it can take as its own (none: it looks at every one). Appending,
// taking one out and asking whether one is held are look-ups, not walks, and the listeners of one
// extension are found without passing the others: a PAT of tens of thousands of programs makes a
// PMT request, and a listener, for each, and each PMT section concerns one of them.
class ListenerOrder {
public:
    // Where a listener stands: every listener appended later stands after it.
    using Position = uint64_t;
    static constexpr Position kEnd = UINT64_MAX;

    // Appended at the end, to be found by `extension` (none: by every one); false when it is
    // held already (it keeps its place).
    bool append(PendingTableListener* listener, std::optional<int32_t> extension = std::nullopt);
    // Taken out; false when it was not held.
    bool erase(const PendingTableListener* listener);
    bool contains(const PendingTableListener* listener) const { return at_.count(listener) != 0; }
    // The place the next listener appended takes.
    Position end() const { return next_; }
    size_t size() const { return at_.size(); }
    bool empty() const { return at_.empty(); }
    void clear();

    // The listeners standing before `before`, in order.
    std::vector<PendingTableListener*> inOrder(Position before = kEnd) const;
    // The same, only those to be found by `extension`: the ones that take it and the ones that
    // look at every extension.
    std::vector<PendingTableListener*> concerning(int32_t extension, Position before = kEnd) const;

    // The listeners every ListenerOrder of the process has handed out so far: the work of the
    // walks and notifications as a count, which the tests hold against the requests made.
    static uint64_t listenersVisited();

private:
    // Extensions are 16-bit values or -1 where a caller names one: a key outside them stands for
    // every extension.
    static constexpr int64_t kEveryExtension = INT64_MIN;
    struct Entry {
        PendingTableListener* listener;
        int64_t key;
    };
    static void visited(size_t count);

    Position next_ = 0;
    std::map<Position, Entry> order_;
    std::unordered_map<const PendingTableListener*, Position> at_;
    // (key, position) of every listener, so that those of one key come in order.
    std::set<std::pair<int64_t, Position>> byKey_;
};

}  // namespace orv
