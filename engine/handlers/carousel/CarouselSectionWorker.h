#pragma once

// The sections of one carousel and their hand-over to its listeners. Every PID the carousel takes
// is read through the carousels' dispatch (CarouselDispatch): one thread for every carousel of a
// scan, with one section filter per PID whichever carousels take it, which takes the sections in
// the order the demultiplexer completed them and hands each to the registered listeners of every
// carousel on its PID, in registration order. A worker made without a dispatch has one of its own.
//
// Delivery waits rather than drops (the filters' back-pressure): a carousel slower than the input
// holds the input back and still sees every section. stop() has the dispatch hand on everything
// delivered before it returns, so what the carousel produces depends only on the input; a PID asked
// for meanwhile is judged as it would have been before the stop, but not opened.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "engine/core/filters/SectionFilterGroup.h"
#include "engine/handlers/carousel/CarouselDispatch.h"

namespace orv {

class DsmccSectionView;
class FilterFacility;

class CarouselSectionWorker {
public:
    // Each carousel PID's filter holds this many bytes of sections.
    static constexpr size_t kFilterBufferBytes = 0x500000;
    static constexpr size_t kMaxListeners = 3;
    // PIDs one carousel opens at most (its own PID and those its taps lead to).
    static constexpr size_t kMaxPids = kMaxPidsPerCarousel;

    using Listener = std::function<void(const DsmccSectionView&)>;

    // Without a facility no PID can be opened; without a dispatch the worker makes its own.
    explicit CarouselSectionWorker(FilterFacility* facility, std::shared_ptr<CarouselDispatch> dispatch = nullptr);
    // Leaves the dispatch without handing on what is still pending.
    ~CarouselSectionWorker();
    CarouselSectionWorker(const CarouselSectionWorker&) = delete;
    CarouselSectionWorker& operator=(const CarouselSectionWorker&) = delete;

    // 0; -1 for an empty listener or when three are registered. Listeners are registered while the
    // handler is built, before any PID is opened.
    int addSectionListener(Listener listener);
    // Called on the dispatch thread, in place of the listeners, for each section an aborted scan
    // drops (see CarouselDispatch): it must only count. Set while the handler is built.
    void setDroppedListener(Listener listener) { dropped_ = std::move(listener); }
    // Takes the PID's sections from the next one on: 0, or -1 when its filter cannot be made or
    // started, when the PID is taken by as many carousels as it can be, when the carousel holds its
    // limit of PIDs, or without a facility (why, when given, says which). Once stop() or suspend()
    // began, or the input ended, nothing more is opened: the PID is refused for the same reasons,
    // and otherwise 0 is returned.
    int openPid(uint16_t pid, FilterRefusal* why = nullptr);
    // Takes nothing more, after everything delivered so far was handed on. A second call finds
    // nothing to do. Always -1 (no caller reads it).
    int stop();
    // The first half of stop: leaves every PID and has what was delivered handed on, without
    // waiting for it; stop then waits. For the carousels that stop together (see
    // CarouselDispatch::beginLeave).
    void beginStop();
    // Leaves every PID as stop() does, but may open PIDs again after resume(): the carousel's
    // program no longer lists it, and its places on the PIDs go to other carousels meanwhile.
    void suspend();
    void resume();
    // Takes nothing more, without handing on what is still pending (what releasing a handler that
    // was never stopped does).
    void release() { leaveAll(State::Closed, false); }

    bool isOpen(uint16_t pid) const;
    size_t openPidCount() const;

    // --- The dispatch thread's side ---
    // Hands one section to the listeners.
    void handOn(const DsmccSectionView& section);
    // A section the scan's abort keeps from the listeners: the dropped listener counts it.
    void drop(const DsmccSectionView& section);

private:
    // Open: takes its PIDs' sections and opens more. Suspended: has left every PID, may open them
    // again (resume). Closed: has left every PID for good (stop, release).
    enum class State { Open, Suspended, Closed };

    // Leaves every PID on the way to next (Suspended or Closed); drain: is handed what was
    // delivered first. Nothing when closed already, or suspended again. In two halves: beginLeave
    // lets the places go, endLeave waits for the leave begun (if any) to be done.
    void leaveAll(State next, bool drain)
    {
        beginLeave(next, drain);
        endLeave();
    }
    void beginLeave(State next, bool drain);
    void endLeave();

    FilterFacility* facility_;
    std::shared_ptr<CarouselDispatch> dispatch_;
    std::unique_ptr<SectionFilterGroup> group_;
    std::vector<Listener> listeners_;
    Listener dropped_;

    mutable std::mutex mutex_;
    std::set<uint16_t> pids_;
    State state_ = State::Open;
    // The leave begun and not ended (only the thread that stops the carousel begins and ends it).
    std::unique_ptr<CarouselDispatch::Leaving> leaving_;
};

}  // namespace orv
