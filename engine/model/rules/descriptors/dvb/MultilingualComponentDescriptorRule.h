#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/MultilingualComponentDescriptor.h"

namespace orv {

// multilingual_component_descriptor (0x5E): per entry a lower-case language code and the text
// checks of the component text (with a registry); then, as information, in an event of the actual
// transport stream, a component_tag that the stored PMT of the service carries.
class MultilingualComponentDescriptorRule
    : public DescriptorRuleFrame<MultilingualComponentDescriptorRule, MultilingualComponentDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    enum Row : size_t { kLanguage, kNotInPmt };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s lang_code invalid"},
        {kDescriptorErrorId, 3, "%s multilingual component description tag(%d) not currently active PMT component"},
    }};

    void run(ViolationLog& log);

private:
    // False only when the test runs (actual transport stream, a store, a stored PMT of the
    // service) and no stream of that PMT carries the component_tag.
    bool pmtCarriesComponent(uint8_t componentTag) const;
};

}  // namespace orv
