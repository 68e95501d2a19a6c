#pragma once

#include "engine/core/runtime/NumberTreeMap.h"

#include <cstdint>

namespace orv {

// Map from unsigned 64-bit keys, given whole or as (low, high) words, to values. Behaves as
// IntTreeMap: key 0 is never reported as contained (get still finds it), keys are not listed.
template <class V>
class Int64Map : public NumberTreeMap<uint64_t, V> {
    using Base = NumberTreeMap<uint64_t, V>;

public:
    using Base::Base;
    using Base::get;
    using Base::put;
    using Base::remove;

    static constexpr uint64_t keyOf(uint32_t low, uint32_t high) { return (uint64_t{high} << 32) | low; }

    int put(uint32_t low, uint32_t high, V value) { return Base::put(keyOf(low, high), value); }
    V get(uint32_t low, uint32_t high) const { return Base::get(keyOf(low, high)); }
    int remove(uint32_t low, uint32_t high) { return Base::remove(keyOf(low, high)); }
    bool containsKey(uint64_t key) const { return key != 0 && this->hasKey(key); }
    bool containsKey(uint32_t low, uint32_t high) const { return containsKey(keyOf(low, high)); }
};

}  // namespace orv
