/*
 * Gives typed access to the codec profile, level and picture flags of an AVC stream's descriptor.
 * The getters share one length condition, L >= 6; a shorter descriptor reads as 0 or false.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x28 AVC_video_descriptor (ISO/IEC 13818-1).
class AVCVideoDescriptor : public DescriptorAccessor {
public:
    explicit AVCVideoDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::AVCVideo, context) {}

    uint8_t getProfileIdc() const;
    bool getConstraintSet0Flag() const;
    bool getConstraintSet1Flag() const;
    bool getConstraintSet2Flag() const;
    uint8_t getAvcCompatibleFlags() const;
    uint8_t getLevelIdc() const;
    bool getAvcStillPresent() const;
    bool getAvc24HourPictureFlag() const;
};

}  // namespace orv
