#pragma once

// The one thread on which the carousels of a scan process their sections. Every carousel PID's
// section filter tells this dispatch's one queue, so the thread takes the sections of all the
// carousels in the order the demultiplexer completed them and hands each to the carousel worker
// that owns its filter. The carousels share one memory budget (CarouselMemory.h); because one
// thread makes every request on it, in stream order, which request the budget refuses depends
// only on the stream, never on how the threads of a run happened to go.
//
// A worker attaches its filters as it opens them. flush() hands on, on the dispatch thread, what a
// worker's stopped filters still hold, after every notification queued before it; detach()
// forgets a worker's filters and returns once the thread is no longer in that worker's listeners,
// so the worker and its filters may go.
//
// The thread starts with the first worker and ends when the dispatch goes, after every worker.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/core/runtime/MessageQueue.h"

namespace orv {

class CarouselSectionWorker;
class SectionFilter;

class CarouselDispatch {
public:
    CarouselDispatch();
    ~CarouselDispatch();
    CarouselDispatch(const CarouselDispatch&) = delete;
    CarouselDispatch& operator=(const CarouselDispatch&) = delete;

    // The queue every attached filter tells.
    MessageQueue* queue() { return queue_.get(); }
    // Starts the thread when it is not running yet.
    void start();
    // The worker's sections of this filter are handed to the worker from now on.
    void attach(const SectionFilter* filter, CarouselSectionWorker* worker);
    // Forgets one filter that never started.
    void forget(const SectionFilter* filter);
    // On the dispatch thread, after everything queued before: the worker hands on every section its
    // filters hold. Returns when that is done (at once when the thread does not run).
    void flush(CarouselSectionWorker* worker);
    // Forgets the worker's filters; returns once the thread is out of the worker's listeners.
    void detach(CarouselSectionWorker* worker);

    bool running() const { return thread_.joinable(); }

private:
    struct FlushRequest {
        CarouselSectionWorker* worker;
        bool done = false;
    };
    void run();
    // Marks the thread as working for the worker (null: for none).
    void setBusy(CarouselSectionWorker* worker);

    std::unique_ptr<MessageQueue> queue_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::unordered_map<const void*, CarouselSectionWorker*> owners_;
    CarouselSectionWorker* busy_ = nullptr;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orv
