/*
 * Keeps one carousel's set of open PIDs and its Open, Suspended or Closed state, and passes
 * sections from the dispatch to the registered listeners. openPid joins the dispatch only while
 * the state is Open. Leaving runs in two halves: beginLeave changes the state and starts the
 * departure, endLeave waits for it and empties the set. stop, suspend and release differ in the
 * state they head for and in whether pending sections are handed on first.
 */
#include "engine/handlers/carousel/CarouselSectionWorker.h"

#include "engine/core/filters/FilterFacility.h"
#include "engine/handlers/carousel/CarouselDispatch.h"
#include "engine/handlers/carousel/DsmccSectionView.h"

namespace orv {

CarouselSectionWorker::CarouselSectionWorker(FilterFacility* facility, std::shared_ptr<CarouselDispatch> dispatch)
    : facility_(facility), dispatch_(dispatch ? std::move(dispatch) : std::make_shared<CarouselDispatch>())
{
    if (facility_ != nullptr) {
        group_ = facility_->getSectionFilterFactory()->newFilterGroup(8, 1);
        if (group_)
            group_->connect();
    }
    dispatch_->start();
}

CarouselSectionWorker::~CarouselSectionWorker()
{
    release();
}

int CarouselSectionWorker::addSectionListener(Listener listener)
{
    if (!listener || listeners_.size() >= kMaxListeners)
        return -1;
    listeners_.push_back(std::move(listener));
    return 0;
}

int CarouselSectionWorker::openPid(uint16_t pid, FilterRefusal* why)
{
    const auto refuse = [why](FilterRefusal refusal) {
        if (why != nullptr)
            *why = refusal;
        return -1;
    };
    // The lock is held across the join, so beginLeave cannot change state_ between the check and
    // the join, and no PID is joined once a leave has begun.
    std::lock_guard lock(mutex_);
    if (pids_.count(pid) != 0)
        return 0;
    if (!group_)
        return refuse(FilterRefusal::Refused);
    if (pids_.size() >= kMaxPids)
        return refuse(FilterRefusal::PidsOfCarousel);
    // A carousel that leaves takes nothing more, but a tap of a section it is handed meanwhile is
    // answered as the same section handed a moment earlier would have been.
    const FilterRefusal refusal = state_ == State::Open ? dispatch_->join(this, facility_, *group_, pid)
                                                        : dispatch_->judge(facility_, *group_, pid);
    if (refusal != FilterRefusal::None)
        return refuse(refusal);
    // Also a PID granted without a filter counts towards the carousel's limit until it leaves.
    pids_.insert(pid);
    return 0;
}

int CarouselSectionWorker::stop()
{
    leaveAll(State::Closed, true);
    return -1;
}

void CarouselSectionWorker::suspend()
{
    leaveAll(State::Suspended, true);
}

void CarouselSectionWorker::resume()
{
    std::lock_guard lock(mutex_);
    if (state_ == State::Suspended)
        state_ = State::Open;
}

void CarouselSectionWorker::beginStop()
{
    beginLeave(State::Closed, true);
}

void CarouselSectionWorker::beginLeave(State next, bool drain)
{
    {
        std::lock_guard lock(mutex_);
        // Closed is final, while a suspended worker can still be closed. After beginStop, stop
        // returns here and goes straight to the wait in endLeave.
        if (state_ == State::Closed || state_ == next)
            return;
        state_ = next;
    }
    // No PID is joined any more: leave every one at once.
    leaving_ = dispatch_->beginLeave(this, drain);
}

void CarouselSectionWorker::endLeave()
{
    if (!leaving_)
        return;
    // Waits without mutex_, because a section handed on meanwhile may carry a tap whose openPid
    // takes that lock on the dispatch thread.
    dispatch_->endLeave(std::move(leaving_));
    std::lock_guard lock(mutex_);
    pids_.clear();
}

void CarouselSectionWorker::handOn(const DsmccSectionView& section)
{
    // Read without a lock: listeners are registered before the first PID is opened.
    for (const Listener& listener : listeners_)
        listener(section);
}

void CarouselSectionWorker::drop(const DsmccSectionView& section)
{
    if (dropped_)
        dropped_(section);
}

bool CarouselSectionWorker::isOpen(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    return pids_.count(pid) != 0;
}

size_t CarouselSectionWorker::openPidCount() const
{
    std::lock_guard lock(mutex_);
    return pids_.size();
}

}  // namespace orv
