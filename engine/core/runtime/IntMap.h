#pragma once

#include "engine/core/runtime/NumberTreeMap.h"

#include <cstdint>

namespace orv {

// Map from unsigned 32-bit keys to values (see NumberTreeMap for the rules on duplicate keys and
// the order of values). Values are pointers to records the caller owns, or numbers.
template <class V>
class IntMap : public NumberTreeMap<uint32_t, V> {
public:
    using NumberTreeMap<uint32_t, V>::NumberTreeMap;

    // True when get would find the key.
    bool containsKey(uint32_t key) const { return this->hasKey(key); }
    // Writes up to max keys into out, in the same order as values; returns how many.
    int keys(uint32_t* out, int max) const { return this->keysInto(out, max); }
};

// As IntMap, except that key 0 is never reported as contained (get still finds it) and the keys
// are not listed.
template <class V>
class IntTreeMap : public NumberTreeMap<uint32_t, V> {
public:
    using NumberTreeMap<uint32_t, V>::NumberTreeMap;

    bool containsKey(uint32_t key) const { return key != 0 && this->hasKey(key); }
};

}  // namespace orv
