/*
 * Reads the language code, event name and text of a short event; the name's length byte at byte 5
 * decides where the text begins, so both text getters read it first.
 */
#include "engine/si/descriptors/dvb/ShortEventDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

int ShortEventDescriptor::getLanguage(char* code) const
{
    if (wholeLength() < 7)
        return -1;
    return copyThreeLetterCode(bytes(), 2, code);
}

DvbString* ShortEventDescriptor::getEventName() const
{
    if (wholeLength() < 7)
        return nullptr;
    size_t nameLength = field(7, 40, 8);
    // The 7 is the six bytes before the name plus the text's length byte: with L = 12 a name of 5
    // passes and one of 6 gives null.
    if (nameLength + 7 > wholeLength())
        return nullptr;
    return decodeTextAt(context(), bytes(), 6, nameLength);
}

DvbString* ShortEventDescriptor::getText() const
{
    if (wholeLength() < 7)
        return nullptr;
    size_t nameLength = field(7, 40, 8);
    return decodeLengthPrefixedTextAt(context(), bytes(), 6 + nameLength);
}

}  // namespace orv
