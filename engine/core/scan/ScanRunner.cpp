/*
 * Runs a scan's plan on its own thread: each frequency is tuned in turn and the searcher reads the
 * input there, once per PLP when there are several. The event queue hears of the start before the
 * first tune and of the end after the frontend is stopped. Meanwhile another thread can poll the
 * progress.
 */
#include "engine/core/scan/ScanRunner.h"

#include "engine/core/runtime/Platform.h"
#include "engine/core/runtime/Thread.h"
#include "engine/core/scan/Searcher.h"

namespace orv {

namespace {
constexpr size_t kThreadStack = 4096;
}

ScanRunner::ScanRunner(const ScanPlan* plan, Searcher* searcher, FrontendAdapter* adapter, Platform* platform)
    : plan_(plan), searcher_(searcher), adapter_(adapter), platform_(platform)
{
}

ScanRunner::~ScanRunner()
{
    // The thread's entry captures this, so it must end before the members go.
    join();
}

void ScanRunner::join()
{
    if (thread_)
        thread_->join();
    thread_.reset();
}

int ScanRunner::start(uint16_t id, ScanEventQueue* eventQueue)
{
    // A thread not yet joined refuses a second start, since only join() empties thread_.
    if (eventQueue == nullptr || adapter_ == nullptr || !adapter_->supports(kTunerKind) || thread_)
        return -1;
    frontend_ = adapter_->open(id);
    if (frontend_ == nullptr)
        return -1;
    // Stored before the thread starts, because run() and searchTuned() read them without a lock.
    id_ = id;
    eventQueue_ = eventQueue;
    auto entry = [this] { run(); };
    thread_ = platform_ != nullptr ? platform_->newThread("ScanRunner", entry, kThreadStack)
                                   : Thread::start("ScanRunner", entry, kThreadStack);
    return thread_ ? 0 : -1;
}

uint16_t ScanRunner::getProgress() const
{
    const int32_t count = plan_ != nullptr ? plan_->getCount() : 0;
    if (count <= 0)
        return 0;
    // Multiplied first to survive integer division: 1 of 4 gives 100 / 4 = 25, not 0.
    return static_cast<uint16_t>(tunedCount_.load() * 100 / count);
}

void ScanRunner::searchTuned()
{
    TuningParameters* parameters = frontend_->getTuningParameters();
    if (parameters == nullptr || searcher_ == nullptr)
        return;
    const int32_t pipes = parameters->getPlpCount();
    if (pipes <= 1) {
        searcher_->run(id_, frontend_, 0);
        return;
    }
    for (int32_t pipe = 0; pipe < pipes; ++pipe) {
        tuneRequest_.setPlp(static_cast<uint8_t>(pipe));
        frontend_->retune(&tuneRequest_);
        searcher_->run(id_, frontend_, static_cast<uint8_t>(pipe));
    }
}

void ScanRunner::run()
{
    eventQueue_->post(0, 0, 0, ScanEventQueue::kStarted);
    for (int32_t i = 0; plan_ != nullptr && i < plan_->getCount(); ++i) {
        tuneRequest_.setFrequency(plan_->getFrequency(i));
        tuneRequest_.setFlag(1);
        if (frontend_->tune(&tuneRequest_) == 0)
            searchTuned();
        // Counted even when tuning failed, so that the progress still reaches 100.
        tunedCount_.fetch_add(1);
    }
    frontend_->stop();
    eventQueue_->post(0, 0, 0, ScanEventQueue::kEnded);
}

}  // namespace orv
