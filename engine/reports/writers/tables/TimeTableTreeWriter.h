#pragma once
// The TDT ("TDT") or TOT ("TOT") subtree: the header fields, the UTC time, the descriptor loop
// (always empty for a TDT) and, for the TOT, which carries a CRC_32, "CRC".

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class SITreeWriterFactory;
class TdtTotTable;

class TimeTableTreeWriter final : public TreeWriter {
public:
    TimeTableTreeWriter(TdtTotTable& table, const SITreeWriterFactory& factory) : table_(table), factory_(factory) {}
    int32_t write(TreeDoc* doc) override;

private:
    TdtTotTable& table_;
    const SITreeWriterFactory& factory_;
};

}  // namespace orv
