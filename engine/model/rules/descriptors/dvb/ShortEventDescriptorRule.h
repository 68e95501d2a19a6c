#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/ShortEventDescriptor.h"

namespace orv {

// short_event_descriptor (0x4D): the text checks of the event name and of the description; a
// text that does not fit is absent. The language code is not checked.
class ShortEventDescriptorRule : public DescriptorRuleFrame<ShortEventDescriptorRule, ShortEventDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsStore;
    static constexpr std::array<RuleFormat, 0> kFormats{};

    void run(ViolationLog& log)
    {
        // One text decoder serves both texts: the name is checked before the description is read.
        checkText(log, descriptor().getEventName(), kTextEventName, "event name");
        checkText(log, descriptor().getText(), kTextEventText, "event description");
    }
};

}  // namespace orv
