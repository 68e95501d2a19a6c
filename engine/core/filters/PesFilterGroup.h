#pragma once

// Makes the PES filters of one stream handler.

#include "engine/core/filters/FilterGroupBase.h"
#include "engine/core/filters/PesFilter.h"

#include <cstddef>

namespace orv {

class PesFilterGroup final : public FilterGroupBase {
public:
    using FilterGroupBase::FilterGroupBase;

    // Attaches the group to a demultiplexer source: there is only one, so nothing to do; 0.
    int attach(const void* source = nullptr, int demuxId = 0, int flag = 0);
    // A filter whose ring holds bufferSize + 32 bytes; null when n < 1 (n is not used otherwise).
    PesFilterPtr newPesFilter(size_t bufferSize, int n);
};

} // namespace orv
