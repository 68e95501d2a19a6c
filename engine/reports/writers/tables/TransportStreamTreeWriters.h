#pragma once
// The NIT ("NIT", or "NITo" for another network) and the BAT ("BAT") subtrees: the header
// fields with the network or bouquet id, the first descriptor loop and one "TransportStream" per
// entry of the transport stream loop.

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class BatTable;
class NitTable;
class SITreeWriterFactory;

class NitTreeWriter final : public TreeWriter {
public:
    NitTreeWriter(NitTable& table, const SITreeWriterFactory& factory) : table_(table), factory_(factory) {}
    int32_t write(TreeDoc* doc) override;

private:
    NitTable& table_;
    const SITreeWriterFactory& factory_;
};

class BatTreeWriter final : public TreeWriter {
public:
    BatTreeWriter(BatTable& table, const SITreeWriterFactory& factory) : table_(table), factory_(factory) {}
    int32_t write(TreeDoc* doc) override;

private:
    BatTable& table_;
    const SITreeWriterFactory& factory_;
};

}  // namespace orv
