/*
 * Tests length and profile independently: a two-byte descriptor gets the length row and still has
 * its profile looked up, provided there is a registry.
 */
#include "engine/model/rules/descriptors/mpeg/MPEG4AudioDescriptorRule.h"

#include "engine/si/registry/DvbRegistry.h"

namespace orv {

void MPEG4AudioDescriptorRule::run(ViolationLog& log)
{
    if (length() != 1)
        report<kLength>(log, descriptorText(), length());
    const uint8_t profile = descriptor().getMpeg4AudioProfileAndLevel();
    if (registry() != nullptr && !registry()->isValidMpeg4AudioProfile(profile))
        report<kProfile>(log, descriptorText(), profile);
}

}  // namespace orv
