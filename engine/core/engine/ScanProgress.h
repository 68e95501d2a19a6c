#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "orvane/ScanEvents.h"

namespace orv {

// The progress of the running scan and the only poster of scan events. Every
// change a reader should see posts one event carrying the whole progress to the
// scan's listener; reset and the aborted and disk-full marks post nothing and
// show in the next event. One progress lives as long as the engine and serves
// every scan. Every change and its post run under one mutex, so events reach the
// listener in the order of the changes (lock order: progress, then listener).
class ScanProgress {
public:
    // What the progress holds, as one consistent copy.
    struct State {
        int32_t filesTotal = 0;
        int32_t percentPerFile = 0;
        int32_t filesDone = 0;
        uint8_t saving = 0;
        uint8_t finished = 0;
        uint8_t aborted = 0;
        uint8_t diskFull = 0;
        uint8_t percent = 0;
        int32_t itemsScanned = 0;
        int32_t violations = 0;
        std::string fileName;
        // The output folder the scan waits for while another program holds it; empty when none.
        std::string waitingFolder;
    };

    // Where events go from now on (none until the first scan).
    void setListener(OrvaneScanEventListener* listener);
    // Starts a scan of total inputs (0 counts as 1): every counter and mark back to 0, and no
    // folder waited for; the file name stays.
    void reset(int32_t total);
    // The percent of the current input read so far (capped at 100).
    void setFileProgress(int32_t filePercent);
    // The name of the input being scanned, at most 511 characters; null is ignored.
    void setFileName(const char* name);
    void addItem();
    void addViolation();
    // The current input is finished (after an abort the percent stays where the input stopped).
    void nextFile();
    // Spreads the inputs still to come over n inputs.
    void rescale(int32_t n);
    uint8_t getPercent();
    void setSaving();
    // The scan is over: its final event, at 100 percent, or at the percent reached when aborted.
    void complete();
    void setAborted();
    // The scan was aborted (from the abort to the next scan's reset): work at the end of an
    // input that grows with it stops. Without a lock: asked between two items of that work.
    bool isAborted() const { return aborted_.load(std::memory_order_acquire); }
    void setDiskFull();
    void setViolationsTo1000();
    // The scan waits for an output folder another program holds (its path, at most 511
    // characters), or has stopped waiting (empty).
    void setWaitingFolder(const std::string& folder);

    State state();

private:
    void postLocked();

    std::mutex mutex_;
    std::atomic<OrvaneScanEventListener*> listener_{nullptr};
    State s_;
    // s_.aborted, for the readers that ask between two items of work.
    std::atomic<bool> aborted_{false};
};

} // namespace orv
