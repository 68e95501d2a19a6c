#pragma once

#include <memory>

#include "engine/core/sicache/SIDatabase.h"

namespace orv {

class EarlyPmtSections;
class FilterFacility;
class MemoryPool;
class Platform;
class ReceiverProfile;
class SectionRecordList;
class SICache;
class SiFilterOpener;
class TsInputChain;

// The SI database of the engine: every request and fetch forwards to the SI cache with the
// table_id and fixed arguments of its table, the profile settings to the receiver profile.
class CachedSIDatabase final : public SIDatabase {
public:
    // Builds the filter opener over the facility and the SI cache (with its "SICache" thread), and
    // registers the cache with the input chain's tuner; the PMT sections that come before an
    // input's first PAT are kept from the input chain's demultiplexer. Every argument but the
    // profile may be null: without a facility nothing is filtered, without an input chain nothing
    // tunes the cache.
    CachedSIDatabase(ReceiverProfile& profile, FilterFacility* facility, Platform* platform,
                     TsInputChain* inputChain, SectionRecordList* records, MemoryPool* pool);
    ~CachedSIDatabase() override;

    TableRequest* requestPat(uint16_t mode, TableSink* sink, void* sinkArg) override;
    TableRequest* requestPmt(uint16_t programNumber, uint16_t mode, TableSink* sink, void* sinkArg) override;
    TableRequest* requestCat(uint16_t mode, TableSink* sink, void* sinkArg) override;
    TableRequest* requestTdt(uint16_t mode, TableSink* sink, void* sinkArg) override;
    TableRequest* requestTot(uint16_t mode, TableSink* sink, void* sinkArg) override;
    TableRequest* requestSdtActual(uint16_t mode, TableSink* sink, void* sinkArg) override;
    TableRequest* requestSdtOther(int32_t transportStreamId, uint16_t mode, TableSink* sink, void* sinkArg) override;
    TableRequest* requestNitActual(uint16_t mode, TableSink* sink, void* sinkArg) override;
    TableRequest* requestNitOther(int32_t networkId, uint16_t mode, TableSink* sink, void* sinkArg) override;
    TableRequest* requestBat(uint16_t bouquetId, uint16_t mode, TableSink* sink, void* sinkArg) override;
    TableRequest* requestBats(int32_t bouquetId, uint16_t mode, TableSink* sink, void* sinkArg) override;

    const RingEntry* getPat(uint16_t mode) override;
    const RingEntry* getPmt(uint16_t programNumber, uint16_t mode) override;
    const RingEntry* getCat(uint16_t mode) override;
    const RingEntry* getTdt(uint16_t mode) override;
    const RingEntry* getTot(uint16_t mode) override;
    const RingEntry* getSdtActual(uint16_t mode) override;
    const RingEntry* getNitActual(uint16_t mode) override;
    const RingEntry* getBat(uint16_t bouquetId, uint16_t mode) override;
    const RingEntry* getSdtOther(uint16_t transportStreamId, uint16_t mode) override;

    EitTable* findEitKind2(uint16_t mode, uint16_t originalNetworkId, uint16_t transportStreamId,
                           uint16_t serviceId) override;
    EitTable* findEitKind0(uint16_t mode, uint16_t originalNetworkId, uint16_t transportStreamId,
                           uint16_t serviceId) override;
    EitTable* findEitKind1(uint16_t mode, uint16_t originalNetworkId, uint16_t transportStreamId,
                           uint16_t serviceId) override;
    EitTableWalk* eitTables() override;
    int offerHeldTables(const std::function<bool()>& stopped) override;
    void eitNotHandedOn(uint16_t transportStreamId, uint16_t serviceId) override;
    void pmtNotAsked(uint16_t programNumber) override;
    void pmtTaken(uint16_t programNumber, uint16_t pid, uint8_t version) override;
    int offerPmtsNotTaken(TableSink* sink, void* label, uint64_t items) override;
    int listBouquetIds(uint16_t* out, int max, int* count) override;

    int setProfile(uint32_t value) override;
    int setCountry(uint32_t value) override;
    int setLanguage(uint32_t value) override;
    int setPrivateSi(uint32_t value) override;
    int clearPrivateSi() override;
    int setEitSchedule(uint8_t on) override;

    int drain() override;

    SICache* cache() { return cache_.get(); }
    SiFilterOpener* opener() { return opener_.get(); }

private:
    TableRequest* request(uint8_t tableId, int32_t extension, uint16_t mode, TableSink* sink, void* sinkArg);
    const RingEntry* fetch(uint8_t tableId, int32_t extension, uint16_t mode);
    EitTable* findEit(uint8_t kind, uint16_t mode, uint16_t originalNetworkId, uint16_t transportStreamId,
                      uint16_t serviceId);

    ReceiverProfile& profile_;
    FilterFacility* facility_;
    TsInputChain* inputChain_;
    std::unique_ptr<SiFilterOpener> opener_;
    std::unique_ptr<EarlyPmtSections> earlyPmts_;  // outlives the cache, which uses it
    std::unique_ptr<SICache> cache_;
};

}  // namespace orv
