/*
 * Tests the length and the value independently. A value the registry does not know is reported,
 * and without a registry every value is.
 */
#include "engine/model/rules/descriptors/mpeg/PrivateDataIndicatorDescriptorRule.h"

#include "engine/si/registry/DvbRegistry.h"

namespace orv {

void PrivateDataSpecifierDescriptorRule::run(ViolationLog& log)
{
    if (length() != 4)
        report<kLength>(log, descriptorText(), length());
    const uint32_t value = descriptor().getPrivateDataIndicator();
    if (registry() == nullptr || !registry()->isKnownPrivateDataSpecifier(value))
        report<kUnallocated>(log, descriptorText(), value);
}

}  // namespace orv
