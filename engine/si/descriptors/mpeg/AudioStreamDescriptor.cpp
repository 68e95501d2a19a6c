/*
 * Unpacks the audio stream properties, which share byte 2: flag, one-bit id, two-bit layer and
 * variable-rate flag, from the top bit down.
 */
#include "engine/si/descriptors/mpeg/AudioStreamDescriptor.h"

namespace orv {

bool AudioStreamDescriptor::getFreeFormatFlag() const
{
    return flag(3, 16);
}

uint8_t AudioStreamDescriptor::getId() const
{
    return static_cast<uint8_t>(field(3, 17, 1));
}

uint8_t AudioStreamDescriptor::getLayer() const
{
    return static_cast<uint8_t>(field(3, 18, 2));
}

bool AudioStreamDescriptor::getVariableRateAudioIndicator() const
{
    return flag(3, 20);
}

}  // namespace orv
