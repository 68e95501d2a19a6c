#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/core/runtime/RingQueue.h"

namespace orv {

class TableRequest;
class TableSink;
class EitTable;

// Walks the EIT schedule tables the SI cache collected for the input, one table per service and
// kind. Each table handed out belongs to the caller, who releases it.
class EitTableWalk {
public:
    virtual ~EitTableWalk() = default;
    // The next table, or null at the end.
    virtual EitTable* next() = 0;
    // Frees the walk.
    virtual void release() = 0;
};

// The facade through which the searcher and the engine's settings reach the SI layer. Each
// request registers a delivery of a table into sink (with sinkArg handed back with every
// delivery) and returns its handle, owned by the caller, or null when nothing was registered.
//
// mode: 0 delivers only what is complete now, 3 only registers (each complete table and each new
// version is delivered later), 1 and 2 deliver what is there or register. Deliveries come on the SI
// cache's thread.
class SIDatabase {
public:
    virtual ~SIDatabase() = default;

    virtual TableRequest* requestPat(uint16_t mode, TableSink* sink, void* sinkArg) = 0;
    virtual TableRequest* requestPmt(uint16_t programNumber, uint16_t mode, TableSink* sink, void* sinkArg) = 0;
    virtual TableRequest* requestCat(uint16_t mode, TableSink* sink, void* sinkArg) = 0;
    virtual TableRequest* requestTdt(uint16_t mode, TableSink* sink, void* sinkArg) = 0;
    virtual TableRequest* requestTot(uint16_t mode, TableSink* sink, void* sinkArg) = 0;
    virtual TableRequest* requestSdtActual(uint16_t mode, TableSink* sink, void* sinkArg) = 0;
    // transportStreamId -1: the SDT of every other transport stream, each version of each once;
    // else that sub-table and its versions.
    virtual TableRequest* requestSdtOther(int32_t transportStreamId, uint16_t mode, TableSink* sink,
                                          void* sinkArg) = 0;
    virtual TableRequest* requestNitActual(uint16_t mode, TableSink* sink, void* sinkArg) = 0;
    // networkId -1: the NIT of every other network, each version of each once.
    virtual TableRequest* requestNitOther(int32_t networkId, uint16_t mode, TableSink* sink, void* sinkArg) = 0;
    virtual TableRequest* requestBat(uint16_t bouquetId, uint16_t mode, TableSink* sink, void* sinkArg) = 0;
    // bouquetId -1: every bouquet, each version of each once.
    virtual TableRequest* requestBats(int32_t bouquetId, uint16_t mode, TableSink* sink, void* sinkArg) = 0;

    // Fetches: the result entry (word3 = the table, owned by the caller) at once or after a bounded
    // wait (see mode), or null. The entry is overwritten by the next fetch.
    virtual const RingEntry* getPat(uint16_t mode) = 0;
    virtual const RingEntry* getPmt(uint16_t programNumber, uint16_t mode) = 0;
    virtual const RingEntry* getCat(uint16_t mode) = 0;
    virtual const RingEntry* getTdt(uint16_t mode) = 0;
    virtual const RingEntry* getTot(uint16_t mode) = 0;
    virtual const RingEntry* getSdtActual(uint16_t mode) = 0;
    virtual const RingEntry* getNitActual(uint16_t mode) = 0;
    virtual const RingEntry* getBat(uint16_t bouquetId, uint16_t mode) = 0;
    virtual const RingEntry* getSdtOther(uint16_t transportStreamId, uint16_t mode) = 0;

    // EIT look-ups of one service, without waiting: schedule (kind 2), present/following (kind 0),
    // kind 1; mode 3 gives null without looking. The table belongs to the caller.
    virtual EitTable* findEitKind2(uint16_t mode, uint16_t originalNetworkId, uint16_t transportStreamId,
                                   uint16_t serviceId) = 0;
    virtual EitTable* findEitKind0(uint16_t mode, uint16_t originalNetworkId, uint16_t transportStreamId,
                                   uint16_t serviceId) = 0;
    virtual EitTable* findEitKind1(uint16_t mode, uint16_t originalNetworkId, uint16_t transportStreamId,
                                   uint16_t serviceId) = 0;
    // The EIT schedule tables collected for the input; null when there are none (the caller
    // releases the walk).
    virtual EitTableWalk* eitTables() = 0;
    // End of input, once every section has been routed: every EIT present/following table whose
    // present section came and whose following section did not is delivered to its requests as
    // held (EIT collector kind 1), once per version, in the order of the services; and every PMT
    // that came before the input's first PAT and was not handed on at that PAT (the sections
    // were not paced with the packets) is delivered to the request of its program; the
    // number of tables offered (0 when there is none). Once stopped() says the scan was stopped,
    // the EIT tables not offered yet are not offered (nor called absent).
    virtual int offerHeldTables(const std::function<bool()>& stopped) { (void)stopped; return 0; }
    // An EIT table of the service reached no listener (the scan was stopped before the searcher
    // handed it on): its EIT may have come, and is never called absent.
    virtual void eitNotHandedOn(uint16_t /*transportStreamId*/, uint16_t /*serviceId*/) {}
    // The PMT of the program was not asked for (the scan was stopped before the searcher came to
    // it): it may have come unseen, and is never called missing (pmtNotAsked of the SI cache).
    virtual void pmtNotAsked(uint16_t /*programNumber*/) {}
    // The program's PMT of that version, carried on pid, reached the tables (the searcher handed
    // it to its listeners): what the scan read of the program says so (pmtTaken of the SI cache).
    virtual void pmtTaken(uint16_t /*programNumber*/, uint16_t /*pid*/, uint8_t /*version*/) {}
    // End of a stopped input: the PMT the SI cache holds whole of every program a PAT version of
    // the input listed on the PID that carried it (the part read carried it), that the tables do
    // not hold yet, asked for or not, is delivered to sink with label as sinkArg, each once, as
    // long as those delivered weigh at most `items` (StopAllowance::tableItems: what the tables'
    // share of the allowance after the Stop has left), so that the tables take what was read,
    // however far the taking had come; the number delivered.
    virtual int offerPmtsNotTaken(TableSink* /*sink*/, void* /*label*/, uint64_t /*items*/) { return 0; }
    // Writes up to max bouquet_ids of the complete BATs into out; -1 without a cache.
    virtual int listBouquetIds(uint16_t* out, int max, int* count) = 0;

    // Receiver-profile settings; 0.
    virtual int setProfile(uint32_t value) = 0;
    virtual int setCountry(uint32_t value) = 0;
    virtual int setLanguage(uint32_t value) = 0;
    virtual int setPrivateSi(uint32_t value) = 0;
    virtual int clearPrivateSi() = 0;
    virtual int setEitSchedule(uint8_t on) = 0;

    // The end of an input is an ordered drain: returns once every section the demultiplexer has
    // routed before the call has passed the dispatch threads and the SI cache, and every table
    // those sections completed has been delivered into its sink. 0, or -1 when the database cannot
    // tell (the caller then falls back to waiting for the deliveries to stop).
    virtual int drain() = 0;
};

}  // namespace orv
