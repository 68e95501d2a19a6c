/*
 * Reports a format identifier that the registry does not list; with no registry, every identifier
 * is reported, even a registered one.
 */
#include "engine/model/rules/descriptors/mpeg/RegistrationDescriptorRule.h"

#include "engine/si/registry/DvbRegistry.h"

namespace orv {

void RegistrationDescriptorRule::run(ViolationLog& log)
{
    const uint32_t identifier = descriptor().getFormatIdentifier();
    if (registry() == nullptr || !registry()->isRegisteredFormatIdentifier(identifier))
        report<kUnknown>(log, descriptorText(), identifier);
}

}  // namespace orv
