/*
 * Types a descriptor as MPEG-4 audio: the constructor fixes the kind and passes the context to the
 * base, whose field reader serves the single getter.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x1C MPEG-4_audio_descriptor (ISO/IEC 13818-1).
class MPEG4AudioDescriptor : public DescriptorAccessor {
public:
    explicit MPEG4AudioDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::MPEG4Audio, context) {}

    uint8_t getMpeg4AudioProfileAndLevel() const;
};

}  // namespace orv
