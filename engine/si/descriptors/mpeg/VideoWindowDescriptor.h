/*
 * Types a descriptor as video window. Each getter reads through the base on demand with the same
 * six-byte requirement, so no order of calls matters.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x08 video_window_descriptor (ISO/IEC 13818-1).
class VideoWindowDescriptor : public DescriptorAccessor {
public:
    explicit VideoWindowDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::VideoWindow, context) {}

    uint16_t getHorizontalOffset() const;
    uint16_t getVerticalOffset() const;
    uint8_t getWindowPriority() const;
};

}  // namespace orv
