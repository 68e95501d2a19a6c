#pragma once

// The section filters and the worker thread of one carousel. Every carousel PID gets a section
// filter whose notifications go into the worker's one queue; the worker takes one section per
// notification, so sections of several PIDs reach the listeners in the order the demultiplexer
// completed them, and hands each to the registered listeners in registration order.
//
// Delivery waits rather than drops (the filters' back-pressure): a worker slower than the input
// holds the input back and still sees every section. stop() stops the filters first and lets the
// worker hand on everything they delivered before it ends, so what the carousel produces depends
// only on the input.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/filters/SectionFilterGroup.h"

namespace orv {

class DsmccSectionView;
class FilterFacility;
class MessageQueue;

class CarouselSectionWorker {
public:
    // Each carousel PID's filter holds this many bytes of sections.
    static constexpr size_t kFilterBufferBytes = 0x500000;
    static constexpr size_t kMaxListeners = 3;
    // PIDs one carousel opens at most (its own PID and those its taps lead to).
    static constexpr size_t kMaxPids = 32;

    using Listener = std::function<void(const DsmccSectionView&)>;

    // Starts the worker thread. Without a facility no PID can be opened.
    explicit CarouselSectionWorker(FilterFacility* facility);
    // Closes the filters and ends the worker without handing on what they still hold.
    ~CarouselSectionWorker();
    CarouselSectionWorker(const CarouselSectionWorker&) = delete;
    CarouselSectionWorker& operator=(const CarouselSectionWorker&) = delete;

    // 0; -1 for an empty listener or when three are registered. Listeners are registered while the
    // handler is built, before any PID is opened.
    int addSectionListener(Listener listener);
    // Opens a filter on the PID: 0, or -1 when it cannot be made or started, when the carousel
    // holds its limit of PIDs, or without a facility. Once stop() began, nothing more is opened
    // and 0 is returned.
    int openPid(uint16_t pid);
    // Stops every filter, hands on everything they delivered, ends and joins the worker and
    // releases the filters. A second call finds nothing to do. Always -1 (no caller reads it).
    int stop();
    // Closes the filters and ends the worker without handing on what they still hold (what
    // releasing a handler that was never stopped does).
    void release() { shutDown(false); }

    bool isOpen(uint16_t pid) const;
    size_t openPidCount() const;
    bool running() const { return thread_.joinable(); }

private:
    void run();
    // Hands on the next section of one filter, false when it holds none (worker thread).
    bool handOn(SectionFilter* filter);
    // Stops the filters and the worker; drain: hand on what the filters hold first.
    void shutDown(bool drain);

    FilterFacility* facility_;
    std::unique_ptr<SectionFilterGroup> group_;
    std::unique_ptr<MessageQueue> queue_;
    std::vector<Listener> listeners_;

    mutable std::mutex filterMutex_;
    std::map<uint16_t, SectionFilterPtr> filters_;
    bool closing_ = false;

    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> drain_{true};
};

}  // namespace orv
