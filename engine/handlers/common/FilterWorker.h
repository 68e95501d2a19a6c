#pragma once

// The filter and worker thread of a stream handler: a section or PES filter on one PID whose
// consumer is the worker, which hands every section or PES packet to the handler's callback, in
// stream order. Delivery waits rather than drops (the filters' back-pressure), so a callback slower
// than the input (decoding, a slow disk) holds the input back and still sees every record. stop()
// stops the filter first and lets the worker hand on what the filter still holds before it ends,
// so what a handler writes depends only on the input, never on thread timing.
//
// A scan being aborted (FilterFacility::aborting) is the one exception: from then on the worker
// drops every record unread by the callback, so that the filters empty at once and stop() returns
// promptly; a callback in long work asks aborting() and cuts it short. What the filter held then
// was still carried by the part of the input that was read (a quiet PID's records wait in its
// filter until the worker's batched wake-up): a handler whose rows count records is handed each
// dropped record too (setDroppedCallback), to count it and nothing more.
//
// Kind is SectionFilterKind or PesFilterKind (below): how the filter group and the filter are made
// and what a record is.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PesFilterGroup.h"
#include "engine/core/filters/SectionFilterGroup.h"
#include "engine/core/runtime/MessageQueue.h"
#include "engine/core/runtime/WorkerThread.h"

namespace orv {

template <class Kind>
class FilterWorker {
public:
    using Filter = typename Kind::Filter;
    using Record = typename Kind::Record;
    using Callback = std::function<void(const Record& record)>;

    // Without a facility start always fails.
    explicit FilterWorker(FilterFacility* facility) : facility_(facility)
    {
        if (facility_ != nullptr)
            group_ = Kind::newGroup(*facility_);
    }
    ~FilterWorker() { stop(); }  // stops first
    FilterWorker(const FilterWorker&) = delete;
    FilterWorker& operator=(const FilterWorker&) = delete;

    // Called on the worker thread for every record of the PID; set before start. The record stays
    // valid until the callback returns.
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Called on the worker thread, in place of the callback, for every record the abort drops; it
    // must only count (it runs while Stop waits). Set before start.
    void setDroppedCallback(Callback callback) { dropped_ = std::move(callback); }
    // Opens a filter on the PID (prepare sees it first) and starts the worker: 0, or -1 when
    // already started, without a facility, or when the filter cannot be made or started (nothing
    // runs then: the worker's thread is made only for a filter that started, so a handler refused
    // its filter costs no thread).
    int start(uint16_t pid, const std::function<void(Filter&)>& prepare = {})
    {
        if (running())
            return -1;
        startError_ = FilterRefusal::None;
        if (!group_)
            return -1;
        queue_ = Kind::newQueue(*facility_);
        filter_ = Kind::newFilter(*group_);
        if (!queue_ || !filter_) {
            filter_.reset();
            queue_.reset();
            return -1;
        }
        filter_->setDestination(queue_.get());
        if (prepare)
            prepare(*filter_);
        stopping_.store(false, std::memory_order_release);
        if (filter_->start(pid) != 0) {
            startError_ = filter_->startError();
            filter_.reset();
            queue_.reset();
            return -1;
        }
        // What the filter stores before the worker runs waits in its ring and its queue.
        if (!thread_.start([this] { run(); })) {
            filter_.reset();
            queue_.reset();
            return -1;
        }
        pid_ = pid;
        return 0;
    }
    // Tells the worker to end without waiting for it: the filter stops (nothing more is stored),
    // and the worker empties it and ends on its own. Whoever stops many workers tells them all
    // first, so that they end together rather than one after another. Nothing when not started.
    void beginStop()
    {
        if (!running() || stopping_.load(std::memory_order_acquire))
            return;
        filter_->stop();
        stopping_.store(true, std::memory_order_release);
        queue_->close();
    }
    // Stops the filter, lets the worker hand on what it holds, joins it and releases the filter:
    // 0, or -1 when nothing was started.
    int stop()
    {
        if (!running())
            return -1;
        beginStop();
        thread_.join();
        filter_.reset();
        queue_.reset();
        return 0;
    }
    bool running() const { return thread_.joinable(); }
    // Whether the scan is being aborted (what the worker still gets is dropped).
    bool aborting() const { return facility_ != nullptr && facility_->aborting(); }
    // The PID of the last successful start (0x1FFF before).
    uint16_t pid() const { return pid_; }
    // Why the filter of the last start did not start; None when it did, or when the start failed
    // before (no facility, no memory).
    FilterRefusal startError() const { return startError_; }

private:
    void run()
    {
        // Every notification is of the one filter, and each drain empties it: the notifications
        // waiting together are answered by one drain, as each was sent after its record was stored.
        Message messages[kMessagesPerWake];
        for (;;) {
            const size_t count = queue_->waitPopMany(messages, kMessagesPerWake);
            const bool data = std::any_of(messages, messages + count, [](const Message& m) {
                return m.getType() == kFilterDataMessage && m.getPayload() != nullptr;
            });
            if (data)
                drain();
            if (stopping_.load(std::memory_order_acquire) && count == 0)
                break;
        }
        drain();
    }
    // Hands on every record the filter holds (worker thread); drops them while the scan is being
    // aborted.
    void drain()
    {
        while (Record* record = filter_->read()) {
            const Callback& handOn = aborting() ? dropped_ : callback_;
            if (handOn)
                handOn(*record);
            Kind::done(*record);
        }
    }

    static constexpr size_t kMessagesPerWake = 256;

    FilterFacility* facility_;
    std::unique_ptr<typename Kind::Group> group_;
    std::unique_ptr<MessageQueue> queue_;
    typename Kind::FilterPtr filter_;
    WorkerThread thread_;
    std::atomic<bool> stopping_{false};
    uint16_t pid_ = 0x1FFF;
    FilterRefusal startError_ = FilterRefusal::None;
    Callback callback_;
    Callback dropped_;
};

// Section filters with a buffer of 0x20000 bytes; each section is dropped once handed on.
struct SectionFilterKind {
    static constexpr size_t kBuffer = 0x20000;
    using Group = SectionFilterGroup;
    using Filter = SectionFilter;
    using FilterPtr = SectionFilterPtr;
    using Record = SectionAccessor;
    static std::unique_ptr<Group> newGroup(FilterFacility& facility)
    {
        auto group = facility.getSectionFilterFactory()->newFilterGroup(1, 1);
        if (group)
            group->connect();
        return group;
    }
    static std::unique_ptr<MessageQueue> newQueue(FilterFacility& facility)
    {
        return facility.getSectionFilterFactory()->newMessageQueue();
    }
    static FilterPtr newFilter(Group& group) { return group.newSectionFilter(kBuffer); }
    static void done(SectionAccessor& section) { section.invalidate(); }
};

// PES filters whose buffer holds four PES packets of the largest size: room for the records that
// come while a worker woken for a batch is still on the batch before (a worker slower than its PID
// for a while then holds the input back later). Memory follows what the buffer holds (FilterRing).
struct PesFilterKind {
    static constexpr size_t kBuffer = 4 * 65535;
    using Group = PesFilterGroup;
    using Filter = PesFilter;
    using FilterPtr = PesFilterPtr;
    using Record = PesHeader;
    static std::unique_ptr<Group> newGroup(FilterFacility& facility)
    {
        auto group = facility.getPesFilterFactory()->newFilterGroup(1, 1);
        if (group)
            group->attach();
        return group;
    }
    static std::unique_ptr<MessageQueue> newQueue(FilterFacility& facility)
    {
        return facility.getPesFilterFactory()->newMessageQueue();
    }
    static FilterPtr newFilter(Group& group) { return group.newPesFilter(kBuffer, 4); }
    static void done(PesHeader&) {}
};

}  // namespace orv
