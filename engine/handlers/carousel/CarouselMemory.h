#pragma once

// The memory the carousels of one scan hold from what their streams bring: the blocks of modules
// in assembly, modules being put together and inflated, DownloadDataBlocks held until their DII,
// the record of blocks already written, module assemblers and DII versions, and the object trees
// with their file contents. One budget for every carousel handler of a scan bounds it whatever the
// streams announce or send; a request the budget cannot meet is refused, and the carousel that
// made it counts what it drops.
//
// Memory is taken for bytes that really arrived (a DII that announces a 64 MiB module takes
// nothing), and each carousel draws on the budget through an account that gives back whatever it
// still holds when the carousel goes.
//
// Which request is refused must depend only on the stream, while each carousel handler has its
// own thread: every carousel of a scan therefore processes its sections on one dispatch thread
// (CarouselDispatch), in the order the demultiplexer completed them, so the budget sees the same
// requests in the same order on every run. Accounts are given back only when their handlers go,
// after the end of the input.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

class CarouselMemoryBudget {
public:
    // What the carousels of a scan hold at most together. A scan with every analysis on holds
    // about 70 MiB besides (on a full multiplex), so with this a scan stays below the 256 MiB of
    // resident memory it is allowed whatever its carousels do.
    static constexpr uint64_t kScanBytes = 128ull << 20;

    explicit CarouselMemoryBudget(uint64_t limit = kScanBytes) : limit_(limit) {}
    CarouselMemoryBudget(const CarouselMemoryBudget&) = delete;
    CarouselMemoryBudget& operator=(const CarouselMemoryBudget&) = delete;

    // Takes the bytes when they fit what is left; false (nothing taken) otherwise.
    bool take(uint64_t bytes)
    {
        uint64_t used = used_.load(std::memory_order_relaxed);
        do {
            if (bytes > limit_ - used)
                return false;
        } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
        uint64_t peak = peak_.load(std::memory_order_relaxed);
        while (used + bytes > peak && !peak_.compare_exchange_weak(peak, used + bytes, std::memory_order_relaxed)) {
        }
        return true;
    }
    void give(uint64_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }

    uint64_t limit() const { return limit_; }
    uint64_t used() const { return used_.load(std::memory_order_relaxed); }
    // The most ever held at once.
    uint64_t peak() const { return peak_.load(std::memory_order_relaxed); }

private:
    const uint64_t limit_;
    std::atomic<uint64_t> used_{0};
    std::atomic<uint64_t> peak_{0};
};

// One carousel's draw on the budget.
class CarouselMemoryAccount {
public:
    explicit CarouselMemoryAccount(CarouselMemoryBudget& budget) : budget_(budget) {}
    ~CarouselMemoryAccount() { budget_.give(held_); }
    CarouselMemoryAccount(const CarouselMemoryAccount&) = delete;
    CarouselMemoryAccount& operator=(const CarouselMemoryAccount&) = delete;

    bool take(uint64_t bytes)
    {
        if (!budget_.take(bytes))
            return false;
        held_ += bytes;
        return true;
    }
    void give(uint64_t bytes)
    {
        bytes = std::min(bytes, held_);
        held_ -= bytes;
        budget_.give(bytes);
    }
    uint64_t held() const { return held_; }
    const CarouselMemoryBudget& budget() const { return budget_; }

private:
    CarouselMemoryBudget& budget_;
    uint64_t held_ = 0;
};

// A vector of trivially copyable items whose capacity is taken from an account before it is
// allocated and given back when it is freed; it grows by doubling, or by what is asked when a
// doubling does not fit. Without an account nothing is taken.
template <class T>
class ChargedVector {
public:
    explicit ChargedVector(CarouselMemoryAccount* account = nullptr) : account_(account) {}
    ~ChargedVector() { release(); }
    ChargedVector(const ChargedVector&) = delete;
    ChargedVector& operator=(const ChargedVector&) = delete;

    // Room for n items; false (nothing changed) when the account cannot give it.
    bool reserve(size_t n)
    {
        if (n <= items_.capacity())
            return true;
        const uint64_t more = uint64_t(n - items_.capacity()) * sizeof(T);
        if (account_ != nullptr && !account_->take(more))
            return false;
        std::vector<T> grown;
        grown.reserve(n);
        grown.assign(items_.begin(), items_.end());
        items_.swap(grown);
        return true;
    }
    bool append(const T* items, size_t n)
    {
        if (!grow(items_.size() + n))
            return false;
        items_.insert(items_.end(), items, items + n);
        return true;
    }
    bool push_back(const T& item) { return append(&item, 1); }
    // Added items are value-initialised (zero).
    bool resize(size_t n)
    {
        if (n > items_.size() && !grow(n))
            return false;
        items_.resize(n);
        return true;
    }
    // Exchanges the items (and what they hold of the accounts) with another vector on the same
    // account.
    void swap(ChargedVector& other) { items_.swap(other.items_); }
    // Frees the items and gives their memory back.
    void release()
    {
        if (account_ != nullptr)
            account_->give(uint64_t(items_.capacity()) * sizeof(T));
        std::vector<T>().swap(items_);
    }

    T* data() { return items_.data(); }
    const T* data() const { return items_.data(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T& operator[](size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + items_.size(); }

private:
    bool grow(size_t n)
    {
        if (n <= items_.capacity())
            return true;
        const size_t doubled = std::max<size_t>(items_.capacity() * 2, 16);
        return (doubled > n && reserve(doubled)) || reserve(n);
    }

    CarouselMemoryAccount* account_;
    std::vector<T> items_;
};

}  // namespace orv
