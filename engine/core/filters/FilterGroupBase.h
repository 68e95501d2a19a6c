#pragma once

// What every filter group keeps: the PID filter manager its filters run on, the deferred-free list
// they are released to, and the count and flag given at creation (kept, not used).

#include <cstdint>

namespace orv {

class DeferredFreeList;
class PidFilterManager;

class FilterGroupBase {
public:
    FilterGroupBase(PidFilterManager& manager, DeferredFreeList& deferred, int count, uint8_t flag)
        : manager_(manager), deferred_(deferred), count_(count), flag_(flag)
    {
    }
    FilterGroupBase(const FilterGroupBase&) = delete;
    FilterGroupBase& operator=(const FilterGroupBase&) = delete;

    int count() const { return count_; }
    uint8_t flag() const { return flag_; }

protected:
    ~FilterGroupBase() = default;

    PidFilterManager& manager_;
    DeferredFreeList& deferred_;

private:
    int count_;
    uint8_t flag_;
};

} // namespace orv
