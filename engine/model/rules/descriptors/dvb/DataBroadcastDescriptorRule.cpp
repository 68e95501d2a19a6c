/*
 * Checks the id, language, text and total length in turn; no failure stops the later checks. The
 * text and selector are fetched before the end because the length check adds up their sizes.
 */
#include "engine/model/rules/descriptors/dvb/DataBroadcastDescriptorRule.h"

#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

// data_broadcast_id, component_tag, selector_length, the language code and text_length.
constexpr int kFixedBytes = 8;

}  // namespace

void DataBroadcastDescriptorRule::run(ViolationLog& log)
{
    const uint16_t dataBroadcastId = descriptor().getDataBroadcastId();
    if (registry() != nullptr && !registry()->isKnownDataBroadcastId(dataBroadcastId))
        report<kReservedId>(log, descriptorText(), dataBroadcastId);
    char code[3] = {};
    const int copied = descriptor().getLanguage(code);
    if (copied == 0 && !isLanguage(copied, code))
        report<kLanguage>(log, descriptorText());
    DvbString* text = descriptor().getText();
    checkText(log, text, kTextDataBroadcastText, "data broadcast description");
    const int textLength = text == nullptr ? 0 : text->getRawLength();
    uint16_t selectorLength = 0;
    descriptor().getSelector(selectorLength);
    // With 4 selector bytes and 10 text bytes the length must be 8 + 4 + 10 = 22. A null text
    // counts as 0.
    if (length() != kFixedBytes + selectorLength + textLength)
        report<kLength>(log, descriptorText(), length());
}

}  // namespace orv
