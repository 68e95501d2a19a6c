/*
 * Creates PES filters on the group's shared manager and deferred-free list; attach ignores its
 * arguments and reports success.
 */
#include "engine/core/filters/PesFilterGroup.h"

#include <new>

namespace orv {

int PesFilterGroup::attach(const void* source, int demuxId, int flag)
{
    (void)source;
    (void)demuxId;
    (void)flag;
    return 0;
}

PesFilterPtr PesFilterGroup::newPesFilter(size_t bufferSize, int n)
{
    if (n < 1)
        return nullptr;
    return PesFilterPtr(new (std::nothrow) PesFilter(manager_, bufferSize, deferred_));
}

} // namespace orv
