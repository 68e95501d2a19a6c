/*
 * Creates a registry on the heap, owned by the caller.
 */
#include "engine/si/names/DescriptorNameRegistry.h"

namespace orv {

std::unique_ptr<DescriptorNameRegistry> newDescriptorNameRegistry()
{
    return std::make_unique<DescriptorNameRegistry>();
}

} // namespace orv
