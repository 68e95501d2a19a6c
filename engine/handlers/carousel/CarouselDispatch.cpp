#include "engine/handlers/carousel/CarouselDispatch.h"

#include <chrono>

#include "engine/handlers/carousel/CarouselSectionWorker.h"

namespace orv {

namespace {

constexpr int kQueueSize = 1500;
// "Hand on everything a worker's filters hold": the payload is the flush request.
constexpr uint32_t kFlushMessage = 11;
// A full queue is tried again this often while the thread empties it.
constexpr std::chrono::milliseconds kFullQueuePoll{1};

}  // namespace

CarouselDispatch::CarouselDispatch() : queue_(newMessageQueue(kQueueSize)) {}

CarouselDispatch::~CarouselDispatch()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queue_->close();
    if (thread_.joinable())
        thread_.join();
}

void CarouselDispatch::start()
{
    std::lock_guard lock(mutex_);
    if (!thread_.joinable() && !stopping_)
        thread_ = std::thread([this] { run(); });
}

void CarouselDispatch::attach(const SectionFilter* filter, CarouselSectionWorker* worker)
{
    std::lock_guard lock(mutex_);
    owners_[filter] = worker;
}

void CarouselDispatch::forget(const SectionFilter* filter)
{
    std::lock_guard lock(mutex_);
    owners_.erase(filter);
}

void CarouselDispatch::setBusy(CarouselSectionWorker* worker)
{
    {
        std::lock_guard lock(mutex_);
        busy_ = worker;
    }
    if (worker == nullptr)
        changed_.notify_all();
}

void CarouselDispatch::flush(CarouselSectionWorker* worker)
{
    if (!running())
        return;
    FlushRequest request{worker};
    while (queue_->push(&request, kFlushMessage) != 0) {
        if (queue_->isClosed())
            return;
        std::this_thread::sleep_for(kFullQueuePoll);
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return request.done; });
}

void CarouselDispatch::detach(CarouselSectionWorker* worker)
{
    std::unique_lock lock(mutex_);
    for (auto it = owners_.begin(); it != owners_.end();) {
        if (it->second == worker)
            it = owners_.erase(it);
        else
            ++it;
    }
    changed_.wait(lock, [&] { return busy_ != worker; });
}

void CarouselDispatch::run()
{
    for (;;) {
        const std::optional<Message> message = queue_->waitPop();
        if (!message) {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            continue;
        }
        if (message->getPayload() == nullptr)
            continue;
        if (message->getType() == kFilterDataMessage) {
            auto* filter = static_cast<SectionFilter*>(message->getPayload());
            CarouselSectionWorker* worker = nullptr;
            {
                std::lock_guard lock(mutex_);
                auto owner = owners_.find(filter);
                if (owner == owners_.end())
                    continue;
                worker = owner->second;
                busy_ = worker;
            }
            worker->handOn(filter);
            setBusy(nullptr);
        } else if (message->getType() == kFlushMessage) {
            auto* request = static_cast<FlushRequest*>(message->getPayload());
            setBusy(request->worker);
            request->worker->handOnEverything();
            {
                std::lock_guard lock(mutex_);
                busy_ = nullptr;
                request->done = true;
            }
            changed_.notify_all();
        }
    }
}

}  // namespace orv
