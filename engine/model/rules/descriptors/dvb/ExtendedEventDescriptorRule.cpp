#include "engine/model/rules/descriptors/dvb/ExtendedEventDescriptorRule.h"

#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

// descriptor_number and last_descriptor_number, the language code, length_of_items and text_length.
constexpr int kFixedBytes = 6;

}  // namespace

void ExtendedEventDescriptorRule::run(ViolationLog& log)
{
    const uint8_t number = descriptor().getDescriptorNumber();
    if (number > descriptor().getLastDescriptorNumber())
        report<kNumber>(log, descriptorText(), number);
    // A descriptor too short for its language code has none to test.
    char code[3] = {};
    const int copied = descriptor().getLanguage(code);
    if (copied == 0 && !isLanguage(copied, code))
        report<kLanguage>(log, descriptorText());

    // One text decoder serves every text: each is checked before the next is read.
    restart();
    for (; descriptor().hasItem(); descriptor().nextItem()) {
        checkText(log, descriptor().getItemDescription(), kTextEventName, "itemised description");
        checkText(log, descriptor().getItem(), kTextEventName, "itemised");
    }
    DvbString* text = descriptor().getText();
    checkText(log, text, kTextEventName, "non-itemised");
    const int textLength = text == nullptr ? 0 : text->getRawLength();

    if (length() != textLength + descriptor().getLengthOfItems() + kFixedBytes)
        report<kLength>(log, descriptorText(), length());
}

}  // namespace orv
