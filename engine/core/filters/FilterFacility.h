#pragma once

// What consumers of sections and PES packets are given (the SI filter opener, the hidden-PID
// tracker, every stream handler): factories of section and PES filter groups and of message
// queues, over the engine's one PID filter manager, and the list of demultiplexer resources
// (there is one). The facility takes the memory pool "davic" from the platform.
//
// How a consumer reads sections:
//   auto queue = facility->getSectionFilterFactory()->newMessageQueue();
//   auto group = facility->getSectionFilterFactory()->newFilterGroup(1, 1);
//   SectionFilterPtr filter = group->newSectionFilter(65536);
//   filter->setDestination(queue.get());
//   filter->start(pid);
//   worker: for each message of type kFilterDataMessage, take the SectionFilter* from the payload
//           and read until read() gives null;
//   filter->stop(); filter.reset() (released to the deferred-free list); then the queue.

#include "engine/core/filters/PesFilterGroup.h"
#include "engine/core/filters/SectionFilterGroup.h"
#include "engine/core/runtime/MessageQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace orv {

class DeferredFreeList;
class MemoryPool;
class Platform;
class PidFilterManager;

// The one demultiplexer resource.
class Resource {
public:
    int getId() const { return 0; }
};

class ResourceList {
public:
    // The list holds exactly one resource.
    const ResourceList* getList() const { return this; }
    int size() const { return 1; }
    // The resource for i < 1, else null.
    const Resource* get(int i) const { return i == 0 ? &resource_ : nullptr; }
    const Resource* first() const { return &resource_; }

private:
    Resource resource_;
};

// Makes filter groups of one kind and the message queues of their consumers.
template <class Group>
class FilterGroupFactory {
public:
    FilterGroupFactory(PidFilterManager& manager, DeferredFreeList& deferred) : manager_(manager), deferred_(deferred)
    {
    }
    // Null when count < 1.
    std::unique_ptr<Group> newFilterGroup(int count, uint8_t flag)
    {
        if (count < 1)
            return nullptr;
        return std::make_unique<Group>(manager_, deferred_, count, flag);
    }
    // A queue for a consumer's worker (it holds 1536 entries whatever size is asked).
    std::unique_ptr<MessageQueue> newMessageQueue() { return orv::newMessageQueue(kConsumerQueueSize); }

private:
    static constexpr int kConsumerQueueSize = 128;
    PidFilterManager& manager_;
    DeferredFreeList& deferred_;
};

using SectionFilterFactory = FilterGroupFactory<SectionFilterGroup>;
using PesFilterFactory = FilterGroupFactory<PesFilterGroup>;

class FilterFacility {
public:
    static constexpr uint32_t kPoolBudget = 0x40000;

    // Null without a platform or a manager, or when the pool cannot be had. Released filters go to
    // deferred (the process-wide list when none is given).
    static std::unique_ptr<FilterFacility> create(Platform* platform, PidFilterManager* manager,
                                                  DeferredFreeList* deferred = nullptr);

    FilterFacility(std::unique_ptr<MemoryPool> pool, PidFilterManager& manager, DeferredFreeList& deferred);
    ~FilterFacility();
    FilterFacility(const FilterFacility&) = delete;
    FilterFacility& operator=(const FilterFacility&) = delete;

    ResourceList* getResourceList() { return &resources_; }
    SectionFilterFactory* getSectionFilterFactory() { return &sectionFactory_; }
    PesFilterFactory* getPesFilterFactory() { return &pesFactory_; }

    PidFilterManager& manager() { return manager_; }
    const PidFilterManager& manager() const { return manager_; }
    MemoryPool* pool() { return pool_.get(); }

    // Whether the running scan is being aborted: from the abort to the start of the next scan the
    // consumers drop what their filters still hold and cut long work short, so that the scan
    // ends promptly (FilterWorker). A scan that ends by itself never sees it.
    void setAborting(bool on) { aborting_.store(on, std::memory_order_release); }
    bool aborting() const { return aborting_.load(std::memory_order_acquire); }

private:
    std::unique_ptr<MemoryPool> pool_;
    PidFilterManager& manager_;
    ResourceList resources_;
    SectionFilterFactory sectionFactory_;
    PesFilterFactory pesFactory_;
    std::atomic<bool> aborting_{false};
};

} // namespace orv
