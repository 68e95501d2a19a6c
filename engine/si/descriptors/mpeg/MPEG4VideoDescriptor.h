/*
 * Types a descriptor as MPEG-4 video: the constructor fixes the kind and passes the context to the
 * base, whose field reader serves the single getter.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x1B MPEG-4_video_descriptor (ISO/IEC 13818-1).
class MPEG4VideoDescriptor : public DescriptorAccessor {
public:
    explicit MPEG4VideoDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::MPEG4Video, context) {}

    uint8_t getMpeg4VisualProfileAndLevel() const;
};

}  // namespace orv
