#include "engine/handlers/carousel/CarouselSectionWorker.h"

#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/SectionAccessor.h"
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
    shutDown(false);
}

int CarouselSectionWorker::addSectionListener(Listener listener)
{
    if (!listener || listeners_.size() >= kMaxListeners)
        return -1;
    listeners_.push_back(std::move(listener));
    return 0;
}

int CarouselSectionWorker::openPid(uint16_t pid)
{
    std::lock_guard lock(filterMutex_);
    if (closing_)
        return 0;
    if (filters_.count(pid) != 0)
        return 0;
    if (!group_ || filters_.size() >= kMaxPids)
        return -1;
    SectionFilterPtr filter = group_->newSectionFilter(kFilterBufferBytes);
    if (!filter)
        return -1;
    // Known to the dispatch before it can deliver anything.
    dispatch_->attach(filter.get(), this);
    filter->setDestination(dispatch_->queue());
    if (filter->start(pid) != 0) {
        dispatch_->forget(filter.get());
        return -1;
    }
    filters_.emplace(pid, std::move(filter));
    return 0;
}

int CarouselSectionWorker::stop()
{
    shutDown(true);
    return -1;
}

void CarouselSectionWorker::shutDown(bool drain)
{
    {
        std::lock_guard lock(filterMutex_);
        if (closing_ && closed_.load(std::memory_order_acquire))
            return;
        closing_ = true;
    }
    // No PID is opened any more, so the map stays as it is: stop every filter (nothing more is
    // stored once stop returns), then have the dispatch hand on what they hold.
    for (auto& [pid, filter] : filters_)
        filter->stop();
    if (drain)
        dispatch_->flush(this);
    else
        closed_.store(true, std::memory_order_release);
    dispatch_->detach(this);
    closed_.store(true, std::memory_order_release);
    std::lock_guard lock(filterMutex_);
    filters_.clear();
}

void CarouselSectionWorker::handOnEverything()
{
    // The filters no longer change: stop() holds them until the dispatch is done with them.
    for (auto& entry : filters_) {
        while (handOn(entry.second.get())) {
        }
    }
}

bool CarouselSectionWorker::handOn(SectionFilter* filter)
{
    // A worker closed without handing on takes nothing more.
    if (closed_.load(std::memory_order_acquire))
        return false;
    SectionAccessor* section = filter->read();
    if (section == nullptr)
        return false;
    // An aborted scan's carousels drop what their filters still hold, so that nothing they were
    // given (modules to inflate, trees to build) holds the end of the scan back.
    if (facility_ == nullptr || !facility_->aborting()) {
        DsmccSectionView view;
        view.set(section);
        for (const Listener& listener : listeners_)
            listener(view);
    }
    section->invalidate();
    return true;
}

bool CarouselSectionWorker::isOpen(uint16_t pid) const
{
    std::lock_guard lock(filterMutex_);
    return filters_.count(pid) != 0;
}

size_t CarouselSectionWorker::openPidCount() const
{
    std::lock_guard lock(filterMutex_);
    return filters_.size();
}

}  // namespace orv
