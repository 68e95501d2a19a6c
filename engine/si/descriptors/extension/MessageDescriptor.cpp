/*
 * Reads the language code from bytes 4 to 6 and takes all bytes from 7 on as the text, which has
 * no length byte of its own.
 */
#include "engine/si/descriptors/extension/MessageDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

int MessageDescriptor::getLanguage(char* code) const
{
    if (wholeLength() < 7)
        return -1;
    return copyThreeLetterCode(bytes(), 4, code);
}

DvbString* MessageDescriptor::getText() const
{
    if (wholeLength() < 7)
        return nullptr;
    return decodeTextAt(context(), bytes(), 7, wholeLength() - 7);
}

}  // namespace orv
