#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "engine/core/engine/StopAllowance.h"
#include "engine/model/store/ModelBuilder.h"
#include "engine/model/store/SIModel.h"
#include "engine/model/store/StoreCollectors.h"

namespace orv {

class PatTable;
class CatTable;
class PmtTable;
class SdtTable;
class NitTable;
class BatTable;
class TdtTotTable;
class EitTable;
class RctTable;
class PidStatistics;
class StreamClock;

// The latest table of every kind of one input, as private clones, for the rules (which compare a
// new table with the previous one of its kind and key, and look related tables up) and for the
// model built when the input ends. The coordinator stores each table after its rule has run, so
// while a rule runs the store still holds the previous table of the rule's own kind.
//
// One store per engine, made by the coordinator. No lock: table events ("Searcher") and the start
// and end of an input ("ScanRunner") never overlap.
//
// EITs go to the event store and the CRID collector, RCTs to the image icon collector; neither is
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
    // The PMT a new PMT of the program is compared with for what changed: the one kept, unless the
    // program left the PAT after it came (a PMT after the program's return is its first); null
    // when there is none.
    PmtTable* findPreviousPmt(uint16_t programNumber) const;
    size_t getPmtCount() const { return pmts_.size(); }
    // Which of the two kinds of an SDT or NIT a look-up wants: the actual table, the other one, or
    // the actual table and else the other.
    enum class Side { Actual, Other, ActualFirst };

    // The clock that tells where the stream is when a table is stored, and how long it ran (null:
    // none, the capture's length is then not known). Borrowed; set before the first input.
    void setStreamClock(const StreamClock* clock) { clock_ = clock; }
    // The work after an abort (borrowed; null: never stops): storing an SDT asks it before each of
    // its services. A walk it stopped leaves the store incomplete, which nothing reads then: the
    // end of the input is left out once the work has stopped.
    void setWork(WorkAfterAbort* work) { work_ = work; }

    // Kept under its transport_stream_id, SDTs actual and other apart: an SDT other that carries
    // the actual transport stream's id never takes the actual one's place (nor is compared with
    // it). An SDT actual marks its transport stream as the actual one. The SDT is also handed to
    // the CRID collector for its default authorities. Where the stream is when an SDT first
    // describes a service is remembered for the model (see buildNetworkList).
    void storeSdt(const SdtTable* sdt);
    SdtTable* findSdt(uint16_t transportStreamId, Side side = Side::ActualFirst) const;
    // The SDT actual kept under the actual transport stream's id, or null while none came.
    SdtTable* getActualSdt() const;
    // Kept under its network_id, NITs actual and other apart, marked as above with a NIT actual;
    // to the CRID collector too.
    void storeNit(const NitTable* nit);
    NitTable* findNit(uint16_t networkId, Side side = Side::ActualFirst) const;
    NitTable* getActualNit() const;
    void storeBat(const BatTable* bat);
    BatTable* findBat(uint16_t bouquetId) const;
    // A TDT (0x70) or TOT (0x73) replaces the kept one of its table_id; others are ignored.
    void storeTimeTable(const TdtTotTable* table);
    TdtTotTable* getTdt() const { return tdt_.get(); }
    TdtTotTable* getTot() const { return tot_.get(); }
    // Not kept: its events to the event store, then its CRIDs to the CRID collector.
    void storeEit(const EitTable* eit);
    // Not kept: its links and icons to the image icon collector.
    void storeRct(const RctTable* rct);

    // The model of the input; each result belongs to the caller, null when its builder cannot be
    // made. Every kept table is fed, in key order, while work goes on (null: always), each weighing
    // what its builder does with it (a PMT the PID usage and the program list describe, by its
    // components); a model it stops is only part of the input's and is to be left unreported.
    std::unique_ptr<PidUsageMap> buildPidUsage(WorkAfterAbort* work = nullptr);
    // leftOut (may be null): what the work left out of the kept PMTs, as the list says it.
    std::unique_ptr<ProgramList> buildProgramList(WorkAfterAbort* work = nullptr, ListLeftOut* leftOut = nullptr);
    // Each service of the network list also learns how much of the stream ran after an SDT of its
    // side (the one the model took) first described it, from the start of the input when that is
    // not known; none without a stream rate.
    std::unique_ptr<NetworkList> buildNetworkList(WorkAfterAbort* work = nullptr);
    // The CRID groups of crid_type 1, 2 and 3; null without a CRID collector.
    std::unique_ptr<CridGroupList> getProgrammeCrids();
    std::unique_ptr<CridGroupList> getSeriesCrids();
    std::unique_ptr<CridGroupList> getRecommendationCrids();
    // The RCT records collected since the last call, or null when there are none.
    std::unique_ptr<ImageIconList> takeImageIcons();

    EventTableStore* eventTableStore() const { return collectors_.events.get(); }

private:
    // What a builder does with each PMT fed to it: keeps it for later (one item of the work after a
    // Stop), or describes each of its components (StopAllowance::describedPmtItems).
    enum class PmtFeed { Kept, Described };
    // Feeds the kept PMTs to a builder.
    void feedPmts(ModelBuilder& builder, uint16_t transportStreamId, WorkAfterAbort* work, PmtFeed feed) const;
    // Feeds every kept SDT, NIT and BAT (each in key order) to a builder; where an actual and an
    // other table share a key, the actual one.
    void feedServiceInformation(ModelBuilder& builder, WorkAfterAbort* work) const;
    // The services of a newly kept SDT, each described since the SDT of its side and transport
    // stream that first listed it without a break, or from now on; the services it no longer
    // lists are forgotten.
    void noteDescribedServices(SdtTable& sdt, bool actual);
    // Tells every service of the transport streams how long the stream ran after it was described.
    void stampSdtSignalling(ModelIterator<TransportStreamRecord> streams, WorkAfterAbort* work) const;

    PidStatistics* pidStatistics_;
    ModelBuilderMakers builders_;
    StoreCollectors collectors_;

    uint16_t patTransportStreamId_ = 0;
    std::unique_ptr<PatTable> pat_;
    std::unique_ptr<CatTable> cat_;
    std::map<uint16_t, std::unique_ptr<PmtTable>> pmts_;
    // Programs whose kept PMT came before a PAT that left them out.
    std::set<uint16_t> departedPmts_;
    std::map<uint16_t, std::unique_ptr<SdtTable>> sdts_;        // actual
    std::map<uint16_t, std::unique_ptr<SdtTable>> otherSdts_;
    std::map<uint16_t, std::unique_ptr<NitTable>> nits_;        // actual
    std::map<uint16_t, std::unique_ptr<NitTable>> otherNits_;
    std::map<uint16_t, std::unique_ptr<BatTable>> bats_;
    std::unique_ptr<TdtTotTable> tdt_;
    std::unique_ptr<TdtTotTable> tot_;
    const StreamClock* clock_ = nullptr;
    WorkAfterAbort* work_ = nullptr;
    // Where the stream was when an SDT first described a service (see describedKey in the source).
    std::map<uint64_t, uint64_t> describedSince_;
    bool hasActualSdt_ = false;
    uint16_t actualTransportStreamId_ = 0;
    bool hasActualNit_ = false;
    uint16_t actualNetworkId_ = 0;
};

std::unique_ptr<SITableStore> newSITableStore(PidStatistics* pidStatistics);

}  // namespace orv
