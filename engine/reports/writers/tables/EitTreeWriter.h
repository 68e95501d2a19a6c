#pragma once
// The EIT sub-table of one service: a root that says present/following or schedule of the
// actual or another transport stream ("EITpf", "EITpfo", "EITsch", "EITscho", else "EIT"), the
// service's identifiers and one "Event" per event. Table_id, section number and version belong
// to each event, since one sub-table gathers the events of several sections and table_ids.

#include <memory>

#include "engine/reports/writers/TreeWriter.h"
#include "engine/si/names/DvbNames.h"

namespace orv {

class EitEvent;
class EitTable;
class SITreeWriterFactory;

class EitTreeWriter final : public TreeWriter {
public:
    EitTreeWriter(EitTable& table, const SITreeWriterFactory& factory, std::unique_ptr<DvbNames> names)
        : table_(table), factory_(factory), names_(std::move(names)) {}
    int32_t write(TreeDoc* doc) override;

private:
    void writeEvent(TreeDoc& doc, EitEvent& event);

    EitTable& table_;
    const SITreeWriterFactory& factory_;
    std::unique_ptr<DvbNames> names_;  // null: the "Event" elements are left out
};

}  // namespace orv
