/*
 * Finds the first entry of a service and reads its two flags, writing the outputs only on a match.
 */
#include "engine/si/descriptors/private/ServiceAttributeDescriptor.h"

namespace orv {

int ServiceAttributeDescriptor::lookupAttributes(uint16_t serviceId, bool& numericSelectionFlag,
                                                 bool& visibleServiceFlag) const
{
    size_t entry = 0;
    if (!findEntry(5, 0, 16, serviceId, entry))
        return -1;
    // The flags are the last two bits of the 24-bit entry.
    numericSelectionFlag = entryFieldAt(entry, 22, 1) != 0;
    visibleServiceFlag = entryFieldAt(entry, 23, 1) != 0;
    return 0;
}

}  // namespace orv
