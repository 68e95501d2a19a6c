/*
 * Reads the optional language code and the private data, whose start depends on whether that code
 * is present.
 */
#include "engine/si/descriptors/extension/SupplementaryAudioDescriptor.h"

#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

int SupplementaryAudioDescriptor::getLanguage(char* code) const
{
    // Blanking comes before the checks so that a -1 still leaves three spaces in code.
    blankThreeLetterCode(code);
    if (!getLanguageCodePresent() || wholeLength() < 7)
        return -1;
    return copyThreeLetterCode(bytes(), 4, code);
}

const uint8_t* SupplementaryAudioDescriptor::getPrivateData(uint16_t& length) const
{
    if (wholeLength() < 4) {
        length = 0;
        return nullptr;
    }
    return bytesFrom(getLanguageCodePresent() ? 7 : 4, length);
}

}  // namespace orv
