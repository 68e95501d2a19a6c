#include "engine/model/violations/ViolationText.h"

#include <cstdio>
#include <cstring>

namespace orv {

void trimPartialUtf8(char* text, size_t length)
{
    if (text == nullptr || length == 0)
        return;
    // Walk back over continuation bytes to the lead byte of the last character.
    size_t lead = length;
    size_t continuation = 0;
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80 && continuation < 3) {
        --lead;
        ++continuation;
    }
    if (lead == 0)
        return;
    unsigned char first = static_cast<unsigned char>(text[lead - 1]);
    size_t need = 0;
    if ((first & 0xE0) == 0xC0)
        need = 1;
    else if ((first & 0xF0) == 0xE0)
        need = 2;
    else if ((first & 0xF8) == 0xF0)
        need = 3;
    else
        return;  // ASCII or a stray byte: nothing was split
    if (continuation < need)
        text[lead - 1] = '\0';
}

std::string_view cutUtf8(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t cut = maxBytes;
    // Back over the continuation bytes of the character the limit falls in, to its lead byte.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80 && maxBytes - cut < 3)
        --cut;
    return text.substr(0, cut);
}

void formatViolationText(char* out, size_t capacity, const char* format, va_list args)
{
    if (out == nullptr || capacity == 0)
        return;
    out[0] = '\0';
    if (format == nullptr)
        return;
    int written = std::vsnprintf(out, capacity, format, args);
    if (written < 0) {
        out[0] = '\0';
        return;
    }
    if (static_cast<size_t>(written) >= capacity)
        trimPartialUtf8(out, capacity - 1);
}

}  // namespace orv
