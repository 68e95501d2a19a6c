#pragma once

#include <cstddef>
#include <vector>

namespace orv {

// The engine's fixed-capacity list. It never grows: a vector made with capacity n holds at most
// n - 1 items (capacity 16 holds 15, capacity 256 holds 255), in insertion order without gaps.
// T is a pointer for lists of records (the vector never owns them) or a number.
template <class T>
class Vector {
public:
    explicit Vector(int capacity) : capacity_(capacity < 0 ? 0 : capacity)
    {
        if (capacity_ > 1)
            items_.reserve(static_cast<size_t>(capacity_ - 1));
    }

    // 0, or -1 when the vector is full.
    int add(T item)
    {
        if (size() + 1 >= capacity_)
            return -1;
        items_.push_back(item);
        return 0;
    }
    // Puts item at index, the items from index on moving one place up. -1 when index is not that of
    // an item held (it never appends) or the vector is full.
    int insertAt(int index, T item)
    {
        if (index < 0 || index >= size() || size() + 1 >= capacity_)
            return -1;
        items_.insert(items_.begin() + index, item);
        return 0;
    }
    // Appends other's items in order; -1 (nothing added) when they do not all fit.
    int addAll(const Vector& other)
    {
        if (size() + other.size() >= capacity_)
            return -1;
        items_.insert(items_.end(), other.items_.begin(), other.items_.end());
        return 0;
    }
    bool contains(T item) const
    {
        for (const T& held : items_)
            if (held == item)
                return true;
        return false;
    }
    // The item, or T{} (null, 0) for an index outside the items.
    T get(int index) const
    {
        if (index < 0 || index >= size())
            return T{};
        return items_[static_cast<size_t>(index)];
    }
    // Removes the first item equal to item; false when none is.
    bool remove(T item)
    {
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (*it == item) {
                items_.erase(it);
                return true;
            }
        }
        return false;
    }
    // The removed item, or T{} (nothing removed) for an index outside the items.
    T removeAt(int index)
    {
        if (index < 0 || index >= size())
            return T{};
        T item = items_[static_cast<size_t>(index)];
        items_.erase(items_.begin() + index);
        return item;
    }
    bool isEmpty() const { return items_.empty(); }
    void clear() { items_.clear(); }
    int size() const { return static_cast<int>(items_.size()); }
    int capacity() const { return capacity_; }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    int capacity_;
    std::vector<T> items_;
};

}  // namespace orv
