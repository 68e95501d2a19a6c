/*
 * Gives access to the audio stream properties packed in a single payload byte. The getters need L
 * >= 3; a shorter descriptor reads as 0 or false.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x03 audio_stream_descriptor (ISO/IEC 13818-1).
class AudioStreamDescriptor : public DescriptorAccessor {
public:
    explicit AudioStreamDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::AudioStream, context) {}

    bool getFreeFormatFlag() const;
    uint8_t getId() const;
    uint8_t getLayer() const;
    bool getVariableRateAudioIndicator() const;
};

}  // namespace orv
