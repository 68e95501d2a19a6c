/*
 * Builds the SI cache with its helpers, ties it to the tuner and demultiplexer, and turns typed SI
 * calls into generic cache calls. Requests pass through request and fetches through fetch, which
 * add "no PID" to the table_id and extension; the EIT look-ups share findEit. The profile setters
 * go to the receiver profile and do not touch the cache. Construction and destruction follow a
 * fixed order, because the cache uses the filter opener and the early PMT store and is itself
 * registered with the tuner.
 */
#include "engine/core/sicache/CachedSIDatabase.h"

#include "engine/core/demux/TsDemux.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/core/scan/TsInputChain.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/core/sicache/EarlyPmtSections.h"
#include "engine/core/sicache/SICache.h"
#include "engine/core/sicache/SiFilterOpener.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

namespace {

// Lies outside the 16-bit range of a real extension, which is why extensions travel as int32_t:
// 0xFFFF widens to 65535 and stays distinct from -1.
constexpr int32_t kAny = -1;
constexpr int32_t kNoPid = -1;

}  // namespace

CachedSIDatabase::CachedSIDatabase(ReceiverProfile& profile, FilterFacility* facility, Platform* platform,
                                   TsInputChain* inputChain, SectionRecordList* records, MemoryPool* pool)
    : profile_(profile), facility_(facility), inputChain_(inputChain)
{
    // Comes before the cache, whose constructor takes a reference to the opener.
    opener_ = std::make_unique<SiFilterOpener>(facility);
    cache_ = std::make_unique<SICache>(profile, platform, pool, *opener_, records);
    // Only demultiplexer 0 is used. Without an input chain or that demultiplexer, earlyPmts_ stays
    // null and the cache is given no router to read PMTs from.
    if (TsDemux* demux = inputChain_ != nullptr ? inputChain_->getDemux(0) : nullptr) {
        earlyPmts_ = std::make_unique<EarlyPmtSections>(&demux->router(), demux->registry().monitor());
        cache_->setEarlyPmts(earlyPmts_.get());
        // The PMTs of the listed programs come from the router's own assemblers.
        cache_->readPmtsFrom(&demux->router());
    }
    // Registration comes last, so that a tuner callback finds the cache already connected to its
    // PMT sources.
    if (inputChain_ != nullptr && inputChain_->frontend() != nullptr)
        inputChain_->frontend()->addListener(cache_.get());
}

CachedSIDatabase::~CachedSIDatabase()
{
    // The tuner has to let go of the cache before the cache is destroyed, or it would keep a
    // dangling pointer. The input chain must therefore outlive this object.
    if (inputChain_ != nullptr && inputChain_->frontend() != nullptr)
        inputChain_->frontend()->removeListener(cache_.get());
    // The cache goes first because it holds a pointer to earlyPmts_ and a reference to the opener.
    cache_.reset();
    earlyPmts_.reset();
    opener_.reset();
}

TableRequest* CachedSIDatabase::request(uint8_t tableId, int32_t extension, uint16_t mode, TableSink* sink,
                                        void* sinkArg)
{
    // A null result also stands for a missing cache, so callers have to check it before using the
    // request.
    return cache_ ? cache_->requestTable(tableId, extension, kNoPid, mode, sink, sinkArg) : nullptr;
}

const RingEntry* CachedSIDatabase::fetch(uint8_t tableId, int32_t extension, uint16_t mode)
{
    return cache_ ? cache_->getTable(tableId, extension, kNoPid, mode) : nullptr;
}

TableRequest* CachedSIDatabase::requestPat(uint16_t mode, TableSink* sink, void* sinkArg)
{
    return request(0x00, kAny, mode, sink, sinkArg);
}
// The table_id_extension of a PMT section is its program_number, so the number selects the
// sub-table directly.
TableRequest* CachedSIDatabase::requestPmt(uint16_t programNumber, uint16_t mode, TableSink* sink, void* sinkArg)
{
    return request(0x02, programNumber, mode, sink, sinkArg);
}
TableRequest* CachedSIDatabase::requestCat(uint16_t mode, TableSink* sink, void* sinkArg)
{
    return request(0x01, kAny, mode, sink, sinkArg);
}
// A TDT section has no table_id_extension, so there is nothing to select by; the same holds for
// the TOT.
TableRequest* CachedSIDatabase::requestTdt(uint16_t mode, TableSink* sink, void* sinkArg)
{
    return request(0x70, kAny, mode, sink, sinkArg);
}
TableRequest* CachedSIDatabase::requestTot(uint16_t mode, TableSink* sink, void* sinkArg)
{
    return request(0x73, kAny, mode, sink, sinkArg);
}
TableRequest* CachedSIDatabase::requestSdtActual(uint16_t mode, TableSink* sink, void* sinkArg)
{
    return request(0x42, kAny, mode, sink, sinkArg);
}
// The signed parameter lets a caller pass -1, the value of kAny, where getSdtOther with its 16-bit
// parameter can name one transport stream only.
TableRequest* CachedSIDatabase::requestSdtOther(int32_t transportStreamId, uint16_t mode, TableSink* sink,
                                                void* sinkArg)
{
    return request(0x46, transportStreamId, mode, sink, sinkArg);
}
TableRequest* CachedSIDatabase::requestNitActual(uint16_t mode, TableSink* sink, void* sinkArg)
{
    return request(0x40, kAny, mode, sink, sinkArg);
}
TableRequest* CachedSIDatabase::requestNitOther(int32_t networkId, uint16_t mode, TableSink* sink, void* sinkArg)
{
    return request(0x41, networkId, mode, sink, sinkArg);
}
TableRequest* CachedSIDatabase::requestBat(uint16_t bouquetId, uint16_t mode, TableSink* sink, void* sinkArg)
{
    return request(0x4A, bouquetId, mode, sink, sinkArg);
}
// Differs from requestBat in the parameter type alone: -1 can be passed here for an unspecified
// bouquet, while requestBat has to name one.
TableRequest* CachedSIDatabase::requestBats(int32_t bouquetId, uint16_t mode, TableSink* sink, void* sinkArg)
{
    return request(0x4A, bouquetId, mode, sink, sinkArg);
}

// The getters use the same table_id and extension pairs as the matching requests, so a change to
// one of these pairs has to be made in both places.
const RingEntry* CachedSIDatabase::getPat(uint16_t mode) { return fetch(0x00, kAny, mode); }
const RingEntry* CachedSIDatabase::getPmt(uint16_t programNumber, uint16_t mode) { return fetch(0x02, programNumber, mode); }
const RingEntry* CachedSIDatabase::getCat(uint16_t mode) { return fetch(0x01, kAny, mode); }
const RingEntry* CachedSIDatabase::getTdt(uint16_t mode) { return fetch(0x70, kAny, mode); }
const RingEntry* CachedSIDatabase::getTot(uint16_t mode) { return fetch(0x73, kAny, mode); }
const RingEntry* CachedSIDatabase::getSdtActual(uint16_t mode) { return fetch(0x42, kAny, mode); }
const RingEntry* CachedSIDatabase::getNitActual(uint16_t mode) { return fetch(0x40, kAny, mode); }
const RingEntry* CachedSIDatabase::getBat(uint16_t bouquetId, uint16_t mode) { return fetch(0x4A, bouquetId, mode); }
const RingEntry* CachedSIDatabase::getSdtOther(uint16_t transportStreamId, uint16_t mode)
{
    return fetch(0x46, transportStreamId, mode);
}

EitTable* CachedSIDatabase::findEit(uint8_t kind, uint16_t mode, uint16_t originalNetworkId,
                                    uint16_t transportStreamId, uint16_t serviceId)
{
    // Mode 3 gives null without asking the cache; the other modes are treated alike, as mode is
    // not passed on.
    if (mode == 3 || !cache_)
        return nullptr;
    std::unique_ptr<TableObject> table = cache_->findEit(kind, originalNetworkId, transportStreamId, serviceId);
    auto* eit = dynamic_cast<EitTable*>(table.get());
    // Ownership moves to the caller only when the cast succeeds. A table of another type stays
    // with the unique_ptr and is freed on return, and a null table simply yields null.
    if (eit != nullptr)
        table.release();
    return eit;
}

// This and the next two differ only in the kind handed to findEit; the caller owns the table
// returned by each.
EitTable* CachedSIDatabase::findEitKind2(uint16_t mode, uint16_t originalNetworkId, uint16_t transportStreamId,
                                         uint16_t serviceId)
{
    return findEit(2, mode, originalNetworkId, transportStreamId, serviceId);
}
EitTable* CachedSIDatabase::findEitKind0(uint16_t mode, uint16_t originalNetworkId, uint16_t transportStreamId,
                                         uint16_t serviceId)
{
    return findEit(0, mode, originalNetworkId, transportStreamId, serviceId);
}
EitTable* CachedSIDatabase::findEitKind1(uint16_t mode, uint16_t originalNetworkId, uint16_t transportStreamId,
                                         uint16_t serviceId)
{
    return findEit(1, mode, originalNetworkId, transportStreamId, serviceId);
}

EitTableWalk* CachedSIDatabase::eitTables() { return cache_ ? cache_->eitTables() : nullptr; }

int CachedSIDatabase::offerHeldTables(const std::function<bool()>& stopped)
{
    // Without a cache the result is 0, the same as for offerPmtsNotTaken, whereas listBouquetIds
    // and drain report -1.
    return cache_ ? cache_->offerHeldTables(stopped) : 0;
}

void CachedSIDatabase::eitNotHandedOn(uint16_t transportStreamId, uint16_t serviceId)
{
    if (cache_)
        cache_->eitNotHandedOn(transportStreamId, serviceId);
}

void CachedSIDatabase::pmtNotAsked(uint16_t programNumber)
{
    if (cache_)
        cache_->pmtNotAsked(programNumber);
}

void CachedSIDatabase::pmtTaken(uint16_t programNumber, uint16_t pid, uint8_t version)
{
    if (cache_)
        cache_->pmtTaken(programNumber, pid, version);
}

int CachedSIDatabase::offerPmtsNotTaken(TableSink* sink, void* label, uint64_t items)
{
    return cache_ ? cache_->offerPmtsNotTaken(sink, label, items) : 0;
}

int CachedSIDatabase::listBouquetIds(uint16_t* out, int max, int* count)
{
    // The extension of a BAT section is its bouquet_id, so listing the extensions of 0x4A lists
    // the bouquets. Without a cache, out and count are left unwritten.
    return cache_ ? cache_->listExtensions(0x4A, out, max, count) : -1;
}

// The comma operator runs the setter, drops whatever it gives and returns 0, so the result of
// these six calls says nothing about whether the value was accepted.
int CachedSIDatabase::setProfile(uint32_t value) { return profile_.setProfile(value), 0; }
int CachedSIDatabase::setCountry(uint32_t value) { return profile_.setCountry(value), 0; }
int CachedSIDatabase::setLanguage(uint32_t value) { return profile_.setLanguage(value), 0; }
int CachedSIDatabase::setPrivateSi(uint32_t value) { return profile_.setPrivateSi(value), 0; }
int CachedSIDatabase::clearPrivateSi() { return profile_.clearPrivateSi(), 0; }
int CachedSIDatabase::setEitSchedule(uint8_t on) { return profile_.setEitSchedule(on), 0; }

int CachedSIDatabase::drain()
{
    if (!cache_)
        return -1;
    // A stopped input's routing ends as the reset takes effect on the demux read thread: the
    // sections of the last packets routed are in the filters once it has.
    if (inputChain_ != nullptr && inputChain_->packetRing() != nullptr)
        inputChain_->packetRing()->waitResetTaken(std::chrono::milliseconds(timing::readerStopLimit.ms()));
    // The wait above has a time limit and its outcome is not looked at, so the cache is drained
    // even if the reset was not taken in time. Without a facility the cache gets a null filter
    // manager.
    return cache_->drain(facility_ != nullptr ? &facility_->manager() : nullptr);
}

}  // namespace orv
