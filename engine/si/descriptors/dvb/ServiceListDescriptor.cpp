/*
 * Finds a service's type by id without moving the walk's position.
 */
#include "engine/si/descriptors/dvb/ServiceListDescriptor.h"

namespace orv {

int ServiceListDescriptor::lookupServiceType(uint16_t serviceId, uint8_t& serviceType) const
{
    size_t entry = 0;
    // serviceType is left untouched when nothing matches.
    if (!findEntry(5, 0, 16, serviceId, entry))
        return -1;
    serviceType = static_cast<uint8_t>(entryFieldAt(entry, 16, 8));
    return 0;
}

}  // namespace orv
