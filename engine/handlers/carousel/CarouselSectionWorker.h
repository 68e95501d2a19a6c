#pragma once

// The section filters of one carousel and the hand-over of their sections. Every carousel PID gets
// a section filter whose notifications go to the carousels' dispatch (CarouselDispatch): one
// thread for every carousel of a scan, which takes the sections in the order the demultiplexer
// completed them and hands each to the registered listeners of the carousel that owns its filter,
// in registration order. A worker made without a dispatch has one of its own.
//
// Delivery waits rather than drops (the filters' back-pressure): a carousel slower than the input
// holds the input back and still sees every section. stop() stops the filters first and has the
// dispatch hand on everything they delivered before it returns, so what the carousel produces
// depends only on the input.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/filters/SectionFilterGroup.h"

namespace orv {

class CarouselDispatch;
class DsmccSectionView;
class FilterFacility;

class CarouselSectionWorker {
public:
    // Each carousel PID's filter holds this many bytes of sections.
    static constexpr size_t kFilterBufferBytes = 0x500000;
    static constexpr size_t kMaxListeners = 3;
    // PIDs one carousel opens at most (its own PID and those its taps lead to).
    static constexpr size_t kMaxPids = 32;

    using Listener = std::function<void(const DsmccSectionView&)>;

    // Without a facility no PID can be opened; without a dispatch the worker makes its own.
    explicit CarouselSectionWorker(FilterFacility* facility, std::shared_ptr<CarouselDispatch> dispatch = nullptr);
    // Closes the filters without handing on what they still hold.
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
    // Stops every filter, hands on everything they delivered and releases the filters. A second
    // call finds nothing to do. Always -1 (no caller reads it).
    int stop();
    // Closes the filters without handing on what they still hold (what releasing a handler that
    // was never stopped does).
    void release() { shutDown(false); }

    bool isOpen(uint16_t pid) const;
    size_t openPidCount() const;
    // Sections are still handed on (until stop or release).
    bool running() const { return !closed_.load(std::memory_order_acquire); }

    // --- The dispatch thread's side ---
    // Hands on the next section of one of the worker's filters, false when it holds none.
    bool handOn(SectionFilter* filter);
    // Hands on every section the worker's filters still hold.
    void handOnEverything();

private:
    // Stops the filters; drain: hand on what they hold first.
    void shutDown(bool drain);

    FilterFacility* facility_;
    std::shared_ptr<CarouselDispatch> dispatch_;
    std::unique_ptr<SectionFilterGroup> group_;
    std::vector<Listener> listeners_;

    mutable std::mutex filterMutex_;
    std::map<uint16_t, SectionFilterPtr> filters_;
    bool closing_ = false;
    std::atomic<bool> closed_{false};
};

}  // namespace orv
