/*
 * Reads the language code at bytes 5 to 7 and the text behind it, which must have at least one
 * byte of its own.
 */
#include "engine/si/descriptors/dvb/ComponentDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

int ComponentDescriptor::getLanguage(char* code) const
{
    if (wholeLength() < 8)
        return -1;
    return copyThreeLetterCode(bytes(), 5, code);
}

DvbString* ComponentDescriptor::getText() const
{
    if (wholeLength() < 9)
        return nullptr;
    return decodeTextAt(context(), bytes(), 8, wholeLength() - 8);
}

}  // namespace orv
