#pragma once
// The CAT as the "CAT" subtree: its header fields and its CA descriptors.

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class CatTable;
class SITreeWriterFactory;

class CatTreeWriter final : public TreeWriter {
public:
    CatTreeWriter(CatTable& table, const SITreeWriterFactory& factory) : table_(table), factory_(factory) {}
    int32_t write(TreeDoc* doc) override;

private:
    CatTable& table_;
    const SITreeWriterFactory& factory_;
};

}  // namespace orv
