#pragma once

// The one thread on which the carousels of a scan process their sections, and the one section
// filter per PID they read them from. A PID that several carousels take (a carousel that seven
// programs of a multiplex list) has one filter and one ring, whose every section the thread hands
// to each carousel on the PID in turn; each carousel still decodes and writes on its own.
//
// Every filter tells this dispatch's one queue, so the thread takes the sections of all the
// carousels in the order the demultiplexer completed them. The carousels share one memory budget
// (CarouselMemory.h); because one thread makes every request on it, in stream order, which
// request the budget refuses depends only on the stream, never on how the threads of a run
// happened to go.
//
// A carousel takes a PID from the section after the moment it joins, exactly as a filter of its
// own started then would: the filter tells the queue once per section, so a join made while the
// demultiplexer waits (the PMT that lists the carousel) is queued as a marker behind the sections
// already delivered, and one made on the thread itself (a tap followed while a section is handed
// on) counts the notifications still queued. Likewise a carousel that leaves with its sections
// drained is handed every section queued before it leaves, and the last carousel to leave a PID
// stops its filter and is handed what the ring still holds. The carousels of one PID are handed
// each section in the order they joined, a place left free taken again by the next to join.
//
// When the input has ended (endInput), the thread first hands on everything delivered, with every
// carousel still taking its PIDs, before any handler of the input stops; from then on nothing is
// read any more, so a PID a carousel asks for is judged and not opened: it is refused for the
// reason a filter started then would be, and otherwise granted without a filter. A carousel that
// asks for a PID while it leaves (judge) is answered the same way. So whether a tap of the last
// sections of an input is refused, and why, never depends on how far the thread had got when the
// input ended.
//
// Once the scan is being aborted the sections still delivered are dropped, not handed on, so that
// Stop is not held back by what they would set off; each carousel of the PID still counts them
// (CarouselSectionWorker::drop): the part of the input that was read carried them.
//
// The thread starts with the first worker and ends when the dispatch goes, after every worker.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/filters/FilterRefusal.h"
#include "engine/core/filters/SectionFilter.h"
#include "engine/core/runtime/MessageQueue.h"

namespace orv {

class CarouselSectionWorker;
class FilterFacility;
class SectionFilterGroup;

class CarouselDispatch {
public:
    CarouselDispatch();
    ~CarouselDispatch();
    CarouselDispatch(const CarouselDispatch&) = delete;
    CarouselDispatch& operator=(const CarouselDispatch&) = delete;

    // Starts the thread when it is not running yet.
    void start();
    // An input begins: PIDs are opened again when asked for.
    void beginInput();
    // The input has ended: nothing more is delivered. Returns once every section delivered before
    // was handed on; until the next beginInput, join only judges.
    void endInput();
    // The worker is handed the PID's sections from the next one on, from the filter the carousels
    // of the facility have on it, made from group when there is none yet: None, or why not (the
    // filter cannot be made or started, or kMaxCarouselsPerPid carousels take the PID already).
    FilterRefusal join(CarouselSectionWorker* worker, FilterFacility* facility, SectionFilterGroup& group,
                    uint16_t pid);
    // What join would answer now, without opening anything or taking a place: for a carousel that
    // asks for a PID while it leaves, and for every carousel once the input ended.
    FilterRefusal judge(const FilterFacility* facility, SectionFilterGroup& group, uint16_t pid);
    // What a carousel of the facility that joined the PID now would be answered, asked before the
    // carousel is made: CarouselsOnPid when the carousels' filter on it is taken fully, else why
    // the facility's section filters would refuse a new filter on it (None when neither does).
    FilterRefusal refusal(const FilterFacility* facility, uint16_t pid) const;
    // The worker takes no section of any of its PIDs any more. drain: it is first handed every
    // section delivered before the call (returns when that is done); otherwise it is never called
    // again once this returns. A filter no carousel takes any more is stopped and released.
    void leave(CarouselSectionWorker* worker, bool drain);
    // The same in two halves, so that many workers that stop together are all on their way out
    // before the first is waited for: beginLeave lets the worker's places go and queues its drain
    // (the dispatch hands it its sections while the others leave too), endLeave waits until that
    // is done and releases the filters left without a taker. Every beginLeave is ended.
    struct Leaving;
    std::unique_ptr<Leaving> beginLeave(CarouselSectionWorker* worker, bool drain);
    void endLeave(std::unique_ptr<Leaving> leaving);

    bool running() const { return thread_.joinable(); }
    // Filters open now, and every filter made so far.
    size_t openFilterCount() const;
    uint64_t filtersMade() const;
    // Leaves without a drain that wait now for the section in hand.
    size_t leavesWaiting() const;

private:
    // One carousel on a PID. It is handed the sections of the messages the thread takes after its
    // activeAfter-th (none until the thread has taken its join marker).
    struct Taker {
        CarouselSectionWorker* worker = nullptr;  // null: a free place
        uint64_t id = 0;
        uint64_t activeAfter = 0;
        bool leaving = false;
    };
    struct PidFilter {
        FilterFacility* facility = nullptr;
        uint16_t pid = 0;
        SectionFilterPtr filter;
        std::vector<Taker> takers;
        bool closed = false;  // stopped; nobody joins it any more
    };
    struct LeaveRequest {
        CarouselSectionWorker* worker = nullptr;
        std::vector<PidFilter*> closed;    // filters this leave stopped
        std::vector<PidFilter*> finished;  // filters left without a taker
        bool done = false;
        bool queued = false;  // the thread finishes it
    };
    // The thread has handed on everything queued before it (endInput).
    struct Settle {
        bool done = false;
    };
    using PidKey = std::pair<const FilterFacility*, uint16_t>;

    void run();
    // Under mutex_: judge.
    FilterRefusal judgeLocked(const FilterFacility* facility, SectionFilterGroup& group, uint16_t pid);
    // Under mutex_: kMaxCarouselsPerPid carousels take the PID, none of them leaving.
    static bool isTakenFully(const PidFilter& entry);
    // The thread's side of endInput.
    void finishSettle(Settle& settle);
    // Under mutex_.
    bool onDispatchThread() const { return std::this_thread::get_id() == threadId_; }
    // Waits until the message is queued (false: the queue is closed).
    bool pushWaiting(void* payload, uint32_t type);
    // Under mutex_: queues the join marker of a taker, now or as soon as the queue has room.
    void queueMarker(uint64_t id);
    void queuePendingMarkers();
    // The thread's side of each message.
    void deliver(const SectionFilter* filter);
    // No filter is busy any more (the thread is about to wait or to do anything else).
    void setIdle();
    void activate(uint64_t id);
    void finishLeave(LeaveRequest& request);
    // The two halves of a leave. detach: the worker's places are let go (drain: marked leaving,
    // kept until the thread has handed the worker what was delivered), and a filter no other
    // carousel takes is closed (added to closed); the filters the worker had. waitOutOf: the
    // worker's places are freed and it waits until the thread is out of those filters; the ones
    // left without a taker go to finished.
    std::vector<PidFilter*> detach(CarouselSectionWorker* worker, bool drain, std::vector<PidFilter*>& closed);
    void waitOutOf(const CarouselSectionWorker* worker, const std::vector<PidFilter*>& left,
                   std::vector<PidFilter*>& finished);
    // Under mutex_: frees the worker's places on the filter; true when it had one.
    static bool dropTakers(PidFilter& entry, const CarouselSectionWorker* worker);
    // Under mutex_: stopped, and no carousel takes it any more.
    static bool isFinished(const PidFilter& entry);
    // Reads one section of the filter and hands it to the workers; false when it held none.
    bool handOnNext(const PidFilter& entry, const std::vector<CarouselSectionWorker*>& workers);
    // Forgets filters without a taker once the thread is out of them, and releases them.
    void release(const std::vector<PidFilter*>& finished);
    bool isBusyWith(const std::vector<PidFilter*>& entries) const;

    std::unique_ptr<MessageQueue> queue_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<PidKey, PidFilter*> open_;  // the filters carousels join
    std::unordered_map<const SectionFilter*, std::unique_ptr<PidFilter>> filters_;
    const PidFilter* busy_ = nullptr;  // the filter whose section the thread hands on now
    uint64_t handed_ = 0;              // sections looked up so far
    size_t leavesWaiting_ = 0;         // leaves without a drain waiting for the section in hand
    uint64_t nextTakerId_ = 1;
    std::deque<uint64_t> pendingMarkers_;  // join markers that found the queue full, in order
    std::atomic<bool> markersPending_{false};
    uint64_t filtersMade_ = 0;
    bool stopping_ = false;
    bool inputEnded_ = false;
    // The thread's own: messages taken so far, and the workers of the section in hand.
    uint64_t taken_ = 0;
    size_t inHand_ = 0;  // messages taken from the queue together and not counted yet
    std::vector<CarouselSectionWorker*> targets_;
    std::thread thread_;
    std::thread::id threadId_;
};

// A leave begun and not yet ended (CarouselDispatch::beginLeave).
struct CarouselDispatch::Leaving {
    LeaveRequest request;
};

}  // namespace orv
