#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"

namespace orv {

uint16_t DataBroadcastIdDescriptor::getDataBroadcastId() const
{
    return static_cast<uint16_t>(field(4, 16, 16, kAbsent));
}

const uint8_t* DataBroadcastIdDescriptor::getIdSelector(uint16_t& length) const
{
    return bytesFrom(4, length);
}

}  // namespace orv
