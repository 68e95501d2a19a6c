/*
 * Runs one PES filter on a PID together with a thread that passes its packets to the callback. The
 * filter's messages arrive on the queue and only wake the worker, which then reads the filter
 * itself until it is empty. Both filter and queue are used by that thread, so they are released
 * only after it has been joined.
 */
#include "engine/handlers/common/PesWorker.h"

#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PesHeader.h"
#include "engine/core/runtime/MessageQueue.h"

namespace orv {

PesWorker::PesWorker(FilterFacility* facility) : facility_(facility)
{
    if (facility_ != nullptr)
        group_ = facility_->getPesFilterFactory()->newFilterGroup(1, 1);
    if (group_)
        group_->attach();
}

PesWorker::~PesWorker()
{
    stop();
}

int PesWorker::start(uint16_t pid, std::optional<uint16_t> pcrPid)
{
    if (running() || !group_)
        return -1;
    queue_ = facility_->getPesFilterFactory()->newMessageQueue();
    filter_ = group_->newPesFilter(kPesBuffer, 4);
    if (!queue_ || !filter_) {
        filter_.reset();
        queue_.reset();
        return -1;
    }
    filter_->setDestination(queue_.get());
    if (pcrPid)
        filter_->setPcrPid(*pcrPid);
    stopping_.store(false, std::memory_order_release);
    // The worker already waits on the queue when the filter starts, and a refused filter is undone
    // through stop(), which joins it.
    thread_ = std::thread([this] { run(); });
    if (filter_->start(pid) != 0) {
        stop();
        return -1;
    }
    return 0;
}

int PesWorker::stop()
{
    if (!running())
        return -1;
    // Nothing more is stored once the filter has stopped; the worker then empties it and ends.
    filter_->stop();
    // Set before the queue is closed, so that a worker woken by the close finds the flag and ends.
    stopping_.store(true, std::memory_order_release);
    queue_->close();
    thread_.join();
    filter_.reset();
    queue_.reset();
    return 0;
}

void PesWorker::run()
{
    for (;;) {
        const auto message = queue_->waitPop();
        if (message && message->getType() == kFilterDataMessage && message->getPayload() != nullptr)
            drain();
        // The flag alone does not end the loop: a wait must also return no message, so messages
        // still handed out after the stop are handled first.
        if (stopping_.load(std::memory_order_acquire) && !message)
            break;
    }
    drain();
}

void PesWorker::drain()
{
    while (const PesHeader* packet = filter_->read()) {
        if (callback_)
            callback_(*packet);
    }
}

}  // namespace orv
