/*
 * Walks the listed services and sends each type either to the specifier check or to the registry
 * lookup.
 */
#include "engine/model/rules/descriptors/dvb/ServiceListDescriptorRule.h"

#include "engine/model/rules/descriptors/dvb/ServiceTypes.h"

namespace orv {

void ServiceListDescriptorRule::run(ViolationLog& log)
{
    restart();
    for (; descriptor().hasEntry(); descriptor().next()) {
        const uint8_t serviceType = descriptor().getServiceType();
        // Without a registry isDefinedServiceType is false, so every type outside 0x80 to 0xFE is
        // then reported.
        if (isUserDefinedServiceType(serviceType))
            reportUnscoped<kPrivateUnscoped, kPrivateIllegalSpecifier>(log, descriptorText(), serviceType);
        else if (!isDefinedServiceType(registry(), serviceType))
            report<kReserved>(log, descriptorText(), serviceType);
    }
}

}  // namespace orv
