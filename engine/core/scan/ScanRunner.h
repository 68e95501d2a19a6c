#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/core/scan/ScanEventQueue.h"
#include "engine/core/scan/VirtualFrontend.h"

namespace orv {

class Platform;
class Searcher;
class Thread;

// Runs one scan on the thread "ScanRunner": tunes the tuner to each planned frequency, lets the
// searcher handle the input found there, stops the input and posts the end of the scan.
class ScanRunner {
public:
    // Terrestrial tuners.
    static constexpr uint16_t kTunerKind = 4;

    ScanRunner(const ScanPlan* plan, Searcher* searcher, FrontendAdapter* adapter, Platform* platform);
    // Joins the thread (which ends after posting the end of the scan).
    ~ScanRunner();
    ScanRunner(const ScanRunner&) = delete;
    ScanRunner& operator=(const ScanRunner&) = delete;

    // Starts "ScanRunner": 0, or -1 without an event queue, a tuner or a thread.
    int start(uint16_t id, ScanEventQueue* eventQueue);
    // Frequencies tried, in percent of the plan.
    uint16_t getProgress() const;
    // Waits for the end of the thread (at once once it has posted the end of the scan).
    void join();

private:
    void run();
    void searchTuned();

    const ScanPlan* plan_;
    Searcher* searcher_;
    FrontendAdapter* adapter_;
    Platform* platform_;
    ScanEventQueue* eventQueue_ = nullptr;
    VirtualFrontend* frontend_ = nullptr;
    TuneRequest tuneRequest_;
    std::atomic<int32_t> tunedCount_{0};
    uint16_t id_ = 0;
    std::unique_ptr<Thread> thread_;
};

}  // namespace orv
