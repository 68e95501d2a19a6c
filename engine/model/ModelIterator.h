#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace orv {

// A walk over one list of a model record (the transport streams of a network, the services of a
// transport stream, the linkages of a service, ...): hasNext while items remain, next gives the
// next item, or null past the end. Each call of the owner's list operation makes a new iterator,
// so two walks of one owner, and the owner's look-ups, never disturb each other. The iterator
// borrows the owner's list: it is valid while the owner lives.
//
// Over owned records (a vector of unique_ptr) it hands out the records; over plain values only
// const items.
template <class T>
class ModelIterator {
    using Item = std::remove_const_t<T>;

public:
    ModelIterator() = default;
    explicit ModelIterator(const std::vector<std::unique_ptr<Item>>& records)
        : records_(&records), count_(records.size())
    {
    }
    explicit ModelIterator(const std::vector<Item>& values)
        requires std::is_const_v<T>
        : values_(&values), count_(values.size())
    {
    }

    bool hasNext() const { return index_ < count_; }
    T* next()
    {
        if (index_ >= count_)
            return nullptr;
        const size_t at = index_++;
        if constexpr (std::is_const_v<T>) {
            if (values_ != nullptr)
                return &(*values_)[at];
        }
        return (*records_)[at].get();
    }
    // Items of the whole walk, whatever has been taken.
    size_t count() const { return count_; }
    // Back to the first item.
    void rewind() { index_ = 0; }

private:
    const std::vector<std::unique_ptr<Item>>* records_ = nullptr;
    const std::vector<Item>* values_ = nullptr;
    size_t count_ = 0;
    size_t index_ = 0;
};

}  // namespace orv
