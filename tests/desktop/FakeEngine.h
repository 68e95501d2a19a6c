/*
 * Stands in for the scan engine so that desktop tests can drive a scan with no stream to read.
 * Most configuration calls end in record(), which appends their text to one log that tests read
 * back through calls(). doScan() runs the test's script on the calling thread, while abort() and
 * release(), which may come from another thread, set a flag and wake a script blocked in
 * waitForAbort(). One mutex guards the log, the abort flag and the count of refused aborts. The
 * script and views members are plain, so set them before a scan starts on another thread.
 */
#pragma once

// An engine that records every call made to it, in order, and runs a scripted
// scan: the desktop's side of the engine interface without the engine.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orvane/Orvane.h"

namespace orv::test {

class FakeEngine final : public Orvane {
public:
    // The scan: posts events into the listener and returns doScan's result.
    using Script = std::function<int32_t(FakeEngine&, OrvaneScanEventListener&)>;

    FakeEngine() = default;
    ~FakeEngine() override = default;

    // Returns a copy taken under the lock, so a test can compare it while a scan thread is still
    // adding calls.
    std::vector<std::string> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Empties the log only: the abort flag and the count of refused aborts keep their values.
    void clearCalls()
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    // Blocks the script until abort or release is called.
    void waitForAbort()
    {
        std::unique_lock lock(mutex_);
        // The predicate makes an abort that came before the wait count at once, and keeps a
        // spurious wake-up from ending it. There is no time limit here.
        wake_.wait(lock, [this] { return aborted_; });
    }
    bool aborted() const
    {
        std::lock_guard lock(mutex_);
        return aborted_;
    }

    // Runs without the mutex held, so it may call back into the engine. When empty, doScan returns
    // 1.
    Script script;
    // The window's views, for a script that writes into them as the engine does.
    SIViewManager* views = nullptr;
    // True just while the script runs; abort() reads it to choose between accepting and refusing.
    std::atomic<bool> scanning{false};
    // What addInputFile answers (-1: the file is refused).
    std::atomic<int32_t> addInputFileResult{0};
    // doScan begins its scan only once an abort() has been refused: the user aborts while the
    // engine still prepares its scan.
    std::atomic<bool> startAfterARefusedAbort{false};

    int32_t reserved0() override { return -1; }
    int32_t reserved1() override { return -1; }
    int32_t reserved2() override { return -1; }
    int32_t reserved3() override { return -1; }
    int32_t reserved4() override { return -1; }
    int32_t reserved5() override { return -1; }
    int32_t reserved6() override { return -1; }
    int32_t resetSearch() override { return record("resetSearch()", 0); }
    int32_t reserved8() override { return 0; }
    int32_t addInputFile(const char* path) override
    {
        // The call is logged even when the scripted answer refuses the file.
        return record("addInputFile(" + std::string(path) + ")", addInputFileResult.load());
    }
    int32_t getInputFileCount() override { return 1; }
    int32_t enableTable(const char* name) override { return record("enableTable(" + std::string(name) + ")", -1); }
    int32_t setCrossCarried(uint8_t on) override { return flag("setCrossCarried", on); }
    int32_t setHiddenPIDs(uint8_t on) override { return flag("setHiddenPIDs", on); }
    int32_t setScannerFlag(uint8_t on) override { return flag("setScannerFlag", on); }
    int32_t setRawDescriptors(uint8_t on) override { return flag("setRawDescriptors", on); }
    int32_t setProfileSI(uint8_t on) override { return flag("setProfileSI", on); }
    int32_t disableTable(const char* name) override { return record("disableTable(" + std::string(name) + ")", -1); }
    int32_t reserved18(int32_t) override { return 0; }
    int32_t setScanSubsDVB(uint8_t on) override { return flag("setScanSubsDVB", on); }
    int32_t setScanTeletext(uint8_t on) override { return flag("setScanTeletext", on); }
    int32_t setScanVBI(uint8_t on) override { return flag("setScanVBI", on); }
    int32_t reserved22() override { return 0; }
    int32_t setScanSSU(uint8_t on) override { return flag("setScanSSU", on); }
    int32_t setScanMHEG5(uint8_t on) override { return flag("setScanMHEG5", on); }
    int32_t setScanEITSch(uint8_t on) override { return flag("setScanEITSch", on); }
    int32_t setBroadcastRecordLists(uint8_t on) override { return flag("setBroadcastRecordLists", on); }
    int32_t reserved27() override { return 0; }
    int32_t setAudioCodec(uint8_t on) override { return flag("setAudioCodec", on); }
    int32_t reserved29() override { return -1; }
    int32_t reserved30() override { return -1; }
    int32_t setServiceFilter(uint16_t) override { return 0; }
    int32_t reserved32() override { return -1; }
    int32_t reserved33() override { return -1; }
    int32_t setSIFolder(const char* p) override { return record("setSIFolder(" + std::string(p) + ")", 0); }
    int32_t setReportFolder(const char* p) override { return record("setReportFolder(" + std::string(p) + ")", 0); }
    int32_t setHtmlFolder(const char* p) override { return record("setHtmlFolder(" + std::string(p) + ")", 0); }
    int32_t setDemultiplexedFolder(const char* p) override
    {
        return record("setDemultiplexedFolder(" + std::string(p) + ")", 0);
    }
    int32_t doScan(OrvaneScanEventListener* listener) override
    {
        // Logged before the lock below is taken: record() locks the same non-recursive mutex.
        record("doScan()", 0);
        {
            std::unique_lock lock(mutex_);
            // Forgets an abort or release from before this scan, which would otherwise end the
            // script's wait at once.
            aborted_ = false;
            if (startAfterARefusedAbort.load())
                wake_.wait_for(lock, std::chrono::seconds(10), [this] { return refusedAborts_ > 0; });
        }
        // Set after the wait, so an abort() arriving during it is refused. That refusal leaves
        // aborted_ false: a script in waitForAbort needs a further abort or a release.
        scanning = true;
        const int32_t result = script ? script(*this, *listener) : 1;
        scanning = false;
        return result;
    }
    int32_t abort() override
    {
        // Refused aborts are logged too.
        record("abort()", 0);
        std::lock_guard lock(mutex_);
        // As the engine: refused while no scan runs.
        if (!scanning.load()) {
            ++refusedAborts_;
            wake_.notify_all();
            return -1;
        }
        aborted_ = true;
        wake_.notify_all();
        return 0;
    }
    int32_t getBuildNumber() override { return 4; }
    const char* getDVBDatabaseVersion() override { return "5th February 2015"; }
    int32_t getViolationsDBSize() override { return 534; }
    void setDebugCount(int32_t) override {}
    void release() override
    {
        record("release()", 0);
        std::lock_guard lock(mutex_);
        // Set whether or not a scan runs, unlike abort(). The object is not deleted here; its
        // owner still has to do that.
        aborted_ = true;
        wake_.notify_all();
    }
    int32_t setAppCarouselOption(uint8_t on) override { return flag("setAppCarouselOption", on); }
    int32_t setMetadataCarouselOption(uint8_t on) override { return flag("setMetadataCarouselOption", on); }
    int32_t reserved47() override { return -1; }
    int32_t reserved48() override { return -1; }
    int32_t setPidFilter(const uint16_t*, uint8_t) override { return -1; }
    int32_t reserved50() override { return -1; }

private:
    // Hands the result back so that an override can log and answer in one statement. Callers must
    // not hold the mutex.
    int32_t record(std::string call, int32_t result)
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        return result;
    }
    // Logs a switch as, for example, "setProfileSI(1)"; to_string promotes the byte to int, so it
    // prints as a number.
    int32_t flag(const char* name, uint8_t on) { return record(std::string(name) + "(" + std::to_string(on) + ")", 0); }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> calls_;
    bool aborted_ = false;
    // Counts over the object's whole life. doScan waits for it to be above 0, so one earlier
    // refusal already satisfies a later scan.
    int refusedAborts_ = 0;
};

} // namespace orv::test
