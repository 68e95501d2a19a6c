/*
 * Gives access to the GOP structure limits of a video stream. The getters need L >= 4; a shorter
 * descriptor reads as 0 or false.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x12 IBP_descriptor (ISO/IEC 13818-1).
class IBPDescriptor : public DescriptorAccessor {
public:
    explicit IBPDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::IBP, context) {}

    bool getClosedGopFlag() const;
    bool getIdenticalGopFlag() const;
    uint16_t getMaxGopLength() const;
};

}  // namespace orv
