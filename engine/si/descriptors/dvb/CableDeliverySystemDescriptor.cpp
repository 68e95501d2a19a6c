/*
 * Turns packed decimal digits into plain integers, eight from bit 16 and seven from bit 72, once
 * 13 bytes are there.
 */
#include "engine/si/descriptors/dvb/CableDeliverySystemDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

uint32_t CableDeliverySystemDescriptor::getFrequency() const
{
    return readBcd(bytes(), kMinLength, 16, 8);
}

uint32_t CableDeliverySystemDescriptor::getSymbolRate() const
{
    return readBcd(bytes(), kMinLength, 72, 7) * 10;
}

}  // namespace orv
