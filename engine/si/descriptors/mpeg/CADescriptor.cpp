/*
 * Reads the CA system, its PID and the private bytes behind them.
 */
#include "engine/si/descriptors/mpeg/CADescriptor.h"

namespace orv {

uint16_t CADescriptor::getCaSystemId() const
{
    return static_cast<uint16_t>(field(6, 16, 16, kAbsent));
}

uint16_t CADescriptor::getCaPid() const
{
    // Thirteen bits reach 8191 at most, so a real PID never equals kAbsent.
    return static_cast<uint16_t>(field(6, 35, 13, kAbsent));
}

const uint8_t* CADescriptor::getPrivateDataBytes(uint16_t& length) const
{
    return bytesFrom(6, length);
}

}  // namespace orv
