#pragma once

#include <cstdint>
#include <memory>

namespace orv {

// Short names of table_ids ("PMT", "EITsch") for tree documents and violation texts.
class TableNamer {
public:
    const char* tableName(std::uint8_t tableId) const;
    const char* emptyName() const;
};

std::unique_ptr<TableNamer> newTableNamer();

} // namespace orv
