/*
 * Obtains a spec from the registry with this handle as its owner, which lets matched ids lead back
 * to the handle.
 */
#include "engine/core/demux/FilterHandle.h"

#include "engine/core/demux/DemuxFilterRegistry.h"
#include "engine/core/demux/SectionSpec.h"

namespace orv {

FilterHandle::FilterHandle(DemuxFilterRegistry& registry, uint32_t kind) : spec_(registry.newFilterSpec(kind, this)) {}

FilterHandle::~FilterHandle() = default;

int FilterHandle::setMatch(size_t length, const uint8_t* match, const uint8_t* mask)
{
    return spec_ ? spec_->setMatch(length, match, mask) : -1;
}

} // namespace orv
