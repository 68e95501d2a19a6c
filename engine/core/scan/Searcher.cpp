#include "engine/core/scan/Searcher.h"

#include <algorithm>

#include "engine/core/engine/DebugTrace.h"
#include "engine/core/common/EngineSettings.h"
#include "engine/core/engine/ScanProgress.h"
#include "engine/core/engine/StopAllowance.h"
#include "engine/core/runtime/Platform.h"
#include "engine/core/runtime/Thread.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/scan/SITableListener.h"
#include "engine/core/sicache/SIDatabase.h"
#include "engine/core/common/TableRequest.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

namespace {

constexpr uint16_t kFollowMode = 3;
constexpr uint8_t kEitScheduleActual = 0x50;
constexpr size_t kThreadStack = 4096;
constexpr int kMaxSettleRounds = 64;

enum FixedRequest { kReqPat, kReqCat, kReqTdt, kReqTot, kReqSdt, kReqBat, kReqNit, kReqNitOther, kReqSdtOther };

}  // namespace

const char Searcher::kPat[] = "PAT";
const char Searcher::kPmt[] = "PMT";
const char Searcher::kCat[] = "CAT";
const char Searcher::kTdt[] = "TDT";
const char Searcher::kTot[] = "TOT";
const char Searcher::kSdt[] = "SDT";
const char Searcher::kSdtOther[] = "SDTOther";
const char Searcher::kNit[] = "NIT";
const char Searcher::kNitOther[] = "NITOther";
const char Searcher::kRct[] = "RCT";
const char Searcher::kBat[] = "BAT";
const char Searcher::kEit[] = "EIT";
const char Searcher::kAit[] = "AIT";

namespace {
void* label(const char* text)
{
    return const_cast<char*>(text);
}
}  // namespace

Searcher::Searcher(EngineSettings* settings, SIDatabase* database, Platform* platform, uint8_t optionA,
                   uint8_t optionB, ServiceFilter* serviceFilter, ScanProgress* progress,
                   std::span<SITableListener* const> listeners)
    : settings_(settings),
      database_(database),
      platform_(platform),
      optionA_(optionA),
      optionB_(optionB),
      serviceFilter_(serviceFilter),
      progress_(progress)
{
    for (SITableListener* listener : listeners)
        if (listener != nullptr && listeners_.size() < kMaxListeners)
            listeners_.push_back(listener);
}

Searcher::~Searcher()
{
    cancelFixedRequests();
    stopThread();
    cancelDependentRequests();
}

int Searcher::onInputEvent(int32_t event, VirtualFrontend*, int32_t value)
{
    if (event == FrontendListener::kInputEnded) {
        std::lock_guard lock(inputMutex_);
        inputEnded_ = true;
    } else if (event == FrontendListener::kProgress && value != 0) {
        std::lock_guard lock(inputMutex_);
        percents_.push_back(value & 0xFFFF);
    } else {
        return 0;
    }
    inputChanged_.notify_all();
    return 0;
}

void Searcher::waitForEndOfInput()
{
    std::unique_lock lock(inputMutex_);
    for (;;) {
        // Each read percent is printed once, in order, however fast the file is read.
        for (int32_t percent : percents_) {
            if (percent != lastPrintedPercent_) {
                debugPrint("orvane: Progress : %d%%\n", percent);
                lastPrintedPercent_ = percent;
            }
        }
        percents_.clear();
        if (inputEnded_)
            return;
        inputChanged_.wait_for(lock, timing::searcherProgressPoll.duration(),
                               [this] { return inputEnded_ || !percents_.empty(); });
    }
}

void Searcher::settleTables()
{
    if (database_ == nullptr)
        return;
    // The ordered drain: everything routed has gone through the SI cache into the queue, and the
    // "Searcher" thread has dispatched it. Dispatching may request further tables that the SI
    // cache completes from sections it holds, so the round repeats until no table came in during
    // one (bounded, so that a source that never stops cannot hold the input open).
    bool drained = true;
    for (int round = 0; round < kMaxSettleRounds; ++round) {
        const int32_t before = tablesReceived_.load();
        if (database_->drain() != 0) {
            drained = false;
            break;
        }
        if (thread_)
            queue_.waitIdle();
        if (tablesReceived_.load() == before)
            return;
    }
    if (drained)
        return;
    // The database cannot tell when it is drained: wait until tables stop arriving.
    const int32_t remembered = tablesReceived_.load();
    timing::sleepFor(timing::searcherSettleFirst);
    for (int round = 0; round < timing::kSearcherSettleSteps; ++round) {
        timing::sleepFor(timing::searcherSettleStep);
        if (tablesReceived_.load() == remembered && queue_.count() == 0)
            break;
    }
}

void Searcher::cancelFixedRequests()
{
    for (TableRequest*& request : requests_) {
        if (request != nullptr) {
            request->cancel();
            request->release();
            request = nullptr;
        }
    }
}

void Searcher::cancelDependentRequests()
{
    // Only once the "Searcher" thread, which adds to the requesters, has been joined.
    if (pmtRequester_)
        pmtRequester_->cancelAll();
    if (eitRequester_)
        eitRequester_->cancelAll();
    if (rctRequester_)
        rctRequester_->cancelAll();
    if (aitRequester_)
        aitRequester_->cancelAll();
}

void Searcher::stopThread()
{
    if (!thread_)
        return;
    stop_.store(true);
    queue_.close();
    queue_.clear();  // tables still queued are dropped
    thread_->join();
    thread_.reset();
    queue_.reopen();
}

void Searcher::tableLoop()
{
    // The tables that completed together are taken, and finished, in one step each.
    std::vector<TableQueue::Item> items;
    while (!stop_.load()) {
        if (queue_.take(items) == 0)
            continue;
        for (const TableQueue::Item& item : items)
            dispatch(item);
        queue_.done();
    }
}

bool Searcher::takes(const void* kind, const TableObject& table)
{
    // The PAT and the CAT name the PIDs every list of the input reads, one table a version: they
    // are always taken.
    if (stopAllowance_ == nullptr || kind == kPat || kind == kCat)
        return true;
    return stopAllowance_->tables().next(StopAllowance::tableItems(table));
}

void Searcher::dispatch(const TableQueue::Item& item)
{
    tablesReceived_.fetch_add(1);
    TableObject* table = item.table;
    const void* kind = item.label;
    if (table == nullptr)
        return;
    // EIT is refused whole once the scan is stopped; what the allowance after the Stop does not
    // reach of the other tables reaches no listener (a PMT not taken is one the part read carried).
    if (kind == kEit || takes(kind, *table))
        handOn(kind, table);
    table->release();
}

void Searcher::handOn(const void* kind, TableObject* table)
{
    TableSink* sink = &queue_;
    if (kind == kPat) {
        if (PatTable* pat = asPat(table)) {
            toListeners([&](SITableListener* l) { l->onPAT(pat); });
            if (pmtRequester_)
                pmtRequester_->onPat(pat, sink, label(kPmt));
        }
    } else if (kind == kPmt) {
        if (PmtTable* pmt = asPmt(table)) {
            toListeners([&](SITableListener* l) { l->onPMT(pmt); });
            database_->pmtTaken(pmt->getProgramNumber(), pmt->getPid(), pmt->getVersionNumber());
            if (rctRequester_)
                rctRequester_->onPmt(pmt, sink, label(kRct));
            if (aitRequester_)
                aitRequester_->onPmt(pmt, sink, label(kAit));
        }
    } else if (kind == kCat) {
        if (CatTable* cat = asCat(table))
            toListeners([&](SITableListener* l) { l->onCAT(cat); });
    } else if (kind == kTdt || kind == kTot) {
        if (TdtTotTable* time = asTimeTable(table))
            toListeners([&](SITableListener* l) { l->onTimeTable(time); });
    } else if (kind == kSdt || kind == kSdtOther) {
        if (SdtTable* sdt = asSdt(table)) {
            toListeners([&](SITableListener* l) { l->onSDT(sdt); });
            if (eitRequester_)
                eitRequester_->onSdt(sdt, sink, label(kEit));
        }
    } else if (kind == kNit || kind == kNitOther) {
        if (NitTable* nit = asNit(table))
            toListeners([&](SITableListener* l) { l->onNIT(nit); });
    } else if (kind == kRct) {
        if (RctTable* rct = asRct(table))
            toListeners([&](SITableListener* l) { l->onRCT(rct); });
    } else if (kind == kBat) {
        if (BatTable* bat = asBat(table))
            toListeners([&](SITableListener* l) { l->onBAT(bat); });
    } else if (kind == kEit) {
        EitTable* eit = asEit(table);
        uint16_t serviceId = 0;
        if (eit == nullptr || !eitServiceId(eit, serviceId)) {
            // nothing to hand on
        } else if (aborted()) {
            // Once the scan is stopped the EIT still coming (at the end of the input, the tables
            // held for every service at once) reaches no listener; nor is it called absent.
            database_->eitNotHandedOn(eit->getTransportStreamId(), serviceId);
        } else if (serviceFilter_ == nullptr || serviceFilter_->accepts(serviceId)) {
            toListeners([&](SITableListener* l) { l->onEIT(eit); });
        }
    } else if (kind == kAit) {
        if (AitTable* ait = asAit(table))
            toListeners([&](SITableListener* l) { l->onAIT(ait); });
    }
}

bool Searcher::aborted() const
{
    return progress_ != nullptr && progress_->isAborted();
}

void Searcher::deliverEitSchedules()
{
    if (settings_ != nullptr && settings_->getScanEITSchedule() == 0 &&
        settings_->isTableDisabled(kEitScheduleActual))
        return;
    EitTableWalk* walk = database_->eitTables();
    if (walk == nullptr)
        return;
    // One table for every service the input kept: Stop is heard between two of them (the walk
    // marks the services it did not come to).
    while (!aborted()) {
        EitTable* eit = walk->next();
        if (eit == nullptr)
            break;
        uint16_t serviceId = 0;
        if (eitServiceId(eit, serviceId) && (serviceFilter_ == nullptr || serviceFilter_->accepts(serviceId)))
            toListeners([&](SITableListener* l) { l->onEIT(eit); });
        releaseEit(eit);
    }
    walk->release();
}

int Searcher::run(uint16_t id, VirtualFrontend* frontend, uint8_t plp)
{
    id_ = id;
    plp_ = plp;
    (void)optionA_;
    (void)optionB_;
    {
        std::lock_guard lock(inputMutex_);
        inputEnded_ = false;
        percents_.clear();
        lastPrintedPercent_ = 0;
    }
    tablesReceived_.store(0);

    if (frontend != nullptr) {
        const char* name = frontend->getTuningParameters()->getName();
        debugPrint("orvane: Input : %s\n", name);
        toListeners([&](SITableListener* l) { l->onInput(name); });
        if (progress_ != nullptr)
            progress_->setFileName(name);
    }
    if (database_ == nullptr)
        return 0;

    if (frontend != nullptr)
        frontend->addListener(this);

    stop_.store(false);
    auto entry = [this] { tableLoop(); };
    thread_ = platform_ != nullptr ? platform_->newThread("Searcher", entry, kThreadStack)
                                   : Thread::start("Searcher", entry, kThreadStack);

    rctRequester_ = std::make_unique<PmtLinkRequester>(PmtLinkRequester::Kind::Rct);
    aitRequester_ = std::make_unique<PmtLinkRequester>(PmtLinkRequester::Kind::Ait);
    pmtRequester_ = std::make_unique<PmtRequester>(database_, [this] { return aborted(); });
    eitRequester_ = std::make_unique<EitRequester>(settings_, database_, [this] { return aborted(); });

    TableSink* sink = &queue_;
    requests_[kReqPat] = database_->requestPat(kFollowMode, sink, label(kPat));
    requests_[kReqCat] = database_->requestCat(kFollowMode, sink, label(kCat));
    requests_[kReqTdt] = database_->requestTdt(kFollowMode, sink, label(kTdt));
    requests_[kReqTot] = database_->requestTot(kFollowMode, sink, label(kTot));
    requests_[kReqSdt] = database_->requestSdtActual(kFollowMode, sink, label(kSdt));
    requests_[kReqNit] = database_->requestNitActual(kFollowMode, sink, label(kNit));
    requests_[kReqNitOther] = database_->requestNitOther(-1, kFollowMode, sink, label(kNitOther));
    requests_[kReqSdtOther] = database_->requestSdtOther(-1, kFollowMode, sink, label(kSdtOther));
    requests_[kReqBat] = database_->requestBats(-1, kFollowMode, sink, label(kBat));

    // A reader that does not start (no file, or the scan was aborted first) ends the input at once.
    if (frontend == nullptr || frontend->start() != 0) {
        std::lock_guard lock(inputMutex_);
        inputEnded_ = true;
    }
    waitForEndOfInput();
    settleTables();
    // What the input left incomplete for good is handed on as held, and dispatched like every
    // other table before the requests end; a scan stopped meanwhile hands on no more of it.
    if (database_->offerHeldTables([this] { return aborted(); }) > 0)
        settleTables();
    // A Stop kept the PMTs of the programs not asked for yet from their requests: what the part
    // read carried of them whole goes to the tables all the same, so that the PIDs they name are
    // named, as far as the Stop's allowance of tables goes.
    if (aborted() &&
        database_->offerPmtsNotTaken(&queue_, label(kPmt),
                                    stopAllowance_ != nullptr ? stopAllowance_->tables().itemsLeft() : UINT64_MAX) > 0)
        settleTables();
    debugPrint("orvane: Saving Reports...\n");
    if (frontend != nullptr)
        frontend->removeListener(this);
    // The fixed requests stop first; the requesters are changed by the "Searcher" thread while it
    // dispatches, so their requests are cancelled once it has been joined.
    cancelFixedRequests();
    stopThread();
    cancelDependentRequests();
    deliverEitSchedules();
    if (progress_ != nullptr)
        progress_->setSaving();
    toListeners([](SITableListener* l) { l->onEnd(); });
    if (progress_ != nullptr)
        progress_->nextFile();
    pmtRequester_.reset();
    eitRequester_.reset();
    rctRequester_.reset();
    aitRequester_.reset();
    return 0;
}

}  // namespace orv
