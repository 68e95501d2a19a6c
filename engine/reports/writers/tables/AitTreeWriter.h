#pragma once
// The AIT as the "AIT" subtree: its header fields with the application type, the common
// descriptors and one "Application" per application. Its descriptor loops are shown in the AIT's
// own tag space.

#include <memory>

#include "engine/reports/writers/TreeWriter.h"
#include "engine/si/names/DvbNames.h"

namespace orv {

class AitTable;
class SITreeWriterFactory;

class AitTreeWriter final : public TreeWriter {
public:
    AitTreeWriter(AitTable& table, const SITreeWriterFactory& factory, std::unique_ptr<DvbNames> names)
        : table_(table), factory_(factory), names_(std::move(names)) {}
    // Writes nothing without names.
    int32_t write(TreeDoc* doc) override;

private:
    AitTable& table_;
    const SITreeWriterFactory& factory_;
    std::unique_ptr<DvbNames> names_;
};

}  // namespace orv
