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
class NetworkListBuilder;  // engine/model/networks/NetworkListBuilder.h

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

// Builds the PID usage map.
class PidUsageBuilder : public ModelBuilder {
public:
    // The result, which now belongs to the caller; the builder starts a new empty one.
    virtual std::unique_ptr<PidUsageMap> takeMap() = 0;
};

// Builds the program list.
class ProgramListBuilder : public ModelBuilder {
public:
    virtual std::unique_ptr<ProgramList> takeList() = 0;
};

// How the store makes its builders; a missing maker (or one that gives null) makes the build
// give null, and the readers of that part of the model then list nothing.
struct ModelBuilderMakers {
    std::function<std::unique_ptr<PidUsageBuilder>()> pidUsage;
    std::function<std::unique_ptr<ProgramListBuilder>(PidStatistics*)> programList;
    std::function<std::unique_ptr<NetworkListBuilder>(const EventTableStore*)> networkList;
};

}  // namespace orv
