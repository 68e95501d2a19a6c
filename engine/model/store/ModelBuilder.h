#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/model/store/SIModel.h"

namespace orv {

class PatTable;
class CatTable;
class PmtTable;
class SdtTable;
class NitTable;
class BatTable;
class TdtTotTable;
class PidStatistics;
class EventTableStore;

// A builder of one part of the SI model, fed the kept tables of the SITableStore when an input
// ends. A builder ignores null tables and keeps no table after the call that handed it over.
class ModelBuilder {
public:
    virtual ~ModelBuilder() = default;
    // Starts an empty result.
    virtual void reset() = 0;
    virtual void addPat(const PatTable* pat) = 0;
    virtual void addCat(const CatTable* cat) = 0;
    // transportStreamId is 0 or the latest PAT's, as each build says.
    virtual void addPmt(uint16_t transportStreamId, const PmtTable* pmt) = 0;
    virtual void addSdt(const SdtTable* sdt) = 0;
    virtual void addNit(const NitTable* nit) = 0;
    virtual void addBat(const BatTable* bat) = 0;
    virtual void addTimeTable(const TdtTotTable* table) = 0;
};

class PidUsageListBuilder;
class ProgramListBuilder;
class NetworkListBuilder;

// How the store makes its builders. The PID usage, program list and network list builders are
// the model's own unless a maker is given; a maker that gives null makes that build give null, and
// the readers of that part of the model then list nothing.
struct ModelBuilderMakers {
    std::function<std::unique_ptr<PidUsageListBuilder>()> pidUsage;
    std::function<std::unique_ptr<ProgramListBuilder>(PidStatistics*)> programList;
    std::function<std::unique_ptr<NetworkListBuilder>(const EventTableStore*)> networkList;
};

}  // namespace orv
