#pragma once

// The section filter and worker thread of a section dumper: a filter on one PID whose consumer is
// the worker, which hands every section to the dumper's callback, in stream order. Delivery waits
// rather than drops (the filters' back-pressure), so a callback slower than the input (a slow disk)
// holds the input back and still sees every section. stop() stops the filter first and lets the
// worker hand on what the filter still holds before it ends, so the sections a dump holds depend
// only on the input.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/filters/SectionFilterGroup.h"

namespace orv {

class FilterFacility;
class MessageQueue;
class SectionAccessor;

class SectionWorker {
public:
    static constexpr size_t kSectionBuffer = 0x20000;

    using Callback = std::function<void(const SectionAccessor& section)>;

    // Without a facility start always fails.
    explicit SectionWorker(FilterFacility* facility);
    ~SectionWorker();  // stops first
    SectionWorker(const SectionWorker&) = delete;
    SectionWorker& operator=(const SectionWorker&) = delete;

    // Called on the worker thread for every section; set before start.
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Opens a filter on the PID and starts the worker: 0, or -1 when already started, without a
    // facility, or when the filter cannot be made or started (nothing runs then).
    int start(uint16_t pid);
    // Stops the filter, lets the worker hand on what it holds, joins it and releases the filter:
    // 0, or -1 when nothing was started.
    int stop();
    bool running() const { return thread_.joinable(); }
    uint16_t pid() const { return pid_; }

private:
    void run();
    // Hands on every section the filter holds (worker thread).
    void drain();

    FilterFacility* facility_;
    std::unique_ptr<SectionFilterGroup> group_;
    std::unique_ptr<MessageQueue> queue_;
    SectionFilterPtr filter_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    uint16_t pid_ = 0x1FFF;
    Callback callback_;
};

}  // namespace orv
