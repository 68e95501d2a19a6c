/*
 * Checks a target_background_grid_descriptor in two independent steps, the length and then the
 * aspect ratio, so one descriptor can give both rows.
 */
#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/TargetBackgroundGridDescriptor.h"

namespace orv {

// target_background_grid_descriptor (0x07): four bytes long, and an aspect_ratio_information of 1
// to 4 (ISO/IEC 13818-2); a descriptor too short for it reads 0.
class TargetBackgroundGridDescriptorRule
    : public DescriptorRuleFrame<TargetBackgroundGridDescriptorRule, TargetBackgroundGridDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLength, kAspectRatio };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s Target background grid descriptor length (%d) illegal"},
        {kDescriptorErrorId, 0, "%s Target background grid descriptor aspect ratio (%d) reserved"},
    }};

    void run(ViolationLog& log)
    {
        if (length() != 4)
            report<kLength>(log, descriptorText(), length());
        // Reached after a length row too: an empty descriptor gives kLength with 0 and then
        // kAspectRatio with 0, because the getter reads 0 there. A 5-byte one with ratio 3 gives
        // kLength alone.
        const uint8_t aspectRatio = descriptor().getAspectRatioInformation();
        if (aspectRatio == 0 || aspectRatio >= 5)
            report<kAspectRatio>(log, descriptorText(), aspectRatio);
    }
};

}  // namespace orv
