#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/scan/ScanEventQueue.h"
#include "engine/core/scan/TableRequesters.h"

namespace orv {

class EngineSettings;
class FrontendAdapter;
class Platform;
class ScanProgress;
class ScanRunner;
class Searcher;
class SIDatabase;
class SITableListener;
class StopAllowance;
class WorkGate;

// Turns a scan request of the scan driver into work on the engine's threads: for each scan a plan,
// a searcher and a scan runner, whose thread "ScanRunner" reads the input. One per engine.
class Scanner {
public:
    static constexpr size_t kMaxListeners = 3;

    // Keeps at most three listeners, in call order; every argument may be null.
    Scanner(FrontendAdapter* adapter, Platform* platform, SIDatabase* database, EngineSettings* settings,
            std::span<SITableListener* const> listeners);
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    int disableTableId(uint8_t tableId);
    int enableTableId(uint8_t tableId);
    int setCrossCarried(uint8_t on);
    int setFlagA(uint8_t value);
    int setFlagB(uint8_t value);
    // Builds the plan, a searcher and a runner and starts the runner: 0, or -1 when it does not
    // start (no tuner); the end of the scan is then never posted.
    int startScan(ScanEventQueue* eventQueue, ScanProgress* progress);
    // Once the runner has posted the end of the scan: joins its thread (at once), so that no
    // thread of a scan outlives it.
    void endScan();
    int setServiceFilter(uint16_t serviceId);

    ServiceFilter& serviceFilter() { return serviceFilter_; }
    // Every searcher counts the tables it has still to handle in gate (null: not counted).
    void setTableWork(WorkGate* gate) { tableWork_ = gate; }
    // Every searcher hands on the tables that come once the scan is aborted within the tables'
    // share of this allowance (borrowed; null: every one).
    void setStopAllowance(StopAllowance* allowance) { stopAllowance_ = allowance; }

private:
    FrontendAdapter* adapter_;
    Platform* platform_;
    SIDatabase* database_;
    EngineSettings* settings_;
    std::vector<SITableListener*> listeners_;
    uint8_t optionA_ = 0;
    uint8_t optionB_ = 0;
    ServiceFilter serviceFilter_;
    WorkGate* tableWork_ = nullptr;
    StopAllowance* stopAllowance_ = nullptr;
    // The last scan's, kept until the next scan starts.
    std::unique_ptr<ScanPlan> plan_;
    std::unique_ptr<Searcher> searcher_;
    std::unique_ptr<ScanRunner> runner_;
};

}  // namespace orv
