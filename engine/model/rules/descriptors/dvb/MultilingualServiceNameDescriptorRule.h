#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/MultilingualServiceNameDescriptor.h"

namespace orv {

// multilingual_service_name_descriptor (0x5D): per entry a lower-case language code and the text
// checks of the provider and service names, labelled with the code as it stands.
class MultilingualServiceNameDescriptorRule
    : public DescriptorRuleFrame<MultilingualServiceNameDescriptorRule, MultilingualServiceNameDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    enum Row : size_t { kLanguage };
    static constexpr std::array<RuleFormat, 1> kFormats{{
        {kDescriptorErrorId, 0, "%s lang_code invalid"},
    }};

    void run(ViolationLog& log)
    {
        restart();
        for (; descriptor().hasEntry(); descriptor().next()) {
            char code[3] = {};
            if (!isLanguage(descriptor().getLanguage(code), code))
                report<kLanguage>(log, descriptorText());
            // One text decoder serves both names: the provider's is checked before the service's is read.
            checkText(log, descriptor().getServiceProviderName(), kTextServiceProviderName,
                      "service provider name (%c%c%c)", code);
            checkText(log, descriptor().getServiceName(), kTextServiceName, "service name (%c%c%c)", code);
        }
    }
};

}  // namespace orv
