#include "engine/core/filters/PidFilterManager.h"

#include "engine/core/demux/DemuxBuffer.h"
#include "engine/core/demux/FilterHandle.h"
#include "engine/core/demux/PidChannel.h"
#include "engine/core/demux/SectionSpec.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/runtime/WakeBatching.h"
#include "engine/core/runtime/PointerQueue.h"
#include "engine/core/runtime/Thread.h"
#include "engine/core/runtime/Timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

namespace orv {

namespace {
// The filter whose receiver this thread is calling now (a stop from inside that call must not
// wait for itself).
thread_local const void* tCallingFilter = nullptr;

class CallingFilter {
public:
    explicit CallingFilter(const void* filter) : previous_(tCallingFilter) { tCallingFilter = filter; }
    ~CallingFilter() { tCallingFilter = previous_; }
    CallingFilter(const CallingFilter&) = delete;
    CallingFilter& operator=(const CallingFilter&) = delete;

private:
    const void* previous_;
};
} // namespace

// --- Section filters ---

PfmSectionFilter::PfmSectionFilter(PidFilterManager& manager) : manager_(manager) {}

PfmSectionFilter::~PfmSectionFilter()
{
    stop();
}

int PfmSectionFilter::setCallback(SectionReceiver* receiver)
{
    std::lock_guard lock(manager_.mutex_);
    receiver_ = receiver;
    return 0;
}

int PfmSectionFilter::setFilter(size_t length, const uint8_t* match, const uint8_t* mask)
{
    if (length >= 16)
        return -1;
    std::lock_guard lock(manager_.mutex_);
    std::memset(match_, 0, sizeof match_);
    std::memset(mask_, 0, sizeof mask_);
    if (length > 0 && match != nullptr)
        std::memcpy(match_, match, length);
    if (length > 0 && mask != nullptr)
        std::memcpy(mask_, mask, length);
    filterLength_ = uint8_t(length);
    return 0;
}

int PfmSectionFilter::setPid(uint32_t pid)
{
    if (pid >= PidFilterManager::kPidCount)
        return -1;
    std::lock_guard lock(manager_.mutex_);
    pid_ = uint16_t(pid);
    return 0;
}

int PfmSectionFilter::start()
{
    return manager_.startSection(*this);
}

int PfmSectionFilter::stop()
{
    return manager_.stopSection(*this);
}

bool PfmSectionFilter::started() const
{
    return manager_.sectionStarted(*this);
}

// --- PES filters ---

PfmPesFilter::~PfmPesFilter()
{
    stop();
}

int PfmPesFilter::setCallback(PesReceiver* receiver)
{
    std::lock_guard lock(manager_.mutex_);
    receiver_ = receiver;
    return 0;
}

int PfmPesFilter::setFlag(uint8_t value)
{
    flag_ = value;
    return 0;
}

int PfmPesFilter::clearFlag()
{
    flag_ = 0;
    return 0;
}

int PfmPesFilter::setPid(uint32_t pid)
{
    if (pid >= PidFilterManager::kPidCount)
        return -1;
    std::lock_guard lock(manager_.mutex_);
    pid_ = uint16_t(pid);
    return 0;
}

int PfmPesFilter::setPcrPid(uint32_t pid)
{
    if (pid >= PidFilterManager::kPidCount)
        return -1;
    std::lock_guard lock(manager_.mutex_);
    pcrPid_ = uint16_t(pid);
    return 0;
}

int PfmPesFilter::start()
{
    return manager_.startPes(*this);
}

int PfmPesFilter::stop()
{
    return manager_.stopPes(*this);
}

int PfmPesFilter::setRawSink(PesRawSink* sink)
{
    std::lock_guard lock(manager_.mutex_);
    rawSink_ = sink;
    return 0;
}

bool PfmPesFilter::started() const
{
    return manager_.pesStarted(*this);
}

// --- Manager ---

std::unique_ptr<PidFilterManager> PidFilterManager::create(TsDemux* demux)
{
    if (demux == nullptr)
        return nullptr;
    return std::make_unique<PidFilterManager>(*demux);
}

PidFilterManager::PidFilterManager(TsDemux& demux)
    : demux_(demux), slots_(kPidCount), sectionBuffer_(kMaxSectionLength), pesBuffer_(kMaxPesLength)
{
    queues_[kSectionDispatch] = demux_.newPointerQueue();
    inlineQueue_ = demux_.newPointerQueue();
    queues_[kPesDispatch] = demux_.newPointerQueue();
    threads_[kSectionDispatch] = Thread::start("PfmSections", [this] { dispatchLoop(kSectionDispatch); });
    threads_[kPesDispatch] = Thread::start("PfmPes", [this] { dispatchLoop(kPesDispatch); });
}

PidFilterManager::~PidFilterManager()
{
    stopping_.store(true, std::memory_order_release);
    {
        std::lock_guard lock(mutex_);
        for (auto& [handle, filter] : sectionFilters_)
            if (filter->receiver_ != nullptr)
                filter->receiver_->cancelDelivery();
        for (PidSlot& slot : slots_)
            for (PfmPesFilter* filter : slot.pesFilters)
                if (filter->receiver_ != nullptr)
                    filter->receiver_->cancelDelivery();
    }
    for (int d = 0; d < 2; ++d)
        queues_[d]->close();
    for (int d = 0; d < 2; ++d)
        if (threads_[d])
            threads_[d]->join();
    std::lock_guard lock(mutex_);
    for (uint16_t pid = 0; pid < kPidCount; ++pid)
        if (slots_[pid].channel)
            tearDownLocked(pid);
}

std::unique_ptr<PfmSectionFilter> PidFilterManager::newSectionFilter()
{
    return std::make_unique<PfmSectionFilter>(*this);
}

std::unique_ptr<PfmPesFilter> PidFilterManager::newPesFilter()
{
    return std::make_unique<PfmPesFilter>(*this);
}

int PidFilterManager::attachPid(uint32_t pid)
{
    if (pid >= kPidCount)
        return -1;
    std::lock_guard lock(mutex_);
    PidSlot& slot = slots_[pid];
    if (slot.channel)
        return -1;
    auto channel = demux_.newPidChannel(kPcrTapChannel);
    if (!channel || channel->attach(uint16_t(pid)) != 0)
        return -1;
    slot.channel = std::move(channel);
    slot.kind = kPcrTapChannel;
    return 0;
}

PidChannel* PidFilterManager::getOrCreateChannelLocked(uint32_t kind, uint16_t pid)
{
    if (pid >= kPidCount)
        return nullptr;
    PidSlot& slot = slots_[pid];
    if (slot.channel)
        return slot.kind == kind ? slot.channel.get() : nullptr;
    auto channel = demux_.newPidChannel(kind);
    if (!channel)
        return nullptr;
    std::shared_ptr<DemuxBuffer> buffer = demux_.newSectionBuffer(kBufferSize);
    const Dispatch dispatch = kind == kSectionChannel ? kSectionDispatch : kPesDispatch;
    buffer->setNotifyQueue(notifyQueueLocked(dispatch));
    channel->setBuffer(buffer.get());
    if (channel->attach(pid) != 0)
        return nullptr;
    liveBuffers_[buffer.get()] = LiveBuffer{buffer, dispatch};
    slot.channel = std::move(channel);
    slot.buffer = std::move(buffer);
    slot.kind = kind;
    return slot.channel.get();
}

void PidFilterManager::tearDownLocked(uint16_t pid)
{
    PidSlot& slot = slots_[pid];
    if (slot.channel) {
        slot.channel->detach();
        slot.channel->clearBuffer();
        slot.channel.reset();
    }
    if (slot.buffer) {
        liveBuffers_.erase(slot.buffer.get());
        // A dispatch thread reading the buffer now keeps it until it is done.
        slot.buffer.reset();
    }
    slot.kind = 0xFF;
    slot.sectionFilters = 0;
    slot.pesFilters.clear();
}

void PidFilterManager::waitNotInFlight(std::unique_lock<std::mutex>& lock, const int& inFlight, const void* filter)
{
    if (tCallingFilter == filter)
        return;
    callDone_.wait(lock, [&] { return inFlight == 0; });
}

FilterRefusal PidFilterManager::sectionRefusalLocked(uint16_t pid) const
{
    if (pid >= kPidCount || stopping_.load(std::memory_order_acquire))
        return FilterRefusal::Refused;
    if (demux_.registry().freeIdCount() == 0)
        return FilterRefusal::NoFilterId;
    const PidSlot& slot = slots_[pid];
    if (slot.channel && slot.kind != kSectionChannel)
        return FilterRefusal::OtherKind;
    if (size_t(slot.sectionFilters) >= kMaxSectionFiltersPerPid)
        return FilterRefusal::PidFull;
    return FilterRefusal::None;
}

FilterRefusal PidFilterManager::pesRefusalLocked(uint16_t pid) const
{
    if (pid >= kPidCount || stopping_.load(std::memory_order_acquire))
        return FilterRefusal::NoPesFilter;
    const PidSlot& slot = slots_[pid];
    if (slot.channel && slot.kind == kSectionChannel)
        return FilterRefusal::CarriesSections;
    // A PCR tap.
    if (slot.channel && slot.kind != kPesChannel)
        return FilterRefusal::NoPesFilter;
    if (slot.pesFilters.size() >= kMaxPesFiltersPerPid)
        return FilterRefusal::PesPidFull;
    return FilterRefusal::None;
}

FilterRefusal PidFilterManager::sectionRefusal(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    return sectionRefusalLocked(pid);
}

FilterRefusal PidFilterManager::pesRefusal(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    return pesRefusalLocked(pid);
}

int PidFilterManager::startSection(PfmSectionFilter& filter)
{
    std::lock_guard lock(mutex_);
    const auto refuse = [&filter](FilterRefusal why) {
        filter.startError_ = why;
        return -1;
    };
    if (filter.handle_)
        return refuse(FilterRefusal::Refused);
    if (const FilterRefusal why = sectionRefusalLocked(filter.pid_); why != FilterRefusal::None)
        return refuse(why);
    auto handle = demux_.newFilterHandle(kSectionChannel);
    if (!handle)
        return refuse(FilterRefusal::NoFilterId);
    // A spec compares at most 8 bytes: a longer filter would silently match nothing.
    if (handle->setMatch(filter.filterLength_, filter.match_, filter.mask_) != 0)
        return refuse(FilterRefusal::Refused);
    handle->spec()->setTimed(filter.timed_);
    const uint16_t pid = filter.pid_;
    const bool fresh = !slots_[pid].channel;
    PidChannel* channel = getOrCreateChannelLocked(kSectionChannel, pid);
    if (channel == nullptr)
        return refuse(slots_[pid].channel ? FilterRefusal::OtherKind : FilterRefusal::Refused);
    if (channel->addFilter(handle.get()) != 0) {
        if (fresh)
            tearDownLocked(pid);
        return refuse(FilterRefusal::PidFull);
    }
    sectionFilters_[handle.get()] = &filter;
    ++slots_[pid].sectionFilters;
    filter.handle_ = std::move(handle);
    filter.startError_ = FilterRefusal::None;
    return 0;
}

int PidFilterManager::stopSection(PfmSectionFilter& filter)
{
    std::unique_lock lock(mutex_);
    if (!filter.handle_)
        return -1;
    const uint16_t pid = filter.pid_;
    PidSlot& slot = slots_[pid];
    if (slot.channel)
        slot.channel->removeFilter(filter.handle_.get());
    sectionFilters_.erase(filter.handle_.get());
    filter.handle_.reset();  // the id goes back to the registry
    if (--slot.sectionFilters <= 0)
        tearDownLocked(pid);
    stops_.fetch_add(1, std::memory_order_acq_rel);
    waitNotInFlight(lock, filter.inFlight_, &filter);
    return 0;
}

bool PidFilterManager::sectionStarted(const PfmSectionFilter& filter) const
{
    std::lock_guard lock(mutex_);
    return filter.handle_ != nullptr;
}

void PidFilterManager::applyPesSettingsLocked(PidSlot& slot)
{
    // The channel is shared: the most recent filter that asked for a PCR PID or a raw sink sets
    // it, and a stopped filter's sink never stays behind.
    uint16_t pcrPid = 0;
    PesRawSink* sink = nullptr;
    for (PfmPesFilter* f : slot.pesFilters) {
        if (f->pcrPid_ != 0)
            pcrPid = f->pcrPid_;
        if (f->rawSink_ != nullptr)
            sink = f->rawSink_;
    }
    slot.channel->setPcrPid(pcrPid);
    slot.channel->setRawSink(sink);
}

int PidFilterManager::startPes(PfmPesFilter& filter)
{
    std::lock_guard lock(mutex_);
    const auto refuse = [&filter](FilterRefusal why) {
        filter.startError_ = why;
        return -1;
    };
    if (filter.started_)
        return refuse(FilterRefusal::NoPesFilter);
    if (const FilterRefusal why = pesRefusalLocked(filter.pid_); why != FilterRefusal::None)
        return refuse(why);
    const uint16_t pid = filter.pid_;
    if (getOrCreateChannelLocked(kPesChannel, pid) == nullptr)
        return refuse(FilterRefusal::NoPesFilter);
    PidSlot& slot = slots_[pid];
    slot.pesFilters.push_back(&filter);
    applyPesSettingsLocked(slot);
    filter.started_ = true;
    filter.startError_ = FilterRefusal::None;
    return 0;
}

int PidFilterManager::stopPes(PfmPesFilter& filter)
{
    std::unique_lock lock(mutex_);
    if (!filter.started_)
        return -1;
    filter.started_ = false;
    PidSlot& slot = slots_[filter.pid_];
    auto it = std::find(slot.pesFilters.begin(), slot.pesFilters.end(), &filter);
    if (it != slot.pesFilters.end()) {
        slot.pesFilters.erase(it);
        if (slot.pesFilters.empty())
            tearDownLocked(filter.pid_);
        else
            applyPesSettingsLocked(slot);
    }
    stops_.fetch_add(1, std::memory_order_acq_rel);
    waitNotInFlight(lock, filter.inFlight_, &filter);
    return 0;
}

bool PidFilterManager::pesStarted(const PfmPesFilter& filter) const
{
    std::lock_guard lock(mutex_);
    return filter.started_;
}

// --- Dispatch ---

void PidFilterManager::setIdle(Dispatch dispatch, bool idle)
{
    {
        std::lock_guard lock(idleMutex_);
        if (idle_[dispatch] == idle)
            return;
        idle_[dispatch] = idle;
        ++idleChanges_;
    }
    if (idle)
        idleChanged_.notify_all();
}

void PidFilterManager::dispatchLoop(Dispatch dispatch)
{
    PointerQueue& queue = *queues_[dispatch];
    // The stream handlers' workers are woken per batch of records (MessageQueue::notify), before
    // this thread waits for room, and once the input pauses; while other PIDs keep this thread
    // busy, a record of a quiet PID waits at most the wake delay limit.
    wakes::BatchedWakes batched(wakes::kFilterMessages);
    while (!stopping_.load(std::memory_order_acquire)) {
        wakes::payDueWakes();
        void* item = nullptr;
        if (queue.tryPop(item) != 0) {
            // The queue ran dry: a notification lost to a full queue must not strand a record. A
            // thread that reads records is not idle, however it came to them: the end-of-input
            // drain waits for it to be idle again.
            if (!handedOnInline(dispatch)) {
                const std::vector<std::shared_ptr<DemuxBuffer>> waiting = buffersHolding(dispatch);
                if (!waiting.empty())
                    setIdle(dispatch, false);
                for (const auto& buffer : waiting)
                    drain(*buffer, dispatch);
            }
            // Whoever sees this thread idle pays what it still owes (waitDrained).
            if (!queue.isClosed() && queue.size() == 0)
                setIdle(dispatch, true);
            if (waitAnnouncement(queue, item) != 0)
                continue;
        }
        // While sections are handed on inline this thread only ever sees announcements from before
        // the switch: reading their records here would reorder them.
        if (handedOnInline(dispatch))
            continue;
        setIdle(dispatch, false);
        if (std::shared_ptr<DemuxBuffer> buffer = liveBuffer(item, dispatch))
            drain(*buffer, dispatch);
    }
    setIdle(dispatch, true);
}

int PidFilterManager::waitAnnouncement(PointerQueue& queue, void*& item)
{
    const std::optional<wakes::Clock::time_point> due = wakes::nextDue();
    if (!due)
        return queue.waitPop(item);
    const auto now = wakes::Clock::now();
    if (now < *due && queue.pop(std::chrono::ceil<std::chrono::milliseconds>(*due - now), item) == 0)
        return 0;
    // Nothing came before the earliest wake-up owed fell due: the input has paused, and every
    // worker takes what it was given. (A reset or a close ends the wait early: the caller looks at
    // its state again.)
    if (wakes::Clock::now() >= *due)
        wakes::payOwedWakes();
    return -1;
}

PointerQueue* PidFilterManager::notifyQueueLocked(Dispatch dispatch) const
{
    // Announcements of sections handed on inline go to a queue the dispatch thread never reads.
    if (dispatch == kSectionDispatch && inline_.load(std::memory_order_acquire))
        return inlineQueue_.get();
    return queues_[dispatch].get();
}

void PidFilterManager::setSectionsInline(bool on)
{
    {
        std::lock_guard lock(mutex_);
        inline_.store(on, std::memory_order_release);
        // Back to the dispatch thread: its queue is emptied before any buffer announces to it, so
        // that no announcement made after the switch is dropped with what the queue held.
        if (!on)
            queues_[kSectionDispatch]->reset();
        for (auto& [key, live] : liveBuffers_)
            if (live.dispatch == kSectionDispatch)
                live.buffer->setNotifyQueue(notifyQueueLocked(kSectionDispatch));
        if (on) {
            seenPushes_.store(inlineQueue_->pushCount(), std::memory_order_relaxed);
            seenDrops_ = inlineQueue_->dropCount();
        }
    }
    // A dispatch thread waiting on its queue wakes and looks at the mode again; records announced
    // before the switch are found by a sweep.
    if (on) {
        queues_[kSectionDispatch]->reset();
        sweep(kSectionDispatch);
    }
}

bool PidFilterManager::sectionsWaiting() const
{
    return inlineQueue_->pushCount() != seenPushes_.load(std::memory_order_relaxed);
}

void PidFilterManager::dispatchSections()
{
    PointerQueue& queue = *inlineQueue_;
    // Read before popping: an announcement after this makes sectionsWaiting true again.
    seenPushes_.store(queue.pushCount(), std::memory_order_relaxed);
    void* item = nullptr;
    while (!stopping_.load(std::memory_order_acquire) && queue.tryPop(item) == 0) {
        if (std::shared_ptr<DemuxBuffer> buffer = liveBuffer(item, kSectionDispatch))
            drain(*buffer, kSectionDispatch);
    }
    // An announcement lost to a full queue must not strand a record.
    const uint64_t drops = queue.dropCount();
    if (drops != seenDrops_) {
        seenDrops_ = drops;
        sweep(kSectionDispatch);
    }
}

std::shared_ptr<DemuxBuffer> PidFilterManager::liveBuffer(const void* item, Dispatch dispatch) const
{
    if (item == nullptr)
        return nullptr;  // an announcement of a buffer torn down since
    std::lock_guard lock(mutex_);
    auto it = liveBuffers_.find(item);
    return it != liveBuffers_.end() && it->second.dispatch == dispatch ? it->second.buffer : nullptr;
}

std::vector<std::shared_ptr<DemuxBuffer>> PidFilterManager::buffersHolding(Dispatch dispatch) const
{
    std::vector<std::shared_ptr<DemuxBuffer>> buffers;
    std::lock_guard lock(mutex_);
    for (const auto& [key, live] : liveBuffers_)
        if (live.dispatch == dispatch && !live.buffer->ring()->empty())
            buffers.push_back(live.buffer);
    return buffers;
}

void PidFilterManager::sweep(Dispatch dispatch)
{
    for (const auto& buffer : buffersHolding(dispatch))
        drain(*buffer, dispatch);
}

void PidFilterManager::drain(DemuxBuffer& buffer, Dispatch dispatch)
{
    const std::shared_ptr<RecordRing>& ring = buffer.ring();
    // Every announcement of the buffer made so far is answered by this drain.
    ring->takeAnnouncement();
    while (!stopping_.load(std::memory_order_acquire)) {
        if (dispatch == kSectionDispatch) {
            FilterHandle* owners[RecordHeader::kMaxIds];
            size_t count = 0;
            int valid = 1;
            uint16_t pid = 0x1FFF;
            uint32_t length = 0;
            {
                std::lock_guard read(readMutex_[dispatch]);
                if (ring->empty())
                    return;
                if (buffer.readSection(owners, RecordHeader::kMaxIds, count, valid, pid, sectionBuffer_.data(),
                                       sectionBuffer_.size(), length) != 0) {
                    skipped_.fetch_add(1, std::memory_order_relaxed);
                    continue;
                }
            }
            deliverSection(owners, count, sectionBuffer_.data(), length, valid, pid);
        } else {
            uint16_t pid = 0x1FFF;
            uint32_t length = 0;
            uint32_t pcrBaseHigh = 0;
            uint8_t pcrBaseLowBit = 0;
            uint16_t pcrExtension = 0;
            uint16_t delayMs = 0;
            PtsSpacing ptsSpacing;
            {
                std::lock_guard read(readMutex_[dispatch]);
                if (ring->empty())
                    return;
                if (buffer.readPes(pid, pesBuffer_.data(), pesBuffer_.size(), length, pcrBaseHigh, pcrBaseLowBit,
                                   pcrExtension, delayMs, ptsSpacing) != 0) {
                    skipped_.fetch_add(1, std::memory_order_relaxed);
                    continue;
                }
            }
            deliverPes(&buffer, pesBuffer_.data(), length, pid, pcrBaseHigh, pcrBaseLowBit, pcrExtension, delayMs,
                       ptsSpacing);
        }
    }
}

void PidFilterManager::deliverSection(FilterHandle* const* owners, size_t count, const uint8_t* section,
                                      uint32_t length, int valid, uint16_t pid)
{
    if (count == 0)
        return;
    // Each owner is looked at just before its call, as the calls before it may have stopped it;
    // the look takes the lock that the end of the call before it took anyway.
    std::unique_lock lock(mutex_);
    for (size_t i = 0; i < count; ++i) {
        FilterHandle* owner = owners[i];
        auto it = sectionFilters_.find(owner);
        if (it == sectionFilters_.end())
            continue;
        PfmSectionFilter* filter = it->second;
        // A filter id freed and handed out again while the record waited: the record is for this
        // filter only when it is on the record's PID and still matches.
        if (filter->pid_ != pid || !owner->spec()->matches(section, length) || filter->receiver_ == nullptr)
            continue;
        SectionReceiver* receiver = filter->receiver_;
        ++filter->inFlight_;
        lock.unlock();
        {
            CallingFilter calling(filter);
            receiver->onSection(section, length, valid, pid);
        }
        lock.lock();
        if (--filter->inFlight_ == 0)
            callDone_.notify_all();
    }
}

void PidFilterManager::deliverPes(const DemuxBuffer* buffer, const uint8_t* pes, uint32_t length, uint16_t pid,
                                  uint32_t pcrBaseHigh, uint8_t pcrBaseLowBit, uint16_t pcrExtension, uint16_t delayMs,
                                  PtsSpacing ptsSpacing)
{
    if (pid >= kPidCount)
        return;
    std::array<PfmPesFilter*, kMaxPesFiltersPerPid> targets{};
    size_t count = 0;
    // As for sections: each filter is looked at again just before its call, under the lock that
    // the end of the call before it took anyway.
    std::unique_lock lock(mutex_);
    const PidSlot& slot = slots_[pid];
    if (slot.buffer.get() != buffer)
        return;
    for (PfmPesFilter* f : slot.pesFilters)
        targets[count++] = f;
    for (size_t i = 0; i < count; ++i) {
        PfmPesFilter* filter = targets[i];
        if (slot.buffer.get() != buffer ||
            std::find(slot.pesFilters.begin(), slot.pesFilters.end(), filter) == slot.pesFilters.end() ||
            filter->receiver_ == nullptr)
            continue;
        PesReceiver* receiver = filter->receiver_;
        ++filter->inFlight_;
        lock.unlock();
        {
            CallingFilter calling(filter);
            receiver->onPes(pes, length, pid, pcrBaseHigh, pcrBaseLowBit, pcrExtension, delayMs, ptsSpacing);
        }
        lock.lock();
        if (--filter->inFlight_ == 0)
            callDone_.notify_all();
    }
}

// --- Maintenance and inspection ---

void PidFilterManager::resetFilters()
{
    // The one lock order of the filter layer: the dispatch reads, the manager, then the router (a
    // filter's start and stop take the router under the manager's mutex too). Under the router the
    // records are dropped between two packets.
    std::scoped_lock reads(readMutex_[kSectionDispatch], readMutex_[kPesDispatch]);
    std::lock_guard lock(mutex_);
    std::lock_guard routing(demux_.router().mutex());
    for (auto& [key, live] : liveBuffers_)
        live.buffer->ring()->reset();
}

bool PidFilterManager::allBuffersEmpty() const
{
    std::lock_guard lock(mutex_);
    for (const auto& [key, live] : liveBuffers_)
        if (!live.buffer->ring()->empty())
            return false;
    return true;
}

bool PidFilterManager::waitDrained(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(idleMutex_);
    for (;;) {
        if (idle_[kSectionDispatch] && idle_[kPesDispatch]) {
            const uint64_t seen = idleChanges_;
            lock.unlock();
            const bool empty = allBuffersEmpty();
            lock.lock();
            // Idle throughout the look: nothing was being handed on meanwhile. Every consumer is
            // woken for what it was given before the caller goes on (stops them, for one).
            if (empty && idleChanges_ == seen) {
                lock.unlock();
                wakes::payOwedWakes();
                return true;
            }
            // A dispatch thread went to work and came back while the buffers were looked at: its
            // wake-up to this wait has gone by, so look again rather than wait for the next one.
            if (idleChanges_ != seen)
                continue;
            // Idle with records waiting: the thread sleeps on an announcement whose wake-up is
            // still owed (the demultiplexer pays it when it falls due, or as it waits for input).
            // Paying it now only saves that time; the wait looks again now and then all the same.
            lock.unlock();
            wakes::payOwedWakes(wakes::kDispatchNotices);
            lock.lock();
            if (idleChanges_ != seen)
                continue;
        }
        const auto slice = std::chrono::steady_clock::now() + timing::wakeDelayLimit.duration();
        idleChanged_.wait_until(lock, std::min(deadline, slice));
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

bool PidFilterManager::hasChannel(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    return pid < kPidCount && slots_[pid].channel != nullptr;
}

uint32_t PidFilterManager::channelKind(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    return pid < kPidCount ? slots_[pid].kind : 0xFF;
}

const DemuxBuffer* PidFilterManager::bufferOf(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    return pid < kPidCount ? slots_[pid].buffer.get() : nullptr;
}

size_t PidFilterManager::freeSectionFilterIds() const
{
    return demux_.registry().freeIdCount();
}

int PidFilterManager::sectionFilterCount(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    return pid < kPidCount ? slots_[pid].sectionFilters : 0;
}

size_t PidFilterManager::pesFilterCount(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    return pid < kPidCount ? slots_[pid].pesFilters.size() : 0;
}

} // namespace orv
