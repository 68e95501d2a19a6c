/*
 * Runs a PES filter, its message queue and one worker thread together. start connects the filter
 * to the queue and sets the worker going before it starts the filter; data messages make run drain
 * the filter through the callback. A joinable thread_ is the mark of a started receiver, so
 * joining it in stop is what permits another start.
 */
#include "engine/handlers/audio/AudioPesReceiver.h"

#include "engine/core/filters/FilterFacility.h"
#include "engine/core/runtime/MessageQueue.h"
#include "engine/handlers/audio/AudioStreamInfo.h"

namespace orv {

AudioPesReceiver::AudioPesReceiver(FilterFacility* facility, AudioStreamInfo& info) : facility_(facility), info_(info)
{
    if (facility_ != nullptr)
        group_ = facility_->getPesFilterFactory()->newFilterGroup(1, 1);
    if (group_)
        group_->attach(facility_->getResourceList()->first(), 0, 0);
}

AudioPesReceiver::~AudioPesReceiver()
{
    stop();
}

int AudioPesReceiver::start(uint16_t pid, uint16_t pcrPid)
{
    if (running() || !group_)
        return -1;
    queue_ = facility_->getPesFilterFactory()->newMessageQueue();
    filter_ = group_->newPesFilter(kFilterBufferSize, 4);
    if (!queue_ || !filter_) {
        filter_.reset();
        queue_.reset();
        return -1;
    }
    filter_->setDestination(queue_.get());
    filter_->setPcrPid(pcrPid);
    stopping_.store(false, std::memory_order_release);
    thread_ = std::thread([this] { run(); });
    if (filter_->start(pid) != 0) {
        stop();
        return -1;
    }
    return 0;
}

int AudioPesReceiver::stop()
{
    if (!running())
        return 0;
    // Nothing more is stored once the filter has stopped; the worker then empties it and ends.
    filter_->stop();
    // run leaves its loop only on an empty pop with this flag set, so the flag goes up before
    // close.
    stopping_.store(true, std::memory_order_release);
    queue_->close();
    thread_.join();
    filter_.reset();
    queue_.reset();
    return 0;
}

void AudioPesReceiver::run()
{
    for (;;) {
        const auto message = queue_->waitPop();
        if (message && message->getType() == kFilterDataMessage && message->getPayload() != nullptr)
            drain();
        if (!message && stopping_.load(std::memory_order_acquire))
            break;
    }
    // Packets may remain for which no message was handled; without this last pass they would go
    // when stop resets the filter.
    drain();
}

void AudioPesReceiver::drain()
{
    while (const PesHeader* packet = filter_->read()) {
        if (callback_)
            callback_(*packet);
        info_.addPesPacket(1);
    }
}

}  // namespace orv
