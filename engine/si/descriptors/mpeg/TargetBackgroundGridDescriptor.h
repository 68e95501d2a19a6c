/*
 * Types a descriptor as target background grid. Its getters share one length requirement, six
 * bytes, so a descriptor has room for all three fields or for none.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x07 target_background_grid_descriptor (ISO/IEC 13818-1).
class TargetBackgroundGridDescriptor : public DescriptorAccessor {
public:
    explicit TargetBackgroundGridDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::TargetBackgroundGrid, context) {}

    uint16_t getHorizontalSize() const;
    uint16_t getVerticalSize() const;
    uint8_t getAspectRatioInformation() const;
};

}  // namespace orv
