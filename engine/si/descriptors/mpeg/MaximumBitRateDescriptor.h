#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x0E maximum_bitrate_descriptor (ISO/IEC 13818-1).
class MaximumBitRateDescriptor : public DescriptorAccessor {
public:
    explicit MaximumBitRateDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::MaximumBitRate, context) {}

    // maximum_bitrate (22 bits, units of 50 bytes/s), only when L is exactly 5; otherwise 0.
    uint32_t getMaximumBitrate() const;
};

}  // namespace orv
