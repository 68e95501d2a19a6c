/*
 * Walks the CA_system_ids and gives a row for each one the registry does not know, repeats
 * included.
 */
#include "engine/model/rules/descriptors/dvb/CAIdentifierDescriptorRule.h"

#include "engine/si/registry/DvbRegistry.h"

namespace orv {

void CAIdentifierDescriptorRule::run(ViolationLog& log)
{
    // The position lives in the accessor, so an earlier walk could have left it past the first
    // entry.
    restart();
    for (; descriptor().hasEntry(); descriptor().next()) {
        const uint16_t caSystemId = descriptor().getCaSystemId();
        if (!registry()->isKnownCASystemId(caSystemId))
            report<kReserved>(log, descriptorText(), caSystemId);
    }
}

}  // namespace orv
