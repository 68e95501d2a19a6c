#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/mpeg/CarouselIdDescriptor.h"

namespace orv {

// carousel_identifier_descriptor (0x13): a privately defined FormatID (0x80 and above) needs a
// private_data_specifier. A descriptor that ends with carousel_id is not checked.
class CarouselIdDescriptorRule : public DescriptorRuleFrame<CarouselIdDescriptorRule, CarouselIdDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    enum Row : size_t { kPrivateFormatUnscoped };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s carousel id descriptor has private format specifier but specifier omitted"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
