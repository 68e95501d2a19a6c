#pragma once

#include <cstdint>

#include "engine/si/registry/DvbRegistry.h"

namespace orv {

// service_type values of the service and service_list descriptors (EN 300 468): 0x80 to 0xFE are
// user defined; of the others only 0x01 to 0x11 and 0x16 to 0x1E are defined (0x00 and 0xFF are
// reserved).
constexpr bool isUserDefinedServiceType(uint8_t serviceType) { return serviceType >= 0x80 && serviceType <= 0xFE; }

inline bool isDefinedServiceType(const DvbRegistry* registry, uint8_t serviceType)
{
    return registry != nullptr && registry->isInRange1To17Or22To30(serviceType);
}

}  // namespace orv
