/*
 * Walks fixed 4-byte language entries, with the getters reading at the position that next
 * advances.
 */
#include "engine/si/descriptors/mpeg/ISO639LanguageDescriptor.h"

namespace orv {

bool ISO639LanguageDescriptor::hasEntry() const
{
    // An incomplete tail is no entry: with L = 9 the one at byte 2 counts, the one at 6 would need
    // 10.
    return position_ + kEntrySize <= wholeLength();
}

bool ISO639LanguageDescriptor::next()
{
    if (!hasEntry())
        return false;
    position_ += kEntrySize;
    return true;
}

int ISO639LanguageDescriptor::getLanguage(char* code) const
{
    if (code == nullptr || !hasEntry())
        return -1;
    uint16_t length = 0;
    const uint8_t* bytes = byteRun(position_, 3, length);
    if (bytes == nullptr)
        return -1;
    for (int i = 0; i < 3; ++i)
        code[i] = static_cast<char>(bytes[i]);
    return 0;
}

int ISO639LanguageDescriptor::getAudioType() const
{
    if (!hasEntry())
        return -1;
    // The audio type is the entry's fourth byte, after the three-letter code.
    return static_cast<int>(field(0, (position_ + 3) * 8, 8, 0));
}

}  // namespace orv
