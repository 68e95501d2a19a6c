#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/si/tables/SectionSet.h"
#include "engine/si/tables/TableCache.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

// The table object of the private table_id 0xD2: the payloads of its two sub-tables (extension 0,
// the node area of a character tree, and extension 1, the record area) and a look-up of a text
// key through that tree to two 16-bit values of the matching record.
//
// Node area: nodes of 3 bytes; the node at offset o holds its child count in byte o, and its
// children follow from o + 3, 3 bytes each: a 7-bit character (bit 7 set for a leaf), then
// big-endian either the record key (leaf) or the index of the child's node (offset 3 x index).
// The root is at offset 0. Record area: records of 10 bytes, key then four values, big-endian.
class PrivateLookupTable : public TableObject {
public:
    static constexpr size_t kFirstBufferSize = 12288;
    static constexpr size_t kSecondBufferSize = 8192;

    // The cache is the one the table's sections came from; the table copies what it needs and keeps
    // no hold on it.
    PrivateLookupTable(const SectionSet& first, const SectionSet& second, TableCache* cache);

    std::unique_ptr<TableObject> clone() const override { return nullptr; }
    bool equals(const TableObject*) const override { return false; }

    // 0; value1 and value2 are the record's first two values, or 0 and 0 without a match.
    int lookupFirst(const char* key, uint16_t& value1, uint16_t& value2) const;
    // 0; the record's last two values, or 0 and 0.
    int lookupSecond(const char* key, uint16_t& value1, uint16_t& value2) const;

    bool hasData() const { return hasData_; }
    std::span<const uint8_t> nodeArea() const { return first_; }
    std::span<const uint8_t> recordArea() const { return second_; }

private:
    // The record of the key: its bytes, or empty without a match.
    std::span<const uint8_t> findRecord(const char* key) const;
    static void append(std::vector<uint8_t>& buffer, size_t capacity, const SectionSet& sections, bool& hasData);

    bool hasData_ = false;
    std::vector<uint8_t> first_;
    std::vector<uint8_t> second_;
};

std::unique_ptr<PrivateLookupTable> newPrivateLookupTable(const SectionSet& first, const SectionSet& second,
                                                          TableCache* cache);

}  // namespace orv
