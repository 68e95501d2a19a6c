#include "engine/core/sicache/SiFilterOpener.h"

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
    return 0;
}

size_t SiFilterOpener::bufferSizeFor(uint8_t tableId)
{
    const bool large = (tableId >= 0x4E && tableId <= 0x6F) || tableId == 0x76 || tableId >= 0x80;
    return large ? kLargeBuffer : kSmallBuffer;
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
    auto filter = group_->newSectionFilter(bufferSizeFor(tableId));
    if (!filter)
        return -1;
    filter->setDestination(destination_);
    if (filter->start(pid) != 0)
        return -1;  // released with the pointer; the PID can be opened again later
    byAddress_[filter.get()] = filter.get();
    filters_[pid] = std::move(filter);
    ++users_[pid];
    return 0;
}

int SiFilterOpener::close(uint16_t pid, uint8_t)
{
    if (pid >= users_.size())
        return -1;
    std::lock_guard lock(mutex_);
    if (users_[pid] > 1) {
        --users_[pid];
        return -1;
    }
    const auto it = filters_.find(pid);
    if (it == filters_.end())
        return -1;
    it->second->stop();
    // The filter's release forgets its notifications still queued at the destination.
    byAddress_.erase(it->second.get());
    filters_.erase(it);
    users_[pid] = 0;
    return 0;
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

uint32_t SiFilterOpener::userCount(uint16_t pid) const
{
    std::lock_guard lock(mutex_);
    return pid < users_.size() ? users_[pid] : 0;
}

}  // namespace orv
