#pragma once
// The RCT as the "RCT" subtree, for the program it was requested for: its header fields and one
// "Link" per promotional link with its media URI, binary locator, promotional texts, icon and
// descriptors.

#include <memory>

#include "engine/reports/writers/TreeWriter.h"
#include "engine/si/names/DvbNames.h"

namespace orv {

class DvbBinaryLocator;
class RctLink;
class RctTable;
class SITreeWriterFactory;

class RctTreeWriter final : public TreeWriter {
public:
    RctTreeWriter(RctTable& table, const SITreeWriterFactory& factory, std::unique_ptr<DvbNames> names)
        : table_(table), factory_(factory), names_(std::move(names)) {}
    int32_t write(TreeDoc* doc) override;

private:
    void writeLink(TreeDoc& doc, RctLink& link);
    void writeLocator(TreeDoc& doc, const DvbBinaryLocator& locator);
    void writePromotionalTexts(TreeDoc& doc, RctLink& link);

    RctTable& table_;
    const SITreeWriterFactory& factory_;
    std::unique_ptr<DvbNames> names_;  // null: the "Link" entries are left out
};

}  // namespace orv
