#include "engine/core/sicache/SICache.h"

#include <algorithm>
#include <map>
#include <thread>

#include "engine/core/demux/PacketRouter.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/filters/SectionAccessor.h"
#include "engine/core/filters/SectionRecordList.h"
#include "engine/core/common/StreamClock.h"
#include "engine/core/engine/StopAllowance.h"
#include "engine/core/runtime/Platform.h"
#include "engine/core/runtime/Thread.h"
#include "engine/core/sicache/EarlyPmtSections.h"
#include "engine/core/sicache/EitCollector.h"
#include "engine/core/sicache/SubTableCollector.h"
#include "engine/core/sicache/TableCollectors.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/sicache/PendingTableListener.h"
#include "engine/core/sicache/ProgramListing.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/core/sicache/SiFilterOpener.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/SectionReader.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

constexpr uint8_t kPat = 0x00;
constexpr uint8_t kPmt = 0x02;
constexpr uint8_t kEitPresentFollowing = 0x4E;
constexpr uint8_t kAit = 0x74;
constexpr uint8_t kRct = 0x76;
constexpr uint16_t kNoPid = 0x1FFF;
constexpr int32_t kProgramGone = 2;

// Units of timing::tableFetchUnit a blocking fetch waits for a table of that table_id.
int fetchLimit(uint8_t tableId)
{
    switch (tableId) {
    case 0x00: case 0x01: case 0x4E: case 0x4F:
        return 3;
    case 0x40: case 0x46: case 0x4A: case 0x70: case 0x73:
        return 10;
    case 0x42:
        return 5;
    default:
        return 2;
    }
}

// The PID a request names, or 0x1FFF (none: the last routed) for -1 and out-of-range values.
uint16_t requestPid(int32_t pid)
{
    return pid >= 0 && pid < kNoPid ? static_cast<uint16_t>(pid) : kNoPid;
}

// Table_ids whose request with extension -1 delivers every sub-table once.
bool isEverySubTableRequest(uint8_t tableId, int32_t extension)
{
    return extension == -1 && (tableId == 0x4A || tableId == 0x46 || tableId == 0x41 || tableId == kAit);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Listeners

// Delivers one sub-table (and, unless once, its later versions) of one request.
class SICache::SubTableListener final : public PendingTableListener {
public:
    SubTableListener(SICache& cache, uint8_t tableId, int32_t extension, int32_t pid, TableSink* sink, void* sinkArg,
                     bool once)
        : cache_(cache), tableId_(tableId), extension_(extension), pid_(static_cast<uint16_t>(pid)), sink_(sink),
          sinkArg_(sinkArg), once_(once)
    {
    }

    int onComplete(uint16_t pid, uint8_t, int32_t extension, uint8_t privateIndicator) override
    {
        if (!isOwn(pid, extension, privateIndicator))
            return 1;
        if (state_ == kWaiting || (!once_ && !delivered_))
            deliver(privateIndicator);
        return 0;
    }

    int onNewVersion(uint16_t pid, uint8_t, int32_t extension, uint8_t privateIndicator) override
    {
        if (!isOwn(pid, extension, privateIndicator))
            return 1;
        if (state_ == kWaiting || !once_)
            deliver(privateIndicator);
        return 0;
    }

    // A request of one sub-table other than an RCT or AIT (whose PID decides as well) takes only
    // its extension's notifications.
    std::optional<int32_t> ownExtension() const override
    {
        if (extension_ == -1 || tableId_ == kRct || tableId_ == kAit)
            return std::nullopt;
        return extension_;
    }

    // A PMT request follows its program in each PAT the cache takes. The router reads the PMT PID
    // of every program the PAT lists: there is nothing to open. A program that moved to another
    // PID keeps the PMT delivered: it is the program's table whichever PID carried it, and the
    // same PMT on the new PID is a repetition of it (a new version, or other content, is
    // delivered as ever).
    int onPat(const PatTable& pat) override
    {
        if (tableId_ != kPmt)
            return 0;
        uint16_t pmtPid = 0;
        if (pat.findPmtPid(static_cast<uint16_t>(extension_), pmtPid) == 0)
            return 0;
        // The program is not in the PAT: the request waits for the program to come back. Only this
        // request waits again: the PMTs other requests were given are not offered again.
        if (state_ == kWaiting || delivered_) {
            cache_.router_.addListener(kPmt, extension_, this);
            state_ = kDelivered;
            delivered_ = false;
            cache_.deliverStatus(sink_, sinkArg_, this, kProgramGone);
        }
        return 0;
    }

    void release() override
    {
        closeOpened();
        delete this;
    }

    // A PMT request made while the cache holds a PAT looks its program up at once (one the PAT does
    // not list is gone); an RCT request opens its PID.
    void openAtRequest(const PatTable* pat)
    {
        if (tableId_ == kRct && pid_ < kNoPid) {
            cache_.opener_.open(pid_, kRct);
            openedPid_ = pid_;
        } else if (tableId_ == kPmt && pat != nullptr) {
            onPat(*pat);
        }
    }

private:
    static constexpr int kWaiting = 1;
    static constexpr int kDelivered = 2;

    bool isOwn(uint16_t pid, int32_t extension, uint8_t privateIndicator) const
    {
        // An AIT or RCT request is for its PID: the same extension on another PID is not its own.
        if ((tableId_ == kRct || tableId_ == kAit) && pid_ < kNoPid && pid != pid_)
            return false;
        if (extension_ == -1)
            return true;
        if (tableId_ == kRct && privateIndicator == 1)
            return pid == pid_;
        return extension == extension_;
    }

    void deliver(uint8_t privateIndicator)
    {
        if (tableId_ == kPat && !cache_.patVersionWhole())
            return;
        // An RCT request is for the RCT of its PID, whichever PID was routed last.
        std::unique_ptr<TableObject> table = cache_.router_.getTable(tableId_, extension_, privateIndicator, pid_);
        if (!table)
            return;
        cache_.deliverTable(sink_, sinkArg_, this, std::move(table));
        state_ = kDelivered;
        delivered_ = true;
    }

    void closeOpened()
    {
        if (openedPid_ < kNoPid)
            cache_.opener_.close(openedPid_, tableId_);
        openedPid_ = kNoPid;
    }

    SICache& cache_;
    uint8_t tableId_;
    int32_t extension_;
    uint16_t pid_;
    TableSink* sink_;
    void* sinkArg_;
    bool once_;
    uint16_t openedPid_ = kNoPid;
    int state_ = kWaiting;
    bool delivered_ = false;
};

// Every sub-table of one table_id (SDT other, NIT other, BAT, AIT), each version of each delivered
// once, as a sub-table listener delivers the versions of the one sub-table it asks for. It stays
// waiting for ever, so each new extension and each completion of a new version reaches it; a
// repetition of the version it delivered last for an extension is passed over.
class SICache::TableRequestListener final : public PendingTableListener {
public:
    TableRequestListener(SICache& cache, uint8_t tableId, int32_t pid, TableSink* sink, void* sinkArg)
        : cache_(cache), tableId_(tableId), pid_(static_cast<uint16_t>(pid)), sink_(sink), sinkArg_(sinkArg)
    {
        if (tableId_ == kAit && pid_ < kNoPid) {
            cache_.opener_.open(pid_, kAit);
            openedPid_ = pid_;
        }
    }

    int onComplete(uint16_t pid, uint8_t, int32_t extension, uint8_t) override { return take(pid, extension); }
    int onNewVersion(uint16_t pid, uint8_t, int32_t extension, uint8_t) override { return take(pid, extension); }
    int onPat(const PatTable&) override { return 0; }

    void release() override
    {
        if (openedPid_ < kNoPid)
            cache_.opener_.close(openedPid_, tableId_);
        delete this;
    }

private:
    int take(uint16_t pid, int32_t extension)
    {
        if (tableId_ == kAit && pid != pid_)
            return 1;
        // The version the collector holds for the extension now: a new one, or the held one
        // repeated.
        const int version = cache_.router_.heldVersion(tableId_, extension, pid);
        const auto key = static_cast<uint32_t>(extension);
        const auto found = delivered_.find(key);
        if (found != delivered_.end() && found->second == version)
            return 1;
        if (std::unique_ptr<TableObject> table = cache_.router_.getTable(tableId_, extension, 0, pid))
            cache_.deliverTable(sink_, sinkArg_, this, std::move(table));
        delivered_[key] = version;
        return 1;
    }

    SICache& cache_;
    uint8_t tableId_;
    uint16_t pid_;
    TableSink* sink_;
    void* sinkArg_;
    uint16_t openedPid_ = kNoPid;
    // The version delivered last, by extension.
    std::map<uint32_t, int> delivered_;
};

// The EIT present/following of one service.
class SICache::TableReadyListener final : public PendingTableListener {
public:
    TableReadyListener(SICache& cache, uint8_t kind, uint16_t originalNetworkId, uint16_t transportStreamId,
                       uint16_t serviceId, TableSink* sink, void* sinkArg, bool once)
        : cache_(cache), kind_(kind), originalNetworkId_(originalNetworkId), transportStreamId_(transportStreamId),
          serviceId_(serviceId), sink_(sink), sinkArg_(sinkArg), once_(once)
    {
        ++cache_.eitListeners_;
    }
    ~TableReadyListener() override { --cache_.eitListeners_; }

    int onComplete(uint16_t, uint8_t, int32_t extension, uint8_t) override
    {
        if (extension != serviceId_)
            return 1;
        if (state_ == kWaiting || (!once_ && !delivered_))
            deliver();
        return 0;
    }

    int onNewVersion(uint16_t, uint8_t, int32_t extension, uint8_t) override
    {
        if (extension != serviceId_)
            return 1;
        if (state_ == kWaiting || !once_)
            deliver();
        return 0;
    }

    // A present/following request is handed its service's table as held when one of its two
    // sections did not come; it goes on waiting for the whole table.
    int onHeld(uint16_t transportStreamId, uint16_t serviceId) override
    {
        if (transportStreamId != transportStreamId_ || serviceId != serviceId_ || kind_ != 0 || once_)
            return 1;
        if (std::unique_ptr<TableObject> table =
                cache_.router_.getEit(originalNetworkId_, transportStreamId_, serviceId_, kHeld))
            cache_.deliverTable(sink_, sinkArg_, this, std::move(table));
        return 0;
    }

    int onPat(const PatTable&) override { return 0; }
    void release() override { delete this; }

private:
    static constexpr int kWaiting = 1;
    static constexpr int kDelivered = 2;
    // The EIT collector's kind of a present/following table as held.
    static constexpr uint8_t kHeld = 1;

    void deliver()
    {
        std::unique_ptr<TableObject> table =
            cache_.router_.getEit(originalNetworkId_, transportStreamId_, serviceId_, kind_);
        if (!table)
            return;
        cache_.deliverTable(sink_, sinkArg_, this, std::move(table));
        state_ = kDelivered;
        delivered_ = true;
    }

    SICache& cache_;
    uint8_t kind_;
    uint16_t originalNetworkId_;
    uint16_t transportStreamId_;
    uint16_t serviceId_;
    TableSink* sink_;
    void* sinkArg_;
    bool once_;
    int state_ = kWaiting;
    bool delivered_ = false;
};

// Takes every PAT version of the input as the cache's copy and re-aims the PMT requests.
class SICache::PatListener final : public PendingTableListener {
public:
    explicit PatListener(SICache& cache) : cache_(cache) {}
    int onComplete(uint16_t, uint8_t, int32_t, uint8_t) override
    {
        cache_.takePat();
        return 0;
    }
    int onNewVersion(uint16_t, uint8_t, int32_t, uint8_t) override
    {
        cache_.takePat();
        return 0;
    }
    int onPat(const PatTable&) override { return 0; }
    void release() override {}

private:
    SICache& cache_;
};

// Shows each PMT to the current starter (the private-SI runner opens PIDs from them).
class SICache::PmtListener final : public PendingTableListener {
public:
    explicit PmtListener(SICache& cache) : cache_(cache) {}
    int onComplete(uint16_t, uint8_t, int32_t extension, uint8_t) override
    {
        if (cache_.starter_ == nullptr)
            return 1;
        std::unique_ptr<TableObject> table = cache_.router_.getTable(kPmt, extension, 0);
        auto* pmt = dynamic_cast<PmtTable*>(table.get());
        if (pmt == nullptr)
            return 1;
        return cache_.starter_->onPmt(*pmt) == 0 ? 0 : 1;
    }
    int onNewVersion(uint16_t, uint8_t, int32_t, uint8_t) override { return 0; }
    int onPat(const PatTable&) override { return 0; }
    void release() override {}

private:
    SICache& cache_;
};

// The handle a request returns.
class SICache::Request final : public TableRequest {
public:
    Request(SICache& cache, PendingTableListener* listener, uint8_t tableId, int32_t extension)
        : cache_(cache), listener_(listener), tableId_(tableId), extension_(extension)
    {
    }
    int cancel() override
    {
        if (listener_ != nullptr)
            cache_.cancel(listener_, tableId_, extension_);
        listener_ = nullptr;
        return 0;
    }
    void release() override { delete this; }

private:
    SICache& cache_;
    PendingTableListener* listener_;
    uint8_t tableId_;
    int32_t extension_;
};

// The sink of blocking fetches: the cache's own ring queue.
class SICache::RingSink final : public TableSink {
public:
    explicit RingSink(RingQueue& ring) : ring_(ring) {}
    int deliverTable(void* sinkArg, void* source, TableObject* table) override
    {
        if (ring_.push(sinkArg, source, table) == 0)
            return 0;
        table->release();
        return -1;
    }
    int deliverStatus(void* sinkArg, void* source, int32_t status) override
    {
        return ring_.pushAlt(sinkArg, source, status);
    }

private:
    RingQueue& ring_;
};

// ---------------------------------------------------------------------------------------------
// The cache

SICache::SICache(ReceiverProfile& profile, Platform* platform, MemoryPool* pool, SiFilterOpener& opener,
                 SectionRecordList* records, bool startThread)
    : profile_(profile),
      opener_(opener),
      records_(records),
      router_(
          pool, &profile,
          [this](const RoutedSection&, bool newVersion, bool previousIncomplete) {
              if (records_ != nullptr && currentSection_ != nullptr)
                  records_->add(newVersion ? 1 : 0, previousIncomplete ? 1 : 0, currentSection_);
          },
          this),
      policy_(profile, opener),
      patListener_(std::make_unique<PatListener>(*this)),
      pmtListener_(std::make_unique<PmtListener>(*this)),
      fetchSink_(std::make_unique<RingSink>(fetchRing_)),
      queue_(128),
      inlineQueue_(128)
{
    installTableCollectors(router_, &profile_);
    // The PMTs are kept by program in the PMT store, not in the pool of the other tables.
    auto pmtCollector = std::make_unique<SubTableCollector>(pmtStore_, router_.recordHook(), router_.buildContext());
    pmtCollector_ = pmtCollector.get();
    router_.installCollector({kPmt}, std::move(pmtCollector));
    pmtStore_.setOnRefused([this](uint16_t programNumber) { programs_.pmtNotKept(programNumber); });
    router_.addListener(kPat, -1, patListener_.get());
    router_.addListener(kPmt, -1, pmtListener_.get());
    starter_ = &policy_.select();
    opener_.setDestination(&queue_);
    if (!startThread)
        return;
    auto entry = [this] { threadLoop(); };
    thread_ = platform != nullptr ? platform->newThread("SICache", entry, 4096) : Thread::start("SICache", entry, 4096);
}

SICache::~SICache()
{
    stopping_.store(true);
    queue_.close();
    if (thread_)
        thread_->join();
    // The router's assemblers hand their sections here: they go first.
    readPmtsFrom(nullptr);
    // The filters tell this cache's queue: they go first.
    opener_.closeAll();
    opener_.clearDestination();
    inlineQueue_.close();
    std::lock_guard lock(lock_);
    for (PendingTableListener* listener : pending_.inOrder())
        listener->release();
    pending_.clear();
    for (Delivery& delivery : outbox_) {
        if (delivery.table != nullptr)
            delivery.table->release();
    }
    outbox_.clear();
}

bool SICache::onCacheThread() const
{
    return threadId_.load() == std::this_thread::get_id();
}

void SICache::deliverTable(TableSink* sink, void* sinkArg, PendingTableListener* source,
                           std::unique_ptr<TableObject> table)
{
    if (sink == nullptr || !table)
        return;
    // Where the section that completed it was: the routing of it is under way.
    if (auto* placed = dynamic_cast<SectionTable*>(table.get()); placed != nullptr && clock_ != nullptr &&
                                                                  !placed->streamPosition())
        placed->placeAt(streamPosition());
    outbox_.push_back(Delivery{sink, sinkArg, source, table.release(), 0});
}

void SICache::deliverStatus(TableSink* sink, void* sinkArg, PendingTableListener* source, int32_t status)
{
    if (sink == nullptr)
        return;
    outbox_.push_back(Delivery{sink, sinkArg, source, nullptr, status});
}

void SICache::flushDeliveries()
{
    std::lock_guard order(deliveryMutex_);
    std::vector<TableDelivery> tables;
    for (;;) {
        std::vector<Delivery> batch;
        {
            std::lock_guard lock(lock_);
            batch.swap(outbox_);
        }
        if (batch.empty())
            return;
        // The tables of one sink that come one after another go over in one step.
        for (size_t i = 0; i < batch.size();) {
            const Delivery& first = batch[i];
            if (first.table == nullptr) {
                first.sink->deliverStatus(first.sinkArg, first.source, first.status);
                ++i;
                continue;
            }
            tables.clear();
            for (; i < batch.size() && batch[i].table != nullptr && batch[i].sink == first.sink; ++i)
                tables.push_back({batch[i].sinkArg, batch[i].source, batch[i].table});
            first.sink->deliverTables(tables);
        }
    }
}

PendingTableListener* SICache::makeListener(uint8_t tableId, int32_t extension, int32_t pid, TableSink* sink,
                                            void* sinkArg, bool once)
{
    if (isEverySubTableRequest(tableId, extension))
        return new TableRequestListener(*this, tableId, pid, sink, sinkArg);
    auto* listener = new SubTableListener(*this, tableId, extension, pid, sink, sinkArg, once);
    listener->openAtRequest(patCopy_.get());
    return listener;
}

void SICache::registerListener(uint8_t tableId, int32_t extension, PendingTableListener* listener)
{
    // One that no collector takes is never notified, but its request stands all the same.
    router_.addListener(tableId, extension, listener);
    pending_.append(listener);
}

bool SICache::patVersionWhole()
{
    return router_.hasTable(kPat, -1);
}

void SICache::takePat()
{
    if (!patVersionWhole())
        return;
    std::unique_ptr<TableObject> table = router_.getTable(kPat, -1, 0);
    auto* pat = dynamic_cast<PatTable*>(table.get());
    if (pat == nullptr)
        return;
    table.release();
    patCopy_.reset(pat);
    patVersions_.onWhole(patCopy_->getVersionNumber());
    const std::vector<ListedProgram> listed = notePrograms(*patCopy_);
    // The input's first whole PAT judges what came of the PMTs before it (later ones change
    // nothing there).
    if (early_ != nullptr)
        early_->judge(listed);
    if (starter_ != nullptr)
        starter_->onPat(*patCopy_);
    // A listener may re-register with its collector here, never with this list.
    for (PendingTableListener* listener : pending_.inOrder())
        listener->onPat(*patCopy_);
}

uint64_t SICache::streamPosition() const
{
    return clock_ != nullptr ? clock_->position() : 0;
}

std::vector<ListedProgram> SICache::notePrograms(PatTable& pat)
{
    std::vector<ListedProgram> programs;
    EntryIterator<PatProgram>* loop = pat.getProgramLoop();
    while (loop != nullptr && loop->hasNext()) {
        const PatProgram* program = loop->next();
        if (program != nullptr && program->getProgramNumber() != 0)
            programs.push_back({program->getProgramNumber(), program->getPid(), 0});
    }
    const std::vector<ListedProgram> listed = programs_.list(programs, streamPosition());
    std::vector<uint16_t> numbers;
    numbers.reserve(listed.size());
    pmtPids_.clear();
    for (const ListedProgram& program : listed) {
        numbers.push_back(program.programNumber);
        pmtPids_.push_back(program.pmtPid);
        if (CollectedSectionSet* held = pmtCollector_->findSet(program.programNumber))
            held->setListedPid(program.pmtPid);
    }
    pmtStore_.setListed(numbers);
    // From the next packet on the router reads the PMT PIDs of exactly these programs.
    if (pmtRouter_ != nullptr)
        pmtRouter_->assembleSectionsOf(pmtPids_);
    if (listing_ != nullptr)
        listing_->onProgramsListed(listed);
    return listed;
}

int SICache::handOnEarlyPmts()
{
    // Asked after every pump of sections: nothing to lock for while none waits.
    if (early_ == nullptr || !early_->anyDue())
        return 0;
    int handed = 0;
    {
        std::lock_guard lock(lock_);
        handed = routeEarlyPmts();
    }
    flushDeliveries();
    return handed;
}

int SICache::routeEarlyPmts()
{
    if (early_ == nullptr)
        return 0;
    int handed = 0;
    // Programs in order; each section once, whatever its routing sets off.
    for (const EarlyPmt& pmt : early_->takeDue()) {
        uint16_t pid = 0;
        if (patCopy_ == nullptr || patCopy_->findPmtPid(pmt.programNumber, pid) != 0 || pid != pmt.pid)
            continue;
        // What the watch's bounds turned away was read all the same: never "not sent".
        if (pmt.notKept)
            programs_.pmtNotKept(pmt.programNumber);
        if (pmt.damaged)
            programs_.pmtSectionDamaged(pmt.pid, pmt.programNumber);
        if (pmt.read)
            programs_.pmtSectionRead(pmt.pid, pmt.programNumber);
        if (pmt.sections.empty() || router_.hasTable(kPmt, pmt.programNumber))
            continue;
        for (const std::vector<uint8_t>& section : pmt.sections)
            routeBytesLocked(section, pmt.pid);
        ++handed;
    }
    return handed;
}

void SICache::noteDamaged(std::span<const uint8_t> bytes, uint16_t pid)
{
    const RoutedSection header = RoutedSection::parse(bytes, pid);
    // Too short for its program_number, it names none.
    if (header.tableId == kPmt && header.sectionSyntaxIndicator == 1 && bytes.size() >= 5)
        programs_.pmtSectionDamaged(pid, header.tableIdExtension);
}

void SICache::setStreamClock(const StreamClock* clock)
{
    std::lock_guard lock(lock_);
    clock_ = clock;
    router_.setStreamClock(clock);
}

void SICache::setProgramListingListener(ProgramListingListener* listener)
{
    std::lock_guard lock(lock_);
    listing_ = listener;
}

void SICache::setEarlyPmts(EarlyPmtSections* early)
{
    std::lock_guard lock(lock_);
    early_ = early;
    if (early_ != nullptr)
        early_->setKeptBytes(pmtStore_.bytes());
}

void SICache::readPmtsFrom(PacketRouter* router)
{
    std::lock_guard lock(lock_);
    if (pmtRouter_ != nullptr) {
        // Its assemblers hold this cache as their sink: they go before it is taken off.
        pmtRouter_->assembleSectionsOf({});
        pmtRouter_->setSectionSink(nullptr);
    }
    pmtRouter_ = router;
    if (pmtRouter_ != nullptr)
        pmtRouter_->setSectionSink(this);
    routerSections_.clear();
}

void SICache::onRouterSection(uint16_t pid, const uint8_t* section, uint32_t length, uint8_t crcOk)
{
    if (section == nullptr || length == 0)
        return;
    const bool first = routerSections_.push(pid, {section, length}, crcOk);
    // Routed inline by the demux read thread's pump; else the thread is woken for the first that
    // waits (it routes every one waiting after each message, so a full queue loses no wake).
    if (first && !inline_.load(std::memory_order_acquire))
        queue_.push(nullptr, kRouterSectionsMessage);
}

void SICache::noteReadLocked(const RoutedSection& section)
{
    // What a receiver takes: a current section of the section syntax (its CRC checked already).
    if (section.tableId == kPmt && section.currentNextIndicator == 1 && section.sectionSyntaxIndicator == 1)
        programs_.pmtSectionRead(section.pid, section.tableIdExtension);
}

void SICache::routeRouterSectionsLocked()
{
    routerSections_.takeInto(routing_);
    for (size_t i = 0; i < routing_.size(); ++i) {
        const SectionQueue::Section section = routing_[i];
        // A PID the SI side filters itself gives its sections from that filter alone.
        if (opener_.isOpen(section.pid))
            continue;
        // A section whose CRC failed is not one a receiver would take.
        if (section.crcOk == 0) {
            crcFailures_.fetch_add(1, std::memory_order_relaxed);
            noteDamaged(section.bytes, section.pid);
            continue;
        }
        routeBytesLocked(section.bytes, section.pid);
    }
}

std::optional<uint64_t> SICache::msSinceProgramNamed(uint16_t programNumber)
{
    std::lock_guard lock(lock_);
    const ProgramsRead::Program program = programs_.of(programNumber);
    if (!program.listed || clock_ == nullptr)
        return std::nullopt;
    return clock_->msSince(program.since);
}

std::optional<PatNotWhole> SICache::patVersionNotWhole()
{
    std::lock_guard lock(lock_);
    std::optional<PatNotWhole> notWhole = patVersions_.notWhole();
    if (notWhole && clock_ != nullptr)
        notWhole->ranMs = clock_->msSince(notWhole->since);
    return notWhole;
}

ShortSections SICache::shortSections()
{
    std::lock_guard lock(lock_);
    return shortSections_;
}

std::vector<SectionCountChanges> SICache::sectionCountChanges()
{
    std::lock_guard lock(lock_);
    return router_.sectionCountChanges();
}

std::vector<ContentChanges> SICache::contentChanges()
{
    std::lock_guard lock(lock_);
    return router_.contentChanges();
}

TableRequest* SICache::requestTable(uint8_t tableId, int32_t extension, int32_t pid, uint16_t mode, TableSink* sink,
                                    void* sinkArg)
{
    TableRequest* request = nullptr;
    {
        std::lock_guard lock(lock_);
        // An AIT or RCT is looked up on the requested PID (several PIDs carry one extension).
        const uint16_t onPid = requestPid(pid);
        if (mode != 3 && router_.hasTable(tableId, extension, onPid)) {
            if (std::unique_ptr<TableObject> table = router_.getTable(tableId, extension, 0, onPid)) {
                deliverTable(sink, sinkArg, nullptr, std::move(table));
                request = new Request(*this, nullptr, tableId, extension);
            }
        }
        if (request == nullptr && mode != 0) {
            PendingTableListener* listener = makeListener(tableId, extension, pid, sink, sinkArg, false);
            registerListener(tableId, extension, listener);
            request = new Request(*this, listener, tableId, extension);
        }
    }
    flushDeliveries();
    return request;
}

TableRequest* SICache::requestEit(uint8_t kind, uint16_t originalNetworkId, uint16_t transportStreamId,
                                  uint16_t serviceId, uint16_t mode, TableSink* sink, void* sinkArg)
{
    TableRequest* request = nullptr;
    {
        std::lock_guard lock(lock_);
        if (mode != 3) {
            if (std::unique_ptr<TableObject> table =
                    router_.getEit(originalNetworkId, transportStreamId, serviceId, kind)) {
                deliverTable(sink, sinkArg, nullptr, std::move(table));
                request = new Request(*this, nullptr, kEitPresentFollowing, serviceId);
            }
        }
        EitCollector* collector = eitCollector();
        if (request == nullptr && mode != 0 && sink != nullptr && collector != nullptr &&
            eitListeners_ >= collector->limits().services) {
            // As many services' present/following are asked for as the stores keep services: every
            // request more would cost each EIT section and each cancel a look at all of them.
            collector->noteUnasked(transportStreamId, serviceId);
        } else if (request == nullptr && mode != 0 && sink != nullptr) {
            auto* listener = new TableReadyListener(*this, kind, originalNetworkId, transportStreamId, serviceId,
                                                    sink, sinkArg, false);
            registerListener(kEitPresentFollowing, 0xFFFF, listener);
            request = new Request(*this, listener, kEitPresentFollowing, 0xFFFF);
        }
    }
    flushDeliveries();
    return request;
}

TableRequest* SICache::subscribe(uint8_t tableId, int32_t extension, int32_t pid, TableSink* sink, void* sinkArg)
{
    if (sink == nullptr)
        return nullptr;
    std::lock_guard lock(lock_);
    PendingTableListener* listener = makeListener(tableId, extension, pid, sink, sinkArg, false);
    registerListener(tableId, extension, listener);
    return new Request(*this, listener, tableId, extension);
}

void SICache::cancel(PendingTableListener* listener, uint8_t tableId, int32_t extension)
{
    std::vector<TableObject*> undelivered;
    {
        std::lock_guard lock(lock_);
        router_.removeListener(tableId, extension, listener);
        pending_.erase(listener);
        std::erase_if(outbox_, [&](const Delivery& delivery) {
            if (delivery.source != listener)
                return false;
            if (delivery.table != nullptr)
                undelivered.push_back(delivery.table);
            return true;
        });
        listener->release();
    }
    for (TableObject* table : undelivered)
        table->release();
    // A delivery of this listener already being handed over finishes before cancel returns.
    std::lock_guard order(deliveryMutex_);
}

const RingEntry* SICache::waitForDelivery(PendingTableListener* listener, uint8_t tableId, int32_t extension,
                                          int limit)
{
    flushDeliveries();
    std::optional<RingEntry> entry;
    // On the cache's own thread nothing else would deliver: look once, never wait.
    const auto waitMs = onCacheThread() ? 0 : static_cast<int>(limit * timing::tableFetchUnit.ms());
    entry = fetchRing_.pop(waitMs);
    cancel(listener, tableId, extension);
    if (!entry)
        return nullptr;
    fetchEntry_ = *entry;
    return &fetchEntry_;
}

const RingEntry* SICache::getTable(uint8_t tableId, int32_t extension, int32_t pid, uint16_t mode)
{
    std::lock_guard fetch(fetchMutex_);
    PendingTableListener* listener = nullptr;
    {
        std::lock_guard lock(lock_);
        const uint16_t onPid = requestPid(pid);
        if (mode != 3 && router_.hasTable(tableId, extension, onPid)) {
            if (std::unique_ptr<TableObject> table = router_.getTable(tableId, extension, 0, onPid)) {
                resultEntry_ = RingEntry{0, nullptr, this, table.release()};
                return &resultEntry_;
            }
        }
        if (mode == 0)
            return nullptr;
        fetchRing_.clear();
        listener = makeListener(tableId, extension, pid, fetchSink_.get(), nullptr, true);
        registerListener(tableId, extension, listener);
    }
    return waitForDelivery(listener, tableId, extension, fetchLimit(tableId));
}

const RingEntry* SICache::getEit(uint8_t kind, uint16_t originalNetworkId, uint16_t transportStreamId,
                                 uint16_t serviceId, uint16_t mode)
{
    std::lock_guard fetch(fetchMutex_);
    PendingTableListener* listener = nullptr;
    {
        std::lock_guard lock(lock_);
        if (mode != 3) {
            if (std::unique_ptr<TableObject> table =
                    router_.getEit(originalNetworkId, transportStreamId, serviceId, kind)) {
                resultEntry_ = RingEntry{0, nullptr, this, table.release()};
                return &resultEntry_;
            }
        }
        if (mode == 0)
            return nullptr;
        fetchRing_.clear();
        listener = new TableReadyListener(*this, kind, originalNetworkId, transportStreamId, serviceId,
                                          fetchSink_.get(), nullptr, true);
        registerListener(kEitPresentFollowing, 0xFFFF, listener);
    }
    return waitForDelivery(listener, kEitPresentFollowing, 0xFFFF, fetchLimit(kEitPresentFollowing));
}

bool SICache::hasTable(uint8_t tableId, int32_t extension)
{
    std::lock_guard lock(lock_);
    return router_.hasTable(tableId, extension);
}

std::unique_ptr<TableObject> SICache::findEit(uint8_t kind, uint16_t originalNetworkId, uint16_t transportStreamId,
                                              uint16_t serviceId)
{
    std::lock_guard lock(lock_);
    return router_.getEit(originalNetworkId, transportStreamId, serviceId, kind);
}

int SICache::listExtensions(uint8_t tableId, uint16_t* out, int max, int* count)
{
    std::lock_guard lock(lock_);
    return router_.listExtensions(tableId, out, max, count);
}

int SICache::offerHeldTables(const std::function<bool()>& stopped)
{
    int offered = 0;
    {
        std::lock_guard lock(lock_);
        offered = router_.offerHeld(clock_, stopped) + routeEarlyPmts();
        // What still waits for a section filter was never read for want of one: said, not taken
        // for a table the stream did not carry.
        opener_.nameWaiting();
    }
    flushDeliveries();
    return offered;
}

void SICache::eitNotHandedOn(uint16_t transportStreamId, uint16_t serviceId)
{
    std::lock_guard lock(lock_);
    if (EitCollector* collector = eitCollector())
        collector->markUndelivered(transportStreamId, serviceId);
}

void SICache::pmtNotAsked(uint16_t programNumber)
{
    std::lock_guard lock(lock_);
    programs_.pmtNotAsked(programNumber);
}

void SICache::pmtTaken(uint16_t programNumber, uint16_t pid, uint8_t version)
{
    std::lock_guard lock(lock_);
    programs_.pmtTaken(programNumber, pid, version);
}

int SICache::offerPmtsNotTaken(TableSink* sink, void* label, uint64_t items)
{
    int offered = 0;
    {
        std::lock_guard lock(lock_);
        std::vector<uint16_t> held;
        held.reserve(pmtCameWhole_.size());
        for (const auto& [programNumber, whole] : pmtCameWhole_)
            held.push_back(programNumber);
        std::sort(held.begin(), held.end());
        for (const uint16_t programNumber : held) {
            const ProgramsRead::Program record = programs_.of(programNumber);
            const CollectedSectionSet* set = pmtCollector_->findSet(programNumber);
            // Never listed by a PAT version of the input, or held by the tables in this version.
            if (record.pmtPid == kNoPid || set == nullptr || !set->isComplete() ||
                (record.pmtTakenPid != ProgramsRead::kNoPid && record.pmtTakenVersion == set->getVersionNumber()))
                continue;
            std::unique_ptr<TableObject> table = router_.getTable(kPmt, programNumber, 0);
            if (!table)
                continue;
            // Those past what the allowance can take would not be taken.
            const uint64_t weight = StopAllowance::tableItems(*table);
            if (weight > items)
                break;
            items -= weight;
            if (auto* placed = dynamic_cast<SectionTable*>(table.get()))
                placed->placeAt(pmtCameWhole_.at(programNumber).position);
            deliverTable(sink, label, nullptr, std::move(table));
            ++offered;
        }
    }
    flushDeliveries();
    return offered;
}

ProgramsRead SICache::programsRead() const
{
    std::lock_guard lock(lock_);
    ProgramsRead programs = programs_;
    programs.setPmtStoreBytes(pmtStore_.bytes());
    return programs;
}

void SICache::setPmtStoreBytes(uint64_t bytes)
{
    std::lock_guard lock(lock_);
    pmtStore_.setBytes(bytes);
    // Before the first PAT lists a program, the store would keep its PMT within the same bound.
    if (early_ != nullptr)
        early_->setKeptBytes(bytes);
}

EitCollector* SICache::eitCollector() const
{
    return dynamic_cast<EitCollector*>(router_.collectorFor(kEitPresentFollowing));
}

void SICache::setEitLimits(const EitStoreLimits& limits)
{
    std::lock_guard lock(lock_);
    if (EitCollector* collector = eitCollector())
        collector->setLimits(limits);
}

EitLeftOut SICache::eitLeftOut()
{
    std::lock_guard lock(lock_);
    const EitCollector* collector = eitCollector();
    return collector != nullptr ? collector->leftOut() : EitLeftOut{};
}

bool SICache::eitMayBeMissing(uint16_t transportStreamId, uint16_t serviceId)
{
    std::lock_guard lock(lock_);
    const EitCollector* collector = eitCollector();
    return collector != nullptr && collector->mayBeMissing(transportStreamId, serviceId);
}

EitTableWalk* SICache::eitTables()
{
    // The searcher walks the EIT schedules after its thread has ended and the input is over.
    return router_.eitTables();
}

int SICache::onInputEvent(int32_t event, VirtualFrontend*, int32_t)
{
    if (event == kTuneBegins)
        return onTuneBegins();
    if (event == kTuneEnded)
        return onTuneDone();
    return 0;
}

int SICache::onTuneBegins()
{
    std::lock_guard lock(lock_);
    if (starter_ != nullptr)
        starter_->stop();
    opener_.flushAll();
    queue_.clearPayloads();
    inlineQueue_.clearPayloads();
    routerSections_.clear();
    starter_ = &policy_.select();
    starter_->start();
    return 0;
}

int SICache::onTuneDone()
{
    std::lock_guard lock(lock_);
    router_.resetAll();
    // The new input's first PAT is taken again; PMT requests never look at the old one.
    patCopy_.reset();
    programs_.clear();
    pmtCameWhole_.clear();
    shortSections_.clear();
    pmtStore_.setListed({});
    patVersions_.reset();
    // The new input's PMT PIDs are read once its first whole PAT lists them.
    if (pmtRouter_ != nullptr)
        pmtRouter_->assembleSectionsOf({});
    if (early_ != nullptr)
        early_->arm();
    return 0;
}

void SICache::routeLocked(const SectionAccessor& section)
{
    uint32_t length = 0;
    const uint8_t* bytes = section.getBytes(length);
    // A section whose CRC failed is not one a receiver would take.
    if (section.getFlag() == 0) {
        crcFailures_.fetch_add(1, std::memory_order_relaxed);
        if (bytes != nullptr)
            noteDamaged({bytes, length}, section.getPid());
        return;
    }
    if (bytes == nullptr)
        return;
    currentSection_ = &section;
    addToRouter(RoutedSection::parse({bytes, length}, section.getPid(), streamPosition()));
    currentSection_ = nullptr;
}

void SICache::addToRouter(const RoutedSection& section)
{
    // A section too short for its table's fixed fields is none of that table's: no table takes it,
    // and the end of the input names it. A PMT of a listed program sent only so was sent all the
    // same, and is said to be so.
    if (router_.collectorFor(section.tableId) != nullptr &&
        !holdsFixedFields(section.tableId, section.sectionSyntaxIndicator != 0, section.sectionLength,
                          section.bytes.size())) {
        shortSections_.note(section);
        if (section.tableId == kPmt && section.sectionSyntaxIndicator == 1)
            programs_.pmtSectionShort(section.pid, section.tableIdExtension);
        return;
    }
    noteReadLocked(section);
    // The PAT's version watch hears every current PAT section the router takes.
    if (section.tableId == kPat && section.currentNextIndicator == 1 && section.sectionSyntaxIndicator == 1)
        patVersions_.onSection(section);
    router_.addSection(section);
    noteWholeLocked(section);
}

void SICache::noteWholeLocked(const RoutedSection& section)
{
    if (section.tableId != kPmt || section.currentNextIndicator != 1 || section.sectionSyntaxIndicator != 1)
        return;
    const CollectedSectionSet* set = pmtCollector_->findSet(section.tableIdExtension);
    if (set == nullptr || !set->isComplete())
        return;
    const uint8_t version = set->getVersionNumber();
    programs_.pmtWhole(section.pid, section.tableIdExtension, version);
    const auto [found, made] = pmtCameWhole_.try_emplace(section.tableIdExtension, CameWhole{version, section.position});
    if (!made && (found->second.version != version || set->isNewState()))
        found->second = CameWhole{version, section.position};
}

void SICache::routeBytesLocked(std::span<const uint8_t> bytes, uint16_t pid)
{
    SectionAccessor accessor;
    accessor.set(bytes.data(), static_cast<uint32_t>(bytes.size()), 1, pid);
    currentSection_ = &accessor;
    addToRouter(RoutedSection::parse(bytes, pid, streamPosition()));
    currentSection_ = nullptr;
}

void SICache::routeSection(std::span<const uint8_t> bytes, uint16_t pid)
{
    {
        std::lock_guard lock(lock_);
        routeBytesLocked(bytes, pid);
    }
    flushDeliveries();
}

void SICache::routeAnnounced(const void* filter, bool lastAnnouncement)
{
    // One section per announcement keeps the sections of all PIDs in the order they came.
    if (const SectionAccessor* section = opener_.readFrom(filter))
        routeLocked(*section);
    if (lastAnnouncement) {
        while (const SectionAccessor* section = opener_.readFrom(filter))
            routeLocked(*section);
    }
    // The stream handlers may have given filter ids back since: a PID waiting for one has it.
    opener_.serveWaiting();
}

void SICache::setSectionsInline(bool on)
{
    {
        std::lock_guard lock(lock_);
        inline_.store(on);
        opener_.setDestination(on ? &inlineQueue_ : &queue_);
        // Whatever was announced to the other queue is still in its filter.
        sweepFilters();
        routeRouterSectionsLocked();
    }
    flushDeliveries();
}

void SICache::pumpSections()
{
    bool delivered = false;
    {
        std::lock_guard lock(lock_);
        while (std::optional<Message> message = inlineQueue_.tryPop()) {
            if (message->type == kFilterDataMessage && message->payload != nullptr)
                routeAnnounced(message->payload, inlineQueue_.size() == 0);
        }
        routeRouterSectionsLocked();
        // Most sections complete nothing (a repetition of a table held): nothing to hand over then.
        delivered = !outbox_.empty();
    }
    if (delivered)
        flushDeliveries();
}

void SICache::sweepFilters()
{
    for (const void* filter : opener_.openFilters()) {
        while (const SectionAccessor* section = opener_.readFrom(filter))
            routeLocked(*section);
    }
    routeRouterSectionsLocked();
}

void SICache::threadLoop()
{
    threadId_.store(std::this_thread::get_id());
    while (!stopping_.load()) {
        std::optional<Message> message = queue_.waitPop();
        if (!message) {
            if (queue_.isClosed())
                break;
            continue;
        }
        bool drainDone = false;
        {
            std::lock_guard lock(lock_);
            if (message->type == kFilterDataMessage && message->payload != nullptr) {
                routeAnnounced(message->payload, queue_.size() == 0);
            } else if (message->type == kDrainMessage) {
                sweepFilters();
                drainDone = true;
            }
            // A wake for the router's sections (kRouterSectionsMessage), or any other message.
            routeRouterSectionsLocked();
        }
        flushDeliveries();
        if (drainDone) {
            {
                std::lock_guard lock(drainMutex_);
                ++drainsDone_;
            }
            drained_.notify_all();
        }
    }
}

int SICache::drain(PidFilterManager* manager)
{
    const auto limit = std::chrono::milliseconds(timing::filterDrainLimit.ms());
    if (manager != nullptr && !manager->waitDrained(limit))
        return -1;
    if (!thread_) {
        {
            std::lock_guard lock(lock_);
            sweepFilters();
        }
        flushDeliveries();
        return 0;
    }
    uint64_t ticket = 0;
    {
        std::lock_guard lock(drainMutex_);
        ticket = ++drainsAsked_;
    }
    while (queue_.push(nullptr, kDrainMessage) != 0) {
        if (queue_.isClosed())
            return -1;
        timing::sleepFor(timing::sectionQueueRetry);
    }
    std::unique_lock lock(drainMutex_);
    return drained_.wait_for(lock, limit, [&] { return drainsDone_ >= ticket; }) ? 0 : -1;
}

size_t SICache::pendingCount()
{
    std::lock_guard lock(lock_);
    return pending_.size();
}

bool SICache::hasPatCopy()
{
    std::lock_guard lock(lock_);
    return patCopy_ != nullptr;
}

}  // namespace orv
