#pragma once

// Fakes for scan tests: a section set over built sections, a recording SI database that hands out
// real PAT and PMT tables, recording table requests and a recording table cache, recording table
// listeners and a recording scan event listener.

#include <pthread.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "si/tables/TestSectionSet.h"
#include "support/SectionBuilder.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/scan/SITableListener.h"
#include "engine/core/sicache/SIDatabase.h"
#include "engine/core/common/TableRequest.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TableCache.h"
#include "orvane/ScanEvents.h"

namespace orv::test {

// Scan tests take milliseconds: every wait is scaled down, except the reader's end-of-input drain,
// whose wait ends as soon as the demultiplexer has routed everything and whose time limit is only
// a safety net against a consumer that stopped; shortened, a busy machine could trip it.
class FastTimings {
public:
    explicit FastTimings(double scale = 0.001) : scale_(scale)
    {
        timing::readerDrainFirst.set(std::chrono::seconds(2));
        timing::readerDrainStep.set(std::chrono::seconds(2));
    }
    ~FastTimings()
    {
        timing::readerDrainFirst.restore();
        timing::readerDrainStep.restore();
    }
    FastTimings(const FastTimings&) = delete;
    FastTimings& operator=(const FastTimings&) = delete;

private:
    timing::ScopedScale scale_;
};

using Sections = TestSectionSet;

inline std::string currentThreadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Counts the table requests alive and cancelled, across all fakes of a test.
struct RequestLedger {
    std::atomic<int> alive{0};
    std::atomic<int> cancelled{0};
};

class FakeRequest final : public TableRequest {
public:
    FakeRequest(RequestLedger* ledger, std::string what, std::function<void()> onCancel = {})
        : ledger_(ledger), what_(std::move(what)), onCancel_(std::move(onCancel))
    {
        ++ledger_->alive;
    }
    int cancel() override
    {
        if (!cancelled_) {
            cancelled_ = true;
            ++ledger_->cancelled;
            if (onCancel_)
                onCancel_();
        }
        return 0;
    }
    void release() override { delete this; }
    const std::string& what() const { return what_; }

private:
    ~FakeRequest() override { --ledger_->alive; }
    RequestLedger* ledger_;
    std::string what_;
    std::function<void()> onCancel_;
    bool cancelled_ = false;
};

// Records the RCT and AIT requests that PMTs make through it, and the EIT requests that SDTs make.
class RecordingTableCache final : public TableCache {
public:
    explicit RecordingTableCache(RequestLedger* ledger) : ledger_(ledger) {}
    const RingEntry* getTable(uint8_t, int32_t, int32_t, uint16_t) override { return nullptr; }
    TableRequest* requestTable(uint8_t tableId, int32_t extension, int32_t pid, uint16_t mode, TableSink*,
                               void* sinkArg) override
    {
        std::lock_guard lock(mutex);
        calls.push_back(std::to_string(tableId) + "/" + std::to_string(extension) + "/" + std::to_string(pid) + "/" +
                        std::to_string(mode) + "/" + static_cast<const char*>(sinkArg));
        return new FakeRequest(ledger_, calls.back());
    }
    TableRequest* requestEit(uint8_t kind, uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId,
                             uint16_t mode, TableSink*, void* sinkArg) override
    {
        TableRequest* request = nullptr;
        {
            std::lock_guard lock(mutex);
            calls.push_back("EIT" + std::to_string(kind) + "/" + std::to_string(originalNetworkId) + "/" +
                            std::to_string(transportStreamId) + "/" + std::to_string(serviceId) + "/" +
                            std::to_string(mode) + "/" + static_cast<const char*>(sinkArg));
            request = new FakeRequest(ledger_, calls.back());
        }
        if (onEitRequest)
            onEitRequest(++eitRequests);
        return request;
    }
    std::mutex mutex;
    std::vector<std::string> calls;
    // EIT requests so far; onEitRequest, when set, hears each with that count, inside the work of
    // the requester that made it.
    std::atomic<size_t> eitRequests{0};
    std::function<void(size_t)> onEitRequest;

private:
    RequestLedger* ledger_;
};

// An SI database that records every call and delivers real PAT, CAT and PMT tables built from the
// sections it is given: each request delivers its table at once into the sink (as a cache that
// completes the table right after registering the request would).
class FakeSIDatabase : public SIDatabase {
public:
    FakeSIDatabase() : cache(&ledger) {}

    Bytes patSection;                    // empty: patSections, when there are some, else no PAT
    std::vector<Bytes> patSections;      // of a PAT of several sections
    Bytes catSection;                    // empty: no CAT
    std::map<uint16_t, Bytes> pmtSections;  // by program_number
    std::vector<Bytes> sdtSections;         // of the SDT actual; empty: none is delivered
    // Called on the thread that drains (the scan runner) before drain answers.
    std::function<void()> onDrain;
    int drainResult = 0;

    RequestLedger ledger;
    RecordingTableCache cache;
    std::mutex mutex;
    std::vector<std::string> calls;
    std::atomic<int> drains{0};
    std::atomic<int> eitNotHandedOnCount{0};
    std::atomic<int> pmtNotAskedCount{0};
    // PMT requests so far; onPmtRequest, when set, hears each with that count, inside the work of
    // the requester that made it.
    std::atomic<size_t> pmtRequests{0};
    std::function<void(size_t)> onPmtRequest;

    std::vector<std::string> callList()
    {
        std::lock_guard lock(mutex);
        return calls;
    }

    TableRequest* record(const std::string& what, void* sinkArg)
    {
        std::lock_guard lock(mutex);
        calls.push_back(what + ":" + static_cast<const char*>(sinkArg));
        return new FakeRequest(&ledger, what);
    }

    TableRequest* requestPat(uint16_t, TableSink* sink, void* sinkArg) override
    {
        TableRequest* request = record("PAT", sinkArg);
        if (!patSection.empty())
            sink->deliverTable(sinkArg, this, new PatTable(Sections(0, {patSection})));
        else if (!patSections.empty())
            sink->deliverTable(sinkArg, this, new PatTable(Sections(0, patSections)));
        return request;
    }
    TableRequest* requestPmt(uint16_t programNumber, uint16_t, TableSink* sink, void* sinkArg) override
    {
        TableRequest* request = record("PMT" + std::to_string(programNumber), sinkArg);
        auto it = pmtSections.find(programNumber);
        if (it != pmtSections.end())
            sink->deliverTable(sinkArg, this, new PmtTable(Sections(0x100, {it->second}), &cache));
        if (onPmtRequest)
            onPmtRequest(++pmtRequests);
        return request;
    }
    TableRequest* requestCat(uint16_t, TableSink* sink, void* sinkArg) override
    {
        TableRequest* request = record("CAT", sinkArg);
        if (!catSection.empty())
            sink->deliverTable(sinkArg, this, new CatTable(Sections(1, {catSection}), &cache));
        return request;
    }
    TableRequest* requestTdt(uint16_t, TableSink*, void* a) override { return record("TDT", a); }
    TableRequest* requestTot(uint16_t, TableSink*, void* a) override { return record("TOT", a); }
    TableRequest* requestSdtActual(uint16_t, TableSink* sink, void* sinkArg) override
    {
        TableRequest* request = record("SDT", sinkArg);
        if (!sdtSections.empty())
            sink->deliverTable(sinkArg, this, new SdtTable(Sections(0x11, sdtSections), &cache));
        return request;
    }
    TableRequest* requestSdtOther(int32_t id, uint16_t, TableSink*, void* a) override
    {
        return record("SDTOther" + std::to_string(id), a);
    }
    TableRequest* requestNitActual(uint16_t, TableSink*, void* a) override { return record("NIT", a); }
    TableRequest* requestNitOther(int32_t id, uint16_t, TableSink*, void* a) override
    {
        return record("NITOther" + std::to_string(id), a);
    }
    TableRequest* requestBat(uint16_t id, uint16_t, TableSink*, void* a) override
    {
        return record("BAT" + std::to_string(id), a);
    }
    TableRequest* requestBats(int32_t id, uint16_t, TableSink*, void* a) override
    {
        return record("BATs" + std::to_string(id), a);
    }
    const RingEntry* getPat(uint16_t) override { return nullptr; }
    const RingEntry* getPmt(uint16_t, uint16_t) override { return nullptr; }
    const RingEntry* getCat(uint16_t) override { return nullptr; }
    const RingEntry* getTdt(uint16_t) override { return nullptr; }
    const RingEntry* getTot(uint16_t) override { return nullptr; }
    const RingEntry* getSdtActual(uint16_t) override { return nullptr; }
    const RingEntry* getNitActual(uint16_t) override { return nullptr; }
    const RingEntry* getBat(uint16_t, uint16_t) override { return nullptr; }
    const RingEntry* getSdtOther(uint16_t, uint16_t) override { return nullptr; }
    EitTable* findEitKind2(uint16_t, uint16_t, uint16_t, uint16_t) override { return nullptr; }
    EitTable* findEitKind0(uint16_t, uint16_t, uint16_t, uint16_t) override { return nullptr; }
    EitTable* findEitKind1(uint16_t, uint16_t, uint16_t, uint16_t) override { return nullptr; }
    EitTableWalk* eitTables() override
    {
        std::lock_guard lock(mutex);
        calls.push_back("eitTables");
        return nullptr;
    }
    int listBouquetIds(uint16_t*, int, int* count) override
    {
        *count = 0;
        return 0;
    }
    int setProfile(uint32_t) override { return 0; }
    int setCountry(uint32_t) override { return 0; }
    int setLanguage(uint32_t) override { return 0; }
    int setPrivateSi(uint32_t) override { return 0; }
    int clearPrivateSi() override { return 0; }
    int setEitSchedule(uint8_t) override { return 0; }
    void eitNotHandedOn(uint16_t, uint16_t) override { ++eitNotHandedOnCount; }
    void pmtNotAsked(uint16_t) override { ++pmtNotAskedCount; }
    int drain() override
    {
        ++drains;
        if (onDrain)
            onDrain();
        return drainResult;
    }
};

// Records every call with the thread it came on, and notices two threads inside at once.
class RecordingTableListener final : public SITableListener {
public:
    struct Call {
        std::string what;
        std::string thread;
    };
    // Called after each call is recorded (on the calling thread).
    std::function<void(const std::string&)> hook;

    std::vector<Call> callList()
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const Call& call : callList())
            out.push_back(call.what);
        return out;
    }
    bool overlapped() const { return overlapped_; }

    int reset() override { return note("reset"); }
    int onInput(const char* name) override { return note(std::string("onInput:") + name); }
    int onEnd() override { return note("onEnd"); }
    int onPAT(PatTable* pat) override { return note("onPAT:" + std::to_string(pat->getProgramCount())); }
    int onCAT(CatTable*) override { return note("onCAT"); }
    int onPMT(PmtTable* pmt) override { return note("onPMT:" + std::to_string(pmt->getProgramNumber())); }
    int onSDT(SdtTable*) override { return note("onSDT"); }
    int onNIT(NitTable*) override { return note("onNIT"); }
    int onBAT(BatTable*) override { return note("onBAT"); }
    int onRCT(RctTable*) override { return note("onRCT"); }
    int onEIT(EitTable*) override { return note("onEIT"); }
    int onTimeTable(TdtTotTable*) override { return note("onTimeTable"); }
    int onAIT(AitTable*) override { return note("onAIT"); }
    int finish() override { return note("finish"); }
    int release() override { return note("release"); }

private:
    int note(const std::string& what)
    {
        if (inside_.fetch_add(1) != 0)
            overlapped_ = true;
        {
            std::lock_guard lock(mutex_);
            calls_.push_back({what, currentThreadName()});
        }
        if (hook)
            hook(what);
        inside_.fetch_sub(1);
        return 0;
    }
    std::mutex mutex_;
    std::vector<Call> calls_;
    std::atomic<int> inside_{0};
    std::atomic<bool> overlapped_{false};
};

// Records every scan event.
class RecordingScanEvents final : public OrvaneScanEventListener {
public:
    struct Event {
        uint8_t saving, finished, aborted, diskFull;
        int32_t filesDone, filesTotal;
        std::string fileName;
        int32_t percent;
        std::string waitingFolder;
    };
    // Called after each event is recorded, on the posting thread, with the progress lock held:
    // it must not call back into the engine.
    std::function<void(const Event&)> hook;

    int32_t postEvent(uint8_t saving, uint8_t finished, uint8_t aborted, uint8_t diskFull, int32_t filesDone,
                      int32_t filesTotal, const char* fileName, int32_t percent, int32_t, int32_t,
                      const char* waitingFolder) override
    {
        Event event{saving,  finished, aborted, diskFull, filesDone, filesTotal, fileName ? fileName : "",
                    percent, waitingFolder ? waitingFolder : ""};
        {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
        }
        if (hook)
            hook(event);
        return 0;
    }
    OrvaneScanEvent* waitEvent(int32_t) override { return nullptr; }
    OrvaneScanEvent* pollEvent() override { return nullptr; }
    int32_t flushEvents() override { return 0; }
    void release() override {}

    std::vector<Event> events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::vector<Event> events_;
};

}  // namespace orv::test
