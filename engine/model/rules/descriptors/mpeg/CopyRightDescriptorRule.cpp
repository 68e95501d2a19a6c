/*
 * Looks the identifier up in the registry and reports it when it is not registered or when there
 * is no registry to ask.
 */
#include "engine/model/rules/descriptors/mpeg/CopyRightDescriptorRule.h"

#include "engine/si/registry/DvbRegistry.h"

namespace orv {

void CopyRightDescriptorRule::run(ViolationLog& log)
{
    const uint32_t identifier = descriptor().getCopyrightIdentifier();
    if (registry() == nullptr || !registry()->isRegisteredFormatIdentifier(identifier))
        report<kIdentifier>(log, descriptorText(), identifier);
}

}  // namespace orv
