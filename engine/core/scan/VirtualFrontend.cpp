/*
 * Presents the input file list as a tuner. Tuning, starting and stopping are passed on to the
 * list, and what the list reports through its progress callback is translated into listener
 * events. Events reach the listeners synchronously, on the thread that raised them, with the
 * listener lock held, so a slow listener holds up that thread.
 */
#include "engine/core/scan/VirtualFrontend.h"

#include <algorithm>

#include "engine/core/runtime/Platform.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/scan/InputFileList.h"

namespace orv {

const char* TuningParameters::getName() const
{
    return list_ != nullptr ? list_->currentPath() : "Unknown";
}

std::unique_ptr<VirtualFrontend> VirtualFrontend::create(Platform* platform, InputFileList* list)
{
    if (platform == nullptr || list == nullptr)
        return nullptr;
    return std::make_unique<VirtualFrontend>(platform, list);
}

VirtualFrontend::VirtualFrontend(Platform* platform, InputFileList* list) : list_(list), parameters_(list)
{
    listeners_.reserve(kMaxListeners);
    if (list_ != nullptr)
        list_->setProgressCallback([this](int32_t code, int32_t value) {
            if (code == FileSource::kInputEnded)
                notify(FrontendListener::kInputEnded, value);
            else if (code == FileSource::kProgress)
                notify(FrontendListener::kProgress, value);
        });
    if (platform != nullptr)
        pollThread_ = platform->newThread("DemodPoll", [this] { pollLoop(); }, 4096);
}

VirtualFrontend::~VirtualFrontend()
{
    {
        std::lock_guard lock(pollMutex_);
        // Set under the mutex the poll thread tests it with, so the wake cannot fall between its
        // test and its wait; join() then returns without waiting out a poll interval.
        pollStop_ = true;
    }
    pollWake_.notify_all();
    if (pollThread_)
        pollThread_->join();
    // The callback captures this, so the list must drop it before the object goes.
    if (list_ != nullptr)
        list_->setProgressCallback({});
}

void VirtualFrontend::pollLoop()
{
    // A real tuner's status poll; a file has nothing to poll.
    std::unique_lock lock(pollMutex_);
    while (!pollStop_)
        pollWake_.wait_for(lock, timing::demodPoll.duration(), [this] { return pollStop_; });
}

void VirtualFrontend::notify(int32_t event, int32_t value)
{
    // Under the lock, so a listener that has been removed is never called afterwards (the searcher
    // goes away after removing itself). Listeners never add or remove listeners from an event.
    std::lock_guard lock(listenersMutex_);
    for (FrontendListener* listener : listeners_)
        listener->onInputEvent(event, this, value);
}

int VirtualFrontend::tune(const TuneRequest* request)
{
    if (request == nullptr)
        return -1;
    notify(FrontendListener::kTuneBegins, 0);
    // Stored before the end event, so a listener can read isLocked() from it; that event is sent
    // whether or not the input opened, and a failed tune clears an earlier lock.
    locked_ = list_ != nullptr && list_->select(request->getFrequency()) == 0;
    notify(FrontendListener::kTuneEnded, 0);
    return locked_ ? 0 : -1;
}

int VirtualFrontend::start()
{
    return list_ != nullptr ? list_->start() : -1;
}

int VirtualFrontend::stop()
{
    if (list_ != nullptr)
        list_->stop();
    return 0;
}

int VirtualFrontend::addListener(FrontendListener* listener)
{
    std::lock_guard lock(listenersMutex_);
    if (listener == nullptr || listeners_.size() >= kMaxListeners)
        return -1;
    // Duplicates are not looked for: a listener added twice takes two of the 8 places, hears each
    // event twice and needs two removals.
    listeners_.push_back(listener);
    return 0;
}

int VirtualFrontend::removeListener(FrontendListener* listener)
{
    std::lock_guard lock(listenersMutex_);
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return -1;
    listeners_.erase(it);
    return 0;
}

}  // namespace orv
