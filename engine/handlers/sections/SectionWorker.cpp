/*
 * Runs a section filter on one PID and hands the sections it stores to the callback on a worker
 * thread. start() makes the queue and the filter, connects them and launches the thread; the
 * filter's messages then wake run(), which empties the filter through drain(). stop() takes this
 * down in a fixed order.
 */
#include "engine/handlers/sections/SectionWorker.h"

#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/SectionAccessor.h"
#include "engine/core/runtime/MessageQueue.h"

namespace orv {

SectionWorker::SectionWorker(FilterFacility* facility) : facility_(facility)
{
    if (facility_ != nullptr)
        group_ = facility_->getSectionFilterFactory()->newFilterGroup(1, 1);
    if (group_)
        group_->connect();
}

SectionWorker::~SectionWorker()
{
    stop();
}

int SectionWorker::start(uint16_t pid)
{
    if (running() || !group_)
        return -1;
    queue_ = facility_->getSectionFilterFactory()->newMessageQueue();
    filter_ = group_->newSectionFilter(kSectionBuffer);
    if (!queue_ || !filter_) {
        filter_.reset();
        queue_.reset();
        return -1;
    }
    filter_->setDestination(queue_.get());
    stopping_.store(false, std::memory_order_release);
    // The thread runs before the filter starts, so a failed start has to go through stop() to join
    // it.
    thread_ = std::thread([this] { run(); });
    if (filter_->start(pid) != 0) {
        stop();
        return -1;
    }
    pid_ = pid;
    return 0;
}

int SectionWorker::stop()
{
    if (!running())
        return -1;
    // Nothing more is stored once the filter has stopped; the worker then empties it and ends.
    filter_->stop();
    // Set before the queue closes, so a worker woken by the close already finds the flag. Filter
    // and queue are released only after the join because run() uses both.
    stopping_.store(true, std::memory_order_release);
    queue_->close();
    thread_.join();
    filter_.reset();
    queue_.reset();
    return 0;
}

void SectionWorker::run()
{
    for (;;) {
        const auto message = queue_->waitPop();
        if (message && message->getType() == kFilterDataMessage && message->getPayload() != nullptr)
            drain();
        if (stopping_.load(std::memory_order_acquire) && !message)
            break;
    }
    drain();
}

void SectionWorker::drain()
{
    while (SectionAccessor* section = filter_->read()) {
        if (callback_)
            callback_(*section);
        // The section is given up once the callback returns, so the callback must not keep the
        // reference.
        section->invalidate();
    }
}

}  // namespace orv
