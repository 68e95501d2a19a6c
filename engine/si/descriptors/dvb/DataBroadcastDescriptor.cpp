/*
 * Reads a descriptor whose selector varies in length, so the language code and text behind it are
 * found by adding that length to fixed offsets. The selector can also be walked as 3-byte entries,
 * through one reader that getSelectorReader aims again at the first entry.
 */
#include "engine/si/descriptors/dvb/DataBroadcastDescriptor.h"

namespace orv {

int DataBroadcastSelector::getEntry(uint8_t* entry)
{
    if (entry == nullptr || !hasEntry())
        return -1;
    uint16_t length = 0;
    const uint8_t* run = readByteRun(viewBytes(), 5 + index_ * 3, 3, length);
    if (run == nullptr)
        return -1;
    for (size_t i = 0; i < 3; ++i)
        entry[i] = run[i];
    // The index moves only after a full copy, so a failed call stays on the same entry.
    ++index_;
    return 1;
}

const uint8_t* DataBroadcastDescriptor::getSelector(uint16_t& length) const
{
    length = 0;
    if (wholeLength() < kMinLength)
        return nullptr;
    return byteRun(6, selectorLength(), length);
}

DataBroadcastSelector* DataBroadcastDescriptor::getSelectorReader()
{
    uint16_t length = 0;
    const uint8_t* selector = getSelector(length);
    if (selector == nullptr)
        return nullptr;
    selector_.aim({selector, length});
    return &selector_;
}

int DataBroadcastDescriptor::getLanguage(char* code) const
{
    if (wholeLength() < kMinLength)
        return -1;
    // With a 4-byte selector the code starts at byte 10 and the text's length byte is byte 13.
    return copyThreeLetterCode(bytes(), 6 + selectorLength(), code);
}

DvbString* DataBroadcastDescriptor::getText() const
{
    if (wholeLength() < kMinLength)
        return nullptr;
    return decodeLengthPrefixedTextAt(context(), bytes(), 9 + selectorLength());
}

}  // namespace orv
