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
    users_.fill(0);
    collected_.fill(0);
    waiting_.clear();
    waitingEntries_.fill(0);
    collectedOrder_.clear();
    inCollectedOrder_.reset();
    return 0;
}

size_t SiFilterOpener::bufferSizeFor(uint8_t tableId)
{
    const bool large = (tableId >= 0x4E && tableId <= 0x6F) || tableId == 0x76 || tableId >= 0x80;
    return large ? kLargeBuffer : kSmallBuffer;
}

int SiFilterOpener::startFilterLocked(uint16_t pid, uint8_t tableId)
{
    // Without a free filter id the filter would not start: its buffer is not even made (each of
    // thousands of PIDs that wait would make and drop one).
    if (!group_ || group_->freeFilterIds() == 0)
        return -1;
    auto filter = group_->newSectionFilter(bufferSizeFor(tableId));
    if (!filter)
        return -1;
    filter->setDestination(destination_);
    if (filter->start(pid) != 0)
        return -1;  // released with the pointer
    byAddress_[filter.get()] = filter.get();
    filters_[pid] = std::move(filter);
    return 0;
}

int SiFilterOpener::startOrTakeLocked(uint16_t pid, uint8_t tableId)
{
    if (startFilterLocked(pid, tableId) == 0)
        return 0;
    return yieldCollectedLocked() && startFilterLocked(pid, tableId) == 0 ? 0 : -1;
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
}

bool SiFilterOpener::fullyCollectedLocked(uint16_t pid) const
{
    return users_[pid] != 0 && collected_[pid] >= users_[pid];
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

void SiFilterOpener::pushCollectedLocked(uint16_t pid)
{
    if (inCollectedOrder_.test(pid))
        return;
    inCollectedOrder_.set(pid);
    collectedOrder_.push_back(pid);
}

bool SiFilterOpener::yieldCollectedLocked()
{
    while (!collectedOrder_.empty()) {
        const uint16_t pid = collectedOrder_.front();
        collectedOrder_.pop_front();
        inCollectedOrder_.reset(pid);
        if (fullyCollectedLocked(pid) && filters_.count(pid) != 0) {
            closeFilterLocked(pid);  // its users stay counted: they have what they wanted
            unfollowed_.set(pid);
            return true;
        }
    }
    return false;
}

void SiFilterOpener::serveWaitingLocked(bool idFreed)
{
    bool served = false;
    for (size_t attempts = waiting_.size(); attempts > 0 && !waiting_.empty(); --attempts) {
        const Waiting next = popWaitingLocked();
        if (users_[next.pid] == 0 || filters_.count(next.pid) != 0)
            continue;
        if (startOrTakeLocked(next.pid, next.tableId) == 0) {
            served = true;
            continue;
        }
        if (served || !idFreed) {
            // The filters ran out: it stays first in line.
            pushWaitingLocked(next, true);
            return;
        }
        // A filter was free and this PID could still not have one (it carries PES packets, say):
        // it goes to the back, so that it does not hold up the PIDs behind it.
        pushWaitingLocked(next, false);
    }
}

void SiFilterOpener::keepIdsForHandlers()
{
    std::lock_guard lock(mutex_);
    if (!collectedOrder_.empty())
        trimCollectedLocked();
}

void SiFilterOpener::trimCollectedLocked()
{
    while (group_ && group_->freeFilterIds() < kIdsLeftForHandlers && yieldCollectedLocked()) {
    }
}

int SiFilterOpener::open(uint16_t pid, uint8_t tableId)
{
    if (pid >= users_.size())
        return -1;
    std::lock_guard lock(mutex_);
    if (users_[pid] != 0) {
        ++users_[pid];
        // A PID whose filter went to another while its users all had theirs: this user has not.
        if (filters_.count(pid) == 0 && !isWaitingLocked(pid)) {
            pushWaitingLocked({pid, tableId}, false);
            serveWaitingLocked(false);
        }
        return -1;
    }
    if (!group_)
        return -1;
    ++users_[pid];
    if (startOrTakeLocked(pid, tableId) == 0)
        return 0;
    pushWaitingLocked({pid, tableId}, false);
    refused_.set(pid);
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
        collected_[pid] = std::min(collected_[pid], users_[pid]);
        if (fullyCollectedLocked(pid) && filters_.count(pid) != 0)
            pushCollectedLocked(pid);
        return -1;
    }
    users_[pid] = 0;
    collected_[pid] = 0;
    // Its last user leaves it without a filter: it was not followed to the end.
    if (filters_.count(pid) == 0)
        unfollowed_.set(pid);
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
    serveWaitingLocked(true);
    return 0;
}

void SiFilterOpener::setCollected(uint16_t pid, bool collected)
{
    if (pid >= users_.size())
        return;
    std::lock_guard lock(mutex_);
    if (users_[pid] == 0)
        return;
    if (!collected) {
        if (collected_[pid] > 0)
            --collected_[pid];
        return;
    }
    if (collected_[pid] < users_[pid])
        ++collected_[pid];
    if (!fullyCollectedLocked(pid) || filters_.count(pid) == 0)
        return;
    pushCollectedLocked(pid);
    if (waiting_.empty()) {
        trimCollectedLocked();
        return;
    }
    // Something waits for a filter: this one goes to it.
    serveWaitingLocked(yieldCollectedLocked());
}

bool SiFilterOpener::waitedForFilter(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    return pid < refused_.size() && refused_.test(pid);
}

bool SiFilterOpener::notFollowed(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    if (pid >= unfollowed_.size())
        return false;
    return unfollowed_.test(pid) || (users_[pid] != 0 && filters_.count(pid) == 0);
}

void SiFilterOpener::forgetRefused()
{
    std::lock_guard lock(mutex_);
    refused_.reset();
    unfollowed_.reset();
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
    return waiting_.size() + collectedOrder_.size();
}

uint32_t SiFilterOpener::userCount(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    return pid < users_.size() ? users_[pid] : 0;
}

}  // namespace orv
