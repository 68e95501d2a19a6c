/*
 * Tests one field with both limits included: 0x0001 and 0x0100 pass, 0x0002 is reported.
 */
#include "engine/model/rules/descriptors/mpeg/AssociationTagDescriptorRule.h"

namespace orv {

void AssociationTagDescriptorRule::run(ViolationLog& log)
{
    const uint16_t use = descriptor().getUse();
    if (use >= 0x0002 && use <= 0x00FF)
        report<kUse>(log, descriptorText(), use);
}

}  // namespace orv
