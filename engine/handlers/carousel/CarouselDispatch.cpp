#include "engine/handlers/carousel/CarouselDispatch.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/filters/SectionAccessor.h"
#include "engine/core/filters/SectionFilterGroup.h"
#include "engine/handlers/carousel/CarouselSectionWorker.h"
#include "engine/handlers/carousel/DsmccSectionView.h"

namespace orv {

namespace {

// "A worker leaves": the payload is the leave request.
constexpr uint32_t kLeaveMessage = 11;
// "A worker takes its PID from here on": the payload is the taker's id.
constexpr uint32_t kJoinMessage = 12;
// "Everything before this was handed on": the payload is the waiting Settle.
constexpr uint32_t kSettleMessage = 13;
// A taker whose join marker the thread has not reached yet.
constexpr uint64_t kNotYet = std::numeric_limits<uint64_t>::max();
// A full queue is tried again this often while the thread empties it.
constexpr std::chrono::milliseconds kFullQueuePoll{1};
// Messages the thread takes from its queue at once.
constexpr size_t kMessagesPerTake = 512;
// The thread is woken once this many sections wait (or a carousel ring holds a batch): handing a
// section on is quick, and each wake-up costs more than a section.
constexpr size_t kWakeMark = 512;

void* idPayload(uint64_t id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }
uint64_t payloadId(void* payload) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(payload)); }

}  // namespace

// The queue holds MessageQueue::kCapacity messages, as every message queue does.
CarouselDispatch::CarouselDispatch()
    : queue_(std::make_unique<MessageQueue>(0, MessageQueue::Wakes::PerBatch, kWakeMark))
{
}

CarouselDispatch::~CarouselDispatch()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queue_->close();
    if (thread_.joinable())
        thread_.join();
    // Every worker left before the dispatch goes; what a filter still holds goes with it.
    filters_.clear();
}

void CarouselDispatch::start()
{
    std::lock_guard lock(mutex_);
    if (!thread_.joinable() && !stopping_) {
        thread_ = std::thread([this] { run(); });
        threadId_ = thread_.get_id();
    }
}

void CarouselDispatch::beginInput()
{
    std::lock_guard lock(mutex_);
    inputEnded_ = false;
}

void CarouselDispatch::endInput()
{
    {
        std::lock_guard lock(mutex_);
        inputEnded_ = true;
    }
    Settle settle;
    if (!running() || !pushWaiting(&settle, kSettleMessage))
        return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return settle.done; });
}

void CarouselDispatch::finishSettle(Settle& settle)
{
    {
        std::lock_guard lock(mutex_);
        settle.done = true;
    }
    changed_.notify_all();
}

size_t CarouselDispatch::openFilterCount() const
{
    std::lock_guard lock(mutex_);
    return filters_.size();
}

uint64_t CarouselDispatch::filtersMade() const
{
    std::lock_guard lock(mutex_);
    return filtersMade_;
}

size_t CarouselDispatch::leavesWaiting() const
{
    std::lock_guard lock(mutex_);
    return leavesWaiting_;
}

bool CarouselDispatch::pushWaiting(void* payload, uint32_t type)
{
    while (queue_->push(payload, type) != 0) {
        if (queue_->isClosed())
            return false;
        std::this_thread::sleep_for(kFullQueuePoll);
    }
    return true;
}

FilterRefusal CarouselDispatch::join(CarouselSectionWorker* worker, FilterFacility* facility, SectionFilterGroup& group,
                                  uint16_t pid)
{
    std::lock_guard lock(mutex_);
    // Nothing is read after the end of the input: the PID is only judged.
    if (inputEnded_)
        return judgeLocked(facility, group, pid);
    auto found = open_.find(PidKey(facility, pid));
    if (found == open_.end()) {
        // The first carousel on the PID: a new filter, whose every section is the worker's.
        SectionFilterPtr filter = group.newSectionFilter(CarouselSectionWorker::kFilterBufferBytes);
        if (!filter)
            return FilterRefusal::Refused;
        // Carousels are read only while their analysis is switched on: their sections are not
        // timed, so the repetition list is the same either way.
        filter->setTimed(false);
        auto entry = std::make_unique<PidFilter>();
        entry->facility = facility;
        entry->pid = pid;
        entry->takers.push_back({worker, nextTakerId_++, 0, false});
        filter->setDestination(queue_.get());
        // Known to the thread before it can deliver anything.
        const SectionFilter* key = filter.get();
        entry->filter = std::move(filter);
        PidFilter* added = entry.get();
        filters_.emplace(key, std::move(entry));
        if (added->filter->start(pid) != 0) {
            SectionFilterPtr failed = std::move(added->filter);
            filters_.erase(key);
            return failed->startError();
        }
        open_.emplace(PidKey(facility, pid), added);
        ++filtersMade_;
        return FilterRefusal::None;
    }
    PidFilter& entry = *found->second;
    if (isTakenFully(entry))
        return FilterRefusal::CarouselsOnPid;
    Taker taker{worker, nextTakerId_++, kNotYet, false};
    // On the thread itself no notification is taken meanwhile: the worker's first section is the
    // one of the first notification queued after those waiting now. Elsewhere a marker goes behind
    // them.
    if (onDispatchThread())
        taker.activeAfter = taken_ + inHand_ + queue_->size();
    else
        queueMarker(taker.id);
    auto place =
        std::find_if(entry.takers.begin(), entry.takers.end(), [](const Taker& t) { return t.worker == nullptr; });
    if (place != entry.takers.end())
        *place = taker;
    else
        entry.takers.push_back(taker);
    return FilterRefusal::None;
}

FilterRefusal CarouselDispatch::judge(const FilterFacility* facility, SectionFilterGroup& group, uint16_t pid)
{
    std::lock_guard lock(mutex_);
    return judgeLocked(facility, group, pid);
}

FilterRefusal CarouselDispatch::judgeLocked(const FilterFacility* facility, SectionFilterGroup& group, uint16_t pid)
{
    auto found = open_.find(PidKey(facility, pid));
    if (found != open_.end())
        return isTakenFully(*found->second) ? FilterRefusal::CarouselsOnPid : FilterRefusal::None;
    // A filter of the least size, started and stopped at once, is refused for the very reason the
    // carousel's would be (no filter id left, the PID full or carrying PES packets). Nothing is
    // read meanwhile: the input has ended, or waits while the carousel leaves.
    SectionFilterPtr probe = group.newSectionFilter(SectionFilter::kMinimumSize);
    if (!probe)
        return FilterRefusal::Refused;
    probe->setTimed(false);
    if (probe->start(pid) != 0)
        return probe->startError();
    probe->stop();
    return FilterRefusal::None;
}

FilterRefusal CarouselDispatch::refusal(const FilterFacility* facility, uint16_t pid) const
{
    if (facility == nullptr)
        return FilterRefusal::Refused;
    {
        std::lock_guard lock(mutex_);
        auto found = open_.find(PidKey(facility, pid));
        if (found != open_.end())
            return isTakenFully(*found->second) ? FilterRefusal::CarouselsOnPid : FilterRefusal::None;
    }
    return facility->manager().sectionRefusal(pid);
}

bool CarouselDispatch::isTakenFully(const PidFilter& entry)
{
    const auto taking = std::count_if(entry.takers.begin(), entry.takers.end(),
                                      [](const Taker& t) { return t.worker != nullptr && !t.leaving; });
    return size_t(taking) >= kMaxCarouselsPerPid;
}

void CarouselDispatch::queueMarker(uint64_t id)
{
    // Never a wait here: the caller holds its carousel's locks, which the thread may need to
    // empty a full queue. A marker that finds the queue full is queued by the thread as soon as
    // it has taken a message (while the PMT that makes a carousel join is handled, the
    // demultiplexer queues nothing).
    if (pendingMarkers_.empty() && queue_->push(idPayload(id), kJoinMessage) == 0)
        return;
    pendingMarkers_.push_back(id);
    markersPending_.store(true, std::memory_order_release);
}

void CarouselDispatch::queuePendingMarkers()
{
    std::lock_guard lock(mutex_);
    while (!pendingMarkers_.empty() && queue_->push(idPayload(pendingMarkers_.front()), kJoinMessage) == 0)
        pendingMarkers_.pop_front();
    markersPending_.store(!pendingMarkers_.empty(), std::memory_order_release);
}

bool CarouselDispatch::dropTakers(PidFilter& entry, const CarouselSectionWorker* worker)
{
    bool had = false;
    for (Taker& taker : entry.takers) {
        if (taker.worker == worker) {
            taker = Taker{};
            had = true;
        }
    }
    return had;
}

bool CarouselDispatch::isFinished(const PidFilter& entry)
{
    return entry.closed &&
           std::none_of(entry.takers.begin(), entry.takers.end(), [](const Taker& t) { return t.worker != nullptr; });
}

void CarouselDispatch::leave(CarouselSectionWorker* worker, bool drain)
{
    endLeave(beginLeave(worker, drain));
}

std::unique_ptr<CarouselDispatch::Leaving> CarouselDispatch::beginLeave(CarouselSectionWorker* worker, bool drain)
{
    auto leaving = std::make_unique<Leaving>();
    LeaveRequest& request = leaving->request;
    request.worker = worker;
    const std::vector<PidFilter*> left = detach(worker, drain, request.closed);
    // Nothing more is stored in a filter once its stop returns.
    for (PidFilter* entry : request.closed)
        entry->filter->stop();
    if (left.empty())
        return leaving;
    // The thread hands the worker what was delivered before, then finishes the leave.
    if (drain && running() && pushWaiting(&request, kLeaveMessage))
        request.queued = true;
    else
        waitOutOf(worker, left, request.finished);
    return leaving;
}

void CarouselDispatch::endLeave(std::unique_ptr<Leaving> leaving)
{
    if (!leaving)
        return;
    LeaveRequest& request = leaving->request;
    if (request.queued) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return request.done; });
    }
    release(request.finished);
}

std::vector<CarouselDispatch::PidFilter*> CarouselDispatch::detach(CarouselSectionWorker* worker, bool drain,
                                                                   std::vector<PidFilter*>& closed)
{
    std::lock_guard lock(mutex_);
    std::vector<PidFilter*> left;
    for (auto& [key, entry] : filters_) {
        bool had = false;
        if (drain) {
            // The worker keeps its places until the thread has handed it what was delivered.
            for (Taker& taker : entry->takers) {
                if (taker.worker == worker) {
                    taker.leaving = true;
                    had = true;
                }
            }
        } else {
            had = dropTakers(*entry, worker);
        }
        if (!had)
            continue;
        left.push_back(entry.get());
        const bool taken = std::any_of(entry->takers.begin(), entry->takers.end(),
                                       [](const Taker& t) { return t.worker != nullptr && !t.leaving; });
        if (!taken && !entry->closed) {
            entry->closed = true;
            open_.erase(PidKey(entry->facility, entry->pid));
            closed.push_back(entry.get());
        }
    }
    return left;
}

void CarouselDispatch::waitOutOf(const CarouselSectionWorker* worker, const std::vector<PidFilter*>& left,
                                 std::vector<PidFilter*>& finished)
{
    std::unique_lock lock(mutex_);
    for (PidFilter* entry : left) {
        dropTakers(*entry, worker);
        if (isFinished(*entry))
            finished.push_back(entry);
    }
    // The worker is not called again once the thread is out of its filters, or has gone on to the
    // next section, whose workers were taken after this one left.
    const uint64_t seen = handed_;
    ++leavesWaiting_;
    changed_.wait(lock, [&] { return !isBusyWith(left) || handed_ != seen; });
    --leavesWaiting_;
}

bool CarouselDispatch::isBusyWith(const std::vector<PidFilter*>& entries) const
{
    return busy_ != nullptr && std::find(entries.begin(), entries.end(), busy_) != entries.end();
}

void CarouselDispatch::release(const std::vector<PidFilter*>& finished)
{
    if (finished.empty())
        return;
    std::vector<std::unique_ptr<PidFilter>> gone;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !isBusyWith(finished); });
        for (PidFilter* entry : finished) {
            auto found = filters_.find(entry->filter.get());
            if (found == filters_.end())
                continue;
            gone.push_back(std::move(found->second));
            filters_.erase(found);
        }
    }
    // Releasing a filter forgets its notifications still queued.
    gone.clear();
}

bool CarouselDispatch::handOnNext(const PidFilter& entry, const std::vector<CarouselSectionWorker*>& workers)
{
    SectionAccessor* section = entry.filter->read();
    if (section == nullptr)
        return false;
    // An aborted scan's carousels drop what their filters still hold, so that nothing they were
    // given (modules to inflate, trees to build) holds the end of the scan back; also the section
    // in hand, which the carousels of a PID after the one that takes it now are not handed. Each
    // still counts what it drops: the part of the input that was read carried it.
    const auto aborting = [&entry] { return entry.facility != nullptr && entry.facility->aborting(); };
    DsmccSectionView view;
    view.set(section);
    for (CarouselSectionWorker* worker : workers) {
        if (aborting())
            worker->drop(view);
        else
            worker->handOn(view);
    }
    section->invalidate();
    return true;
}

void CarouselDispatch::deliver(const SectionFilter* filter)
{
    // The filter of the section before stays busy until this one is looked up, under the same
    // lock: one lock per section, and busy_ changes only when the filter does.
    const PidFilter* entry = nullptr;
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        auto found = filters_.find(filter);
        entry = found != filters_.end() ? found->second.get() : nullptr;
        ++handed_;
        changed = busy_ != entry || leavesWaiting_ > 0;
        busy_ = entry;
        if (entry != nullptr) {
            targets_.clear();
            for (const Taker& taker : entry->takers)
                if (taker.worker != nullptr && taken_ > taker.activeAfter)
                    targets_.push_back(taker.worker);
        }
    }
    if (changed)
        changed_.notify_all();
    // One section per notification: the sections of every carousel PID are handed on in the
    // order the demultiplexer completed them.
    if (entry != nullptr)
        handOnNext(*entry, targets_);
}

void CarouselDispatch::setIdle()
{
    {
        std::lock_guard lock(mutex_);
        if (busy_ == nullptr)
            return;
        busy_ = nullptr;
    }
    changed_.notify_all();
}

void CarouselDispatch::activate(uint64_t id)
{
    std::lock_guard lock(mutex_);
    for (auto& [key, entry] : filters_)
        for (Taker& taker : entry->takers)
            if (taker.worker != nullptr && taker.id == id)
                taker.activeAfter = taken_;
}

void CarouselDispatch::finishLeave(LeaveRequest& request)
{
    // Whoever waits for the section in hand is let go before this worker is handed what it holds.
    setIdle();
    // The filters this leave stopped no longer change: what they hold is the worker's.
    const std::vector<CarouselSectionWorker*> worker{request.worker};
    for (PidFilter* entry : request.closed) {
        {
            std::lock_guard lock(mutex_);
            busy_ = entry;
        }
        while (handOnNext(*entry, worker)) {
        }
    }
    {
        std::lock_guard lock(mutex_);
        busy_ = nullptr;
        for (auto& [key, entry] : filters_)
            if (dropTakers(*entry, request.worker) && isFinished(*entry))
                request.finished.push_back(entry.get());
        request.done = true;
    }
    changed_.notify_all();
}

void CarouselDispatch::run()
{
    // The messages waiting are taken together (one lock for them all), then one by one in order.
    // Those in hand still count as queued for a join made on this thread. A filter released
    // meanwhile is not found any more; it is not freed before the next take.
    std::vector<Message> messages(kMessagesPerTake);
    for (;;) {
        // No carousel waits on this thread while it sleeps.
        setIdle();
        const size_t count = queue_->waitPopMany(messages.data(), messages.size());
        if (count == 0) {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            continue;
        }
        inHand_ = count;
        for (size_t i = 0; i < count; ++i) {
            const Message& message = messages[i];
            // Every message counts, also one whose payload was forgotten: a join made on this
            // thread counts the queued messages whatever they are.
            ++taken_;
            --inHand_;
            if (markersPending_.load(std::memory_order_acquire))
                queuePendingMarkers();
            if (message.getPayload() == nullptr)
                continue;
            switch (message.getType()) {
            case kFilterDataMessage:
                deliver(static_cast<const SectionFilter*>(message.getPayload()));
                break;
            case kJoinMessage:
                activate(payloadId(message.getPayload()));
                break;
            case kLeaveMessage:
                finishLeave(*static_cast<LeaveRequest*>(message.getPayload()));
                break;
            case kSettleMessage:
                finishSettle(*static_cast<Settle*>(message.getPayload()));
                break;
            default:
                break;
            }
        }
    }
}

}  // namespace orv
