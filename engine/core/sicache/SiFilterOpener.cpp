#include "engine/core/sicache/SiFilterOpener.h"

#include <algorithm>
#include <mutex>

#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/SectionFilter.h"
#include "engine/core/filters/SectionFilterGroup.h"
#include "engine/core/runtime/MessageQueue.h"

namespace orv {

SiFilterOpener::SiFilterOpener(FilterFacility* facility)
{
    if (facility == nullptr)
        return;
    group_ = facility->getSectionFilterFactory()->newFilterGroup(32, 1);
    if (group_)
        group_->connect();
}

SiFilterOpener::~SiFilterOpener() { closeAll(); }

int SiFilterOpener::closeAll()
{
    std::lock_guard lock(mutex_);
    // Each filter's release forgets its notifications still queued at the destination.
    filters_.clear();
    byAddress_.clear();
    open_.reset();
    users_.fill(0);
    waiting_.clear();
    waitingEntries_.fill(0);
    named_.reset();
    return 0;
}

size_t SiFilterOpener::bufferSizeFor(uint8_t tableId)
{
    const bool large = (tableId >= 0x4E && tableId <= 0x6F) || tableId == 0x76 || tableId >= 0x80;
    return large ? kLargeBuffer : kSmallBuffer;
}

FilterRefusal SiFilterOpener::startFilterLocked(uint16_t pid, uint8_t tableId)
{
    if (!group_)
        return FilterRefusal::Refused;
    // Without a free filter id the filter would not start: its buffer is not even made (each of
    // thousands of PIDs that wait would make and drop one).
    if (group_->freeFilterIds() == 0)
        return FilterRefusal::NoFilterId;
    auto filter = group_->newSectionFilter(bufferSizeFor(tableId));
    if (!filter)
        return FilterRefusal::Refused;
    filter->setDestination(destination_);
    if (filter->start(pid) != 0)
        return filter->startError();  // released with the pointer
    byAddress_[filter.get()] = filter.get();
    filters_[pid] = std::move(filter);
    open_.set(pid);
    return FilterRefusal::None;
}

void SiFilterOpener::nameRefusalLocked(uint16_t pid, FilterRefusal why)
{
    if (named_.test(pid))
        return;
    named_.set(pid);
    if (refusalListener_)
        refusalListener_(pid, why);
}

void SiFilterOpener::closeFilterLocked(uint16_t pid)
{
    const auto it = filters_.find(pid);
    if (it == filters_.end())
        return;
    it->second->stop();
    // The filter's release forgets its notifications still queued at the destination.
    byAddress_.erase(it->second.get());
    filters_.erase(it);
    open_.reset(pid);
}

bool SiFilterOpener::isWaitingLocked(uint16_t pid) const
{
    return waitingEntries_[pid] != 0;
}

void SiFilterOpener::pushWaitingLocked(const Waiting& waiting, bool first)
{
    if (first)
        waiting_.push_front(waiting);
    else
        waiting_.push_back(waiting);
    ++waitingEntries_[waiting.pid];
}

SiFilterOpener::Waiting SiFilterOpener::popWaitingLocked()
{
    const Waiting first = waiting_.front();
    waiting_.pop_front();
    --waitingEntries_[first.pid];
    return first;
}

void SiFilterOpener::serveWaitingLocked()
{
    // Read before the pass: a filter that stops during it has the line served once more.
    const uint64_t stops = group_ ? group_->filterStops() : 0;
    for (size_t attempts = waiting_.size(); attempts > 0 && !waiting_.empty(); --attempts) {
        const Waiting next = popWaitingLocked();
        if (users_[next.pid] == 0 || filters_.count(next.pid) != 0)
            continue;
        const FilterRefusal why = startFilterLocked(next.pid, next.tableId);
        if (why == FilterRefusal::None)
            continue;
        if (why == FilterRefusal::NoFilterId) {
            // The filters ran out: it stays first in line.
            pushWaitingLocked(next, true);
            break;
        }
        // It cannot have one for a reason of its own (it carries PES packets, say): it goes to the
        // back, so that it holds up none of the PIDs behind it.
        nameRefusalLocked(next.pid, why);
        pushWaitingLocked(next, false);
    }
    // Every PID left in line was refused: until a filter of the engine stops, none can start.
    if (!waiting_.empty())
        stopsAtLastPass_ = stops;
}

int SiFilterOpener::open(uint16_t pid, uint8_t tableId)
{
    if (pid >= users_.size())
        return -1;
    std::lock_guard lock(mutex_);
    if (users_[pid] != 0) {
        ++users_[pid];
        return -1;
    }
    if (!group_)
        return -1;
    ++users_[pid];
    const FilterRefusal why = startFilterLocked(pid, tableId);
    if (why == FilterRefusal::None)
        return 0;
    if (why != FilterRefusal::NoFilterId)
        nameRefusalLocked(pid, why);
    pushWaitingLocked({pid, tableId}, false);
    return -1;
}

int SiFilterOpener::close(uint16_t pid, uint8_t)
{
    if (pid >= users_.size())
        return -1;
    std::lock_guard lock(mutex_);
    if (users_[pid] == 0)
        return -1;
    if (users_[pid] > 1) {
        --users_[pid];
        return -1;
    }
    users_[pid] = 0;
    named_.reset(pid);
    for (auto it = waiting_.begin(); isWaitingLocked(pid) && it != waiting_.end(); ++it) {
        if (it->pid == pid) {
            waiting_.erase(it);
            --waitingEntries_[pid];
            break;
        }
    }
    if (filters_.count(pid) == 0)
        return -1;
    closeFilterLocked(pid);
    // Its filter id is free again.
    serveWaitingLocked();
    return 0;
}

void SiFilterOpener::serveWaiting()
{
    std::lock_guard lock(mutex_);
    if (!waiting_.empty() && (!group_ || group_->filterStops() != stopsAtLastPass_))
        serveWaitingLocked();
}

void SiFilterOpener::nameWaiting()
{
    std::lock_guard lock(mutex_);
    for (const Waiting& waiting : waiting_)
        nameRefusalLocked(waiting.pid, FilterRefusal::NoFilterId);
}

void SiFilterOpener::setRefusalListener(RefusalListener listener)
{
    std::lock_guard lock(mutex_);
    refusalListener_ = std::move(listener);
}

bool SiFilterOpener::isOpen(uint16_t pid) const
{
    return pid < open_.size() && open_.test(pid);
}

int SiFilterOpener::setDestination(MessageQueue* queue)
{
    std::lock_guard lock(mutex_);
    destination_ = queue;
    // Filters already open announce their next sections there too.
    for (auto& [pid, filter] : filters_)
        filter->setDestination(queue);
    return 0;
}

int SiFilterOpener::clearDestination()
{
    std::lock_guard lock(mutex_);
    destination_ = nullptr;
    return 0;
}

int SiFilterOpener::flushAll()
{
    std::lock_guard lock(mutex_);
    for (auto& [pid, filter] : filters_)
        filter->flush();
    return 0;
}

SectionAccessor* SiFilterOpener::readFrom(const void* payload)
{
    std::lock_guard lock(mutex_);
    const auto it = byAddress_.find(payload);
    return it != byAddress_.end() ? it->second->read() : nullptr;
}

std::vector<const void*> SiFilterOpener::openFilters() const
{
    std::lock_guard lock(mutex_);
    std::vector<const void*> open;
    open.reserve(filters_.size());
    for (const auto& [pid, filter] : filters_)
        open.push_back(filter.get());
    return open;
}

size_t SiFilterOpener::queuedCount() const
{
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

uint32_t SiFilterOpener::userCount(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    return pid < users_.size() ? users_[pid] : 0;
}

}  // namespace orv
