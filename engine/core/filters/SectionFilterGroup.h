#pragma once

// Makes the section filters of one client (the SI filter opener, a stream handler).

#include "engine/core/filters/FilterGroupBase.h"
#include "engine/core/filters/SectionFilter.h"

#include <cstddef>

namespace orv {

class SectionFilterGroup final : public FilterGroupBase {
public:
    using FilterGroupBase::FilterGroupBase;

    // Connects the group to a demultiplexer source: there is only one, so nothing to do; 0.
    int connect(const void* source = nullptr, int demuxId = 0, int flag = 0);
    // A filter whose ring holds size + 32 bytes; null when size < 1024.
    SectionFilterPtr newSectionFilter(size_t size);
    // Filters that can still start, as far as the demultiplexer's filter ids go.
    size_t freeFilterIds() const;
    // Filters of any client stopped so far (PidFilterManager::filterStops).
    uint64_t filterStops() const;
};

} // namespace orv
