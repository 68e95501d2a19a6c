#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/extension/MessageDescriptor.h"

namespace orv {

// message_descriptor (0x7F, extension 0x08): a lower-case language code (one the descriptor is
// too short to hold is invalid), a message_id other than 0 and the text checks of the message.
// The rows name the descriptor by its tag 0x7F.
class MessageDescriptorRule : public DescriptorRuleFrame<MessageDescriptorRule, MessageDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsRegistry;
    enum Row : size_t { kLanguage, kMessageId };
    static constexpr std::array<RuleFormat, 2> kFormats{{
        {kDescriptorErrorId, 0, "%s lang_code invalid"},
        {kDescriptorErrorId, 0, "%s message_id (%d) invalid"},
    }};

    void run(ViolationLog& log)
    {
        char code[3] = {};
        if (!isLanguage(descriptor().getLanguage(code), code))
            report<kLanguage>(log, descriptorText());
        const uint8_t messageId = descriptor().getMessageId();
        if (messageId == 0)
            report<kMessageId>(log, descriptorText(), 0);
        checkText(log, descriptor().getText(), kTextMessageText, "message_id (%d)", messageId);
    }
};

}  // namespace orv
