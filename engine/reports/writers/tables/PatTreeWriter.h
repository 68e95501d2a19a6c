#pragma once
// The PAT as the "PAT" subtree: its header fields and one "Map" per entry of the program loop,
// the network PID entry (program_number 0) included.

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class PatTable;

class PatTreeWriter final : public TreeWriter {
public:
    explicit PatTreeWriter(PatTable& table) : table_(table) {}
    int32_t write(TreeDoc* doc) override;

private:
    PatTable& table_;
};

}  // namespace orv
