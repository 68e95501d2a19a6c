/*
 * Tests one pair of content nibbles: user-defined pairs go to the specifier check, and other pairs
 * are looked up in the registry, where having no registry counts as undefined.
 */
#include "engine/model/rules/descriptors/dvb/ContentDescriptorRule.h"

#include "engine/si/registry/DvbRegistry.h"

namespace orv {

namespace {

constexpr uint8_t kUserDefinedLevel1 = 0x0F;

}  // namespace

void ContentDescriptorRule::run(ViolationLog& log)
{
    restart();
    const uint8_t level1 = descriptor().getContentNibbleLevel1();
    const uint8_t level2 = descriptor().getContentNibbleLevel2();
    // So (0xF,0x3) never reaches the lookup, while (0x1,0x0) does.
    if (level1 == kUserDefinedLevel1)
        reportUnscoped<kUserDefinedUnscoped, kUserDefinedIllegalSpecifier>(log, descriptorText(), kUserDefinedLevel1,
                                                                          level2);
    else if (registry() == nullptr || !registry()->isValidContentNibbles(level1, level2))
        report<kUndefined>(log, descriptorText(), level1, level2);
}

}  // namespace orv
