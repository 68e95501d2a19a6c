/*
 * Decodes the packed BCD numbers and the roll-off, which depends on the modulation system.
 */
#include "engine/si/descriptors/dvb/SatelliteDeliverySystemDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

uint32_t SatelliteDeliverySystemDescriptor::getFrequency() const
{
    return readBcd(bytes(), kMinLength, 16, 8);
}

uint16_t SatelliteDeliverySystemDescriptor::getOrbitalPosition() const
{
    return static_cast<uint16_t>(readBcd(bytes(), kMinLength, 48, 4));
}

uint8_t SatelliteDeliverySystemDescriptor::getRollOff() const
{
    // The two bits can also carry 0, so check getModulationSystem to tell the cases apart.
    if (getModulationSystem() != 1)
        return 0;
    return static_cast<uint8_t>(field(kMinLength, 67, 2));
}

uint32_t SatelliteDeliverySystemDescriptor::getSymbolRate() const
{
    // Seven digits fill bits 72 to 99, just before getFecInner's.
    return readBcd(bytes(), kMinLength, 72, 7);
}

}  // namespace orv
