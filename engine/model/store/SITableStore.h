#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/model/store/ModelBuilder.h"
#include "engine/model/store/SIModel.h"
#include "engine/model/store/StoreCollectors.h"

namespace orv {

class PatTable;
class CatTable;
class PmtTable;
class PidStatistics;

// The latest table of every kind of one input, as private clones, for the rules (which compare a
// new table with the previous one of its kind and key, and look related tables up) and for the
// model built when the input ends. The coordinator stores each table after its rule has run, so
// while a rule runs the store still holds the previous table of the rule's own kind.
//
// One store per engine, made by the coordinator. No lock: table events ("Searcher") and the start
// and end of an input ("ScanRunner") never overlap.
//
// SDT (by transport_stream_id, with the actual-SDT mark), NIT (by network_id, with the actual-NIT
// mark), BAT (by bouquet_id), TDT and TOT are kept the same way once their table objects exist;
// EITs go to the event store and the CRID collector and RCTs to the image icon collector, never
// kept here.
class SITableStore {
public:
    SITableStore(PidStatistics* pidStatistics, ModelBuilderMakers builders = {}, StoreCollectors collectors = {});
    ~SITableStore();
    SITableStore(const SITableStore&) = delete;
    SITableStore& operator=(const SITableStore&) = delete;

    // Start of an input: nothing to do.
    int onInput(const char*) { return 0; }
    // Releases every kept table (of every kind, however many), empties the collectors and forgets
    // the actual SDT and NIT, so nothing of one input reaches the next.
    void clear();

    // transport_stream_id of the latest PAT (0 before any).
    uint16_t getPatTransportStreamId() const { return patTransportStreamId_; }
    void storePat(const PatTable* pat);
    PatTable* getPat() const { return pat_.get(); }
    void storeCat(const CatTable* cat);
    CatTable* getCat() const { return cat_.get(); }
    // Kept under its program_number, replacing the one kept before.
    void storePmt(const PmtTable* pmt);
    PmtTable* findPmt(uint16_t programNumber) const;
    size_t getPmtCount() const { return pmts_.size(); }

    // The model of the input; each result belongs to the caller, null when its builder cannot be
    // made. Every kept table is fed, in key order.
    std::unique_ptr<PidUsageMap> buildPidUsage();
    std::unique_ptr<ProgramList> buildProgramList();
    std::unique_ptr<NetworkList> buildNetworkList();
    // The CRID groups of crid_type 1, 2 and 3; null without a CRID collector.
    std::unique_ptr<CridGroupList> getProgrammeCrids();
    std::unique_ptr<CridGroupList> getSeriesCrids();
    std::unique_ptr<CridGroupList> getRecommendationCrids();
    // The RCT records collected since the last call, or null when there are none.
    std::unique_ptr<ImageIconList> takeImageIcons();

    EventTableStore* eventTableStore() const { return collectors_.events.get(); }

private:
    // Feeds the kept PMTs to a builder.
    void feedPmts(ModelBuilder& builder, uint16_t transportStreamId) const;

    PidStatistics* pidStatistics_;
    ModelBuilderMakers builders_;
    StoreCollectors collectors_;

    uint16_t patTransportStreamId_ = 0;
    std::unique_ptr<PatTable> pat_;
    std::unique_ptr<CatTable> cat_;
    std::map<uint16_t, std::unique_ptr<PmtTable>> pmts_;
};

std::unique_ptr<SITableStore> newSITableStore(PidStatistics* pidStatistics);

}  // namespace orv
