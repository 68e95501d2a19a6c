#pragma once
// The SDT as the "SDT" (actual) or "SDTo" (other transport stream) subtree: its header fields
// and one "Service" per service with its flags, named values and descriptors.

#include <memory>

#include "engine/reports/writers/TreeWriter.h"
#include "engine/si/names/DvbNames.h"

namespace orv {

class SdtTable;
class SITreeWriterFactory;

class SdtTreeWriter final : public TreeWriter {
public:
    SdtTreeWriter(SdtTable& table, const SITreeWriterFactory& factory, std::unique_ptr<DvbNames> names)
        : table_(table), factory_(factory), names_(std::move(names)) {}
    int32_t write(TreeDoc* doc) override;

private:
    SdtTable& table_;
    const SITreeWriterFactory& factory_;
    std::unique_ptr<DvbNames> names_;  // null: the "Service" entries are left out
};

}  // namespace orv
