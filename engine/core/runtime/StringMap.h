#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Map from text keys to values. Only the first 128 characters of a key count (two keys that share
// them are the same key), and a key ends at its first NUL. A put of a key already present replaces
// its value. Values come out in byte order of the keys (bytes as unsigned, a key before every
// longer key that starts with it), the order of a depth-first walk of a byte-wise trie.
template <class V>
class StringMap {
public:
    static constexpr size_t kKeyLength = 128;

    explicit StringMap(int /*sizeHint*/ = 0) {}

    // Returns 0.
    int put(std::string_view key, V value)
    {
        entries_[normalise(key)] = value;
        return 0;
    }
    bool containsKey(std::string_view key) const { return entries_.count(normalise(key)) != 0; }
    // The value, or V{} (null, 0) when the key is absent.
    V get(std::string_view key) const
    {
        auto it = entries_.find(normalise(key));
        return it == entries_.end() ? V{} : it->second;
    }
    // Removes the key, if present. Returns 0.
    int remove(std::string_view key)
    {
        entries_.erase(normalise(key));
        return 0;
    }
    bool isEmpty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

    // Writes up to max values into out, in key order; returns how many.
    int values(V* out, int max) const
    {
        if (out == nullptr)
            return 0;
        int written = 0;
        for (auto it = entries_.begin(); it != entries_.end() && written < max; ++it)
            out[written++] = it->second;
        return written;
    }
    std::vector<V> values() const
    {
        std::vector<V> out;
        out.reserve(entries_.size());
        for (const auto& [key, value] : entries_)
            out.push_back(value);
        return out;
    }

private:
    static std::string normalise(std::string_view key)
    {
        size_t end = key.find('\0');
        if (end == std::string_view::npos)
            end = key.size();
        if (end > kKeyLength)
            end = kKeyLength;
        return std::string(key.substr(0, end));
    }

    // std::string orders by unsigned bytes, a prefix first: the trie's walk order.
    std::map<std::string, V> entries_;
};

}  // namespace orv
