#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x02 video_stream_descriptor (ISO/IEC 13818-1).
class VideoStreamDescriptor : public DescriptorAccessor {
public:
    explicit VideoStreamDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::VideoStream, context) {}

    bool getMultipleFrameRateFlag() const;
    uint8_t getFrameRateCode() const;
    bool getMpeg1OnlyFlag() const;
    bool getConstrainedParameterFlag() const;
    bool getStillPictureFlag() const;
    // The next three need L >= 5 (the part present when MPEG_1_only_flag is 0).
    uint8_t getProfileAndLevelIndication() const;
    uint8_t getChromaFormat() const;
    bool getFrameRateExtensionFlag() const;
};

}  // namespace orv
