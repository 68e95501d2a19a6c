#pragma once

#include <cstddef>
#include <memory>

#include "engine/model/networks/NetworkEntry.h"
#include "engine/model/services/ServiceCollector.h"
#include "engine/model/store/ModelBuilder.h"

namespace orv {

// Builds the network list of an input from the tables the SI table store kept: one NetworkEntry
// per NIT, in the store's order, then, when some SDT describes a transport stream that no NIT
// lists, one UndefinedNetworkEntry for those. The bouquets of the BATs hang under the first network
// entry, or else under the undefined network entry. When every entry is built, the LCN conflicts
// and duplicates are counted across all their services.
class NetworkListBuilder final : public ModelBuilder {
public:
    // Most tables of each kind taken; further ones are dropped.
    static constexpr size_t kMaxNits = 1023;
    static constexpr size_t kMaxSdts = 2047;
    static constexpr size_t kMaxBats = 1023;
    static constexpr size_t kMaxPmts = 2047;

    // The event store that the services take their events from (may be null); the records
    // read it, so it must outlive the list.
    explicit NetworkListBuilder(const EventTableStore* events) : events_(events) {}

    // The tables handed over stay the caller's; they are read by takeList (their iterators move)
    // and must live until then.
    void reset() override;
    void addPat(const PatTable* pat) override;
    void addCat(const CatTable*) override {}
    void addPmt(uint16_t transportStreamId, const PmtTable* pmt) override;
    void addSdt(const SdtTable* sdt) override;
    void addNit(const NitTable* nit) override;
    void addBat(const BatTable* bat) override;
    void addTimeTable(const TdtTotTable*) override {}
    // The list of the tables added, which belongs to the caller; built while work goes on (null:
    // whole), only part of the input's once it stops.
    std::unique_ptr<NetworkList> takeList(WorkAfterAbort* work = nullptr);

private:
    NetworkTables tables_;
    const EventTableStore* events_;
    ServiceCollector collector_;
};

}  // namespace orv
