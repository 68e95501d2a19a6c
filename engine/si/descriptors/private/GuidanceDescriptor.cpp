/*
 * Reads guidance fields whose place depends on the guidance type, with languageOffset as the
 * shared source of that place.
 */
#include "engine/si/descriptors/private/GuidanceDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

size_t GuidanceDescriptor::languageOffset() const
{
    switch (getGuidanceType()) {
    case 0:
        return 3;
    case 1:
        return 4;
    default:
        // Zero can mean "none" because byte 0 is the tag; type -1 ends here too.
        return 0;
    }
}

uint8_t GuidanceDescriptor::getGuidanceMode() const
{
    if (getGuidanceType() != 1)
        return 0;
    return static_cast<uint8_t>(field(4, 31, 1));
}

int GuidanceDescriptor::getLanguage(char* code) const
{
    // Returns before code is touched, unlike the unknown-type path below.
    if (wholeLength() < 3)
        return -1;
    size_t offset = languageOffset();
    if (offset == 0) {
        blankThreeLetterCode(code);
        return -1;
    }
    return copyThreeLetterCode(bytes(), offset, code);
}

DvbString* GuidanceDescriptor::getText() const
{
    size_t offset = languageOffset();
    // Keeps the length subtraction below from going under zero; type 0 with L = 10 leaves 4 text
    // bytes.
    if (offset == 0 || wholeLength() < offset + 3)
        return nullptr;
    return decodeTextAt(context(), bytes(), offset + 3, wholeLength() - offset - 3);
}

}  // namespace orv
