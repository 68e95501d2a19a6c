#pragma once

#include <memory>
#include <vector>

#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/tables/SectionSet.h"
#include "engine/si/tables/TableCache.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

// The conditional access table (table_id 0x01, PID 0x0001). The CA descriptors of all sections
// are kept one after another, however many there are.
class CatTable : public SectionTable {
public:

    CatTable(const SectionSet& sections, TableCache* cache);
    CatTable(const CatTable& other);

    // A copy with a parser and loop of its own.
    std::unique_ptr<TableObject> clone() const override;
    // Always false: CATs are not compared.
    bool equals(const TableObject* other) const override;
    bool sameContent(const TableObject& other) const override;

    // The kept CA descriptors, filtered by tag (and extension tag with 0x7F), under every
    // specifier the receiver profile knows. Null when fewer than 2 descriptor bytes are kept, or
    // for tag 0x7F with extension -1.
    DescriptorIterator* getDescriptorsByTag(int tag, int extensionTag);

    // The kept descriptor bytes.
    std::span<const uint8_t> getDescriptorBytes() const { return descriptors_; }

private:
    void addSection(std::span<const uint8_t> section);

    TableCache* cache_;  // not used by the CAT itself
    std::unique_ptr<DescriptorLoop> loop_;
    DescriptorIterator iterator_;
    std::vector<uint8_t> descriptors_;
};

std::unique_ptr<CatTable> newCatTable(const SectionSet& sections, TableCache* cache);

}  // namespace orv
