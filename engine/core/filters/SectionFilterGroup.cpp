/*
 * Creates section filters over the manager the group was given and passes on that manager's filter
 * counts.
 */
#include "engine/core/filters/SectionFilterGroup.h"

#include <new>

namespace orv {

int SectionFilterGroup::connect(const void* source, int demuxId, int flag)
{
    (void)source;
    (void)demuxId;
    (void)flag;
    return 0;
}

SectionFilterPtr SectionFilterGroup::newSectionFilter(size_t size)
{
    if (size < SectionFilter::kMinimumSize)
        return nullptr;
    // Null also when the filter object cannot be allocated, so callers must check the result.
    return SectionFilterPtr(new (std::nothrow) SectionFilter(manager_, size, deferred_));
}

size_t SectionFilterGroup::freeFilterIds() const
{
    return manager_.freeSectionFilterIds();
}

uint64_t SectionFilterGroup::filterStops() const
{
    return manager_.filterStops();
}

} // namespace orv
