#include "engine/handlers/carousel/CarouselSectionWorker.h"

#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/SectionAccessor.h"
#include "engine/core/runtime/MessageQueue.h"
#include "engine/handlers/carousel/DsmccSectionView.h"

namespace orv {

namespace {
constexpr int kCarouselQueueSize = 1500;
}

CarouselSectionWorker::CarouselSectionWorker(FilterFacility* facility) : facility_(facility)
{
    if (facility_ != nullptr) {
        group_ = facility_->getSectionFilterFactory()->newFilterGroup(8, 1);
        if (group_)
            group_->connect();
    }
    queue_ = newMessageQueue(kCarouselQueueSize);
    thread_ = std::thread([this] { run(); });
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
    filter->setDestination(queue_.get());
    if (filter->start(pid) != 0)
        return -1;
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
        closing_ = true;
    }
    // No PID is opened any more, so the map stays as it is: stop every filter (nothing more is
    // stored once stop returns), then let the worker take what they hold.
    for (auto& [pid, filter] : filters_)
        filter->stop();
    if (thread_.joinable()) {
        drain_.store(drain, std::memory_order_release);
        stopping_.store(true, std::memory_order_release);
        queue_->close();
        thread_.join();
    }
    std::lock_guard lock(filterMutex_);
    filters_.clear();
}

void CarouselSectionWorker::run()
{
    for (;;) {
        const std::optional<Message> message = queue_->waitPop();
        if (message) {
            if (stopping_.load(std::memory_order_acquire) && !drain_.load(std::memory_order_acquire))
                return;
            if (message->getType() == kFilterDataMessage && message->getPayload() != nullptr)
                handOn(static_cast<SectionFilter*>(message->getPayload()));
            continue;
        }
        if (stopping_.load(std::memory_order_acquire))
            break;
    }
    if (!drain_.load(std::memory_order_acquire))
        return;
    // Sections whose notification was lost (a consumer taken as stuck) are still in their filter.
    // The filters no longer change: stop() holds them until this thread has ended.
    for (auto& entry : filters_) {
        while (handOn(entry.second.get())) {
        }
    }
}

bool CarouselSectionWorker::handOn(SectionFilter* filter)
{
    SectionAccessor* section = filter->read();
    if (section == nullptr)
        return false;
    DsmccSectionView view;
    view.set(section);
    for (const Listener& listener : listeners_)
        listener(view);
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
