/*
 * Finds a service's channel number by scanning the loop for its service_id; when the search fails
 * the outputs stay untouched.
 */
#include "engine/si/descriptors/private/LogicalChannelDescriptor.h"

namespace orv {

int LogicalChannelLoopDescriptor::getLogicalChannel(uint16_t serviceId, uint16_t& logicalChannelNumber,
                                                    uint8_t& reserved1, uint8_t& reserved2) const
{
    size_t entry = 0;
    if (!findEntry(6, 0, 16, serviceId, entry))
        return -1;
    // Bits 22 to 31 end the 32-bit entry.
    logicalChannelNumber = static_cast<uint16_t>(entryFieldAt(entry, 22, 10));
    reserved1 = 0;
    reserved2 = 0;
    return 0;
}

}  // namespace orv
