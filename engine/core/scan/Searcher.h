#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/core/scan/TableQueue.h"
#include "engine/core/scan/TableRequesters.h"
#include "engine/core/scan/VirtualFrontend.h"

namespace orv {

class EngineSettings;
class Platform;
class ScanProgress;
class SIDatabase;
class SITableListener;
class TableObject;
class TableRequest;
class Thread;
class StopAllowance;

// Does for one input what a receiver does on a multiplex: asks the SI database for the tables every
// multiplex carries, follows them (PAT to the PMTs, each PMT to its RCT and AIT, each SDT to the
// EIT present/following of its services), hands every table to the scan's table listeners, and at
// the end of the input hands on the EIT present/following tables still held without their
// following section (and the PMTs that came before the first PAT, when the SI cache did not hand
// them on at that PAT), delivers the EIT schedules and tells the listeners the input ended. Once the
// scan is aborted no more EIT reaches the listeners, nor is any more EIT or PMT asked for (the held
// tables, the schedules and the requests of thousands of services or programs would hold Stop
// back); the SI database learns which services' EIT was not handed on or not asked for, and which
// programs' PMT was not asked for, so that none of it is called absent, nor are violations or
// dynamic changes said to be none, since their rules did not run. The other tables still coming
// after the abort reach the listeners within the Stop's allowance of tables (but the PAT and the
// CAT, which are always taken); the SI database learns of every PMT that reached them, so that what
// the part read carried of every listed program is known.
//
// run() works on the "ScanRunner" thread; the tables are dispatched on the searcher's own thread,
// "Searcher", which starts after the listeners heard onInput and is joined before the EIT
// schedules and onEnd, so the listeners are never entered by two threads at once.
class Searcher final : private FrontendListener {
public:
    static constexpr size_t kMaxListeners = 3;

    // The table-kind labels handed to the SI database with every request and back with every
    // table; compared by identity.
    static const char kPat[];
    static const char kPmt[];
    static const char kCat[];
    static const char kTdt[];
    static const char kTot[];
    static const char kSdt[];
    static const char kSdtOther[];
    static const char kNit[];
    static const char kNitOther[];
    static const char kRct[];
    static const char kBat[];
    static const char kEit[];
    static const char kAit[];

    // Keeps the arguments (every one may be null; the option bytes are kept, not used) and at most
    // three listeners, in call order.
    Searcher(EngineSettings* settings, SIDatabase* database, Platform* platform, uint8_t optionA, uint8_t optionB,
             ServiceFilter* serviceFilter, ScanProgress* progress, std::span<SITableListener* const> listeners);
    ~Searcher() override;
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // One input on the tuned frontend, to its end; 0.
    int run(uint16_t id, VirtualFrontend* frontend, uint8_t plp);

    // Tables taken from the table queue during the last run.
    int32_t tablesReceived() const { return tablesReceived_.load(); }
    // The allowance of the work after a Stop (borrowed; null: every table is handed on): its
    // tables' share is charged on the "Searcher" thread for each table handed on once the scan is
    // aborted, and asked what it has left by the offer of the PMTs not asked for. Set before run.
    void setStopAllowance(StopAllowance* allowance) { stopAllowance_ = allowance; }
    TableQueue& tableQueue() { return queue_; }

private:
    int onInputEvent(int32_t event, VirtualFrontend* frontend, int32_t value) override;
    void tableLoop();
    void dispatch(const TableQueue::Item& item);
    // Whether the table is taken: always until the abort, then within the allowance of tables.
    bool takes(const void* kind, const TableObject& table);
    // To the listeners by its kind, and on to the tables it leads to.
    void handOn(const void* kind, TableObject* table);
    // Waits until the input has been read to its end, printing each new read percent.
    void waitForEndOfInput();
    // Waits until every table the input completed has been dispatched.
    void settleTables();
    void cancelFixedRequests();
    void cancelDependentRequests();
    void stopThread();
    // Hands every EIT schedule table of the input to the listeners, until the scan is aborted.
    void deliverEitSchedules();
    bool aborted() const;

    template <class Call>
    void toListeners(Call call)
    {
        for (SITableListener* listener : listeners_)
            call(listener);
    }

    EngineSettings* settings_;
    SIDatabase* database_;
    Platform* platform_;
    uint8_t optionA_;
    uint8_t optionB_;
    ServiceFilter* serviceFilter_;
    ScanProgress* progress_;
    StopAllowance* stopAllowance_ = nullptr;
    std::vector<SITableListener*> listeners_;
    uint16_t id_ = 0;
    uint8_t plp_ = 0;

    TableQueue queue_;
    std::unique_ptr<Thread> thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int32_t> tablesReceived_{0};
    // The nine fixed requests: PAT, CAT, TDT, TOT, SDT, BAT, NIT, NIT other, SDT other.
    TableRequest* requests_[9] = {};
    std::unique_ptr<PmtRequester> pmtRequester_;
    std::unique_ptr<EitRequester> eitRequester_;
    std::unique_ptr<PmtLinkRequester> rctRequester_;
    std::unique_ptr<PmtLinkRequester> aitRequester_;

    // Written by the file reader thread through the tuner, read by "ScanRunner".
    std::mutex inputMutex_;
    std::condition_variable inputChanged_;
    bool inputEnded_ = false;
    std::vector<int32_t> percents_;  // read percents not yet printed
    int32_t lastPrintedPercent_ = 0;
};

}  // namespace orv
